// plugin_b's own model data through its halftone stage: for every print-mode row, colour and mono, and
// both document types, CHalftone builds the colour and halftone handles from plugin_b's resources
// through the profile's engine, and the line dispatch names the kernel the row's resolution and dot
// depth call for.
#include <gtest/gtest.h>

#include <string>

#include "chalftone.h"
#include "ht2_engine.h"
#include "plugin_b.h"
#include "test_support.h"

using namespace httest;
namespace b = plugin_b;

namespace {

// The kernel each printer resolution and dot depth of plugin_b's rows runs (RGB or grey input, error
// diffusion, one source pixel or less a dot).
int ExpectedKernel(const PRINT_MODE_ROW& m, bool colour) {
  const int h = m.prtResX, v = m.prtResY;
  if (m.bitsPerPixel == 1) return colour ? b::HT2_K32Ed1x1c : b::HT2_KHalftoneMono1x1;
  if (h == 2880 && v == 720) return colour ? b::HT2_K32Ed4x1c_VD : b::HT2_KEdMono4x1_VD;
  if (h == 1440 && v == 720) return colour ? b::HT2_K32Ed2x1c_VD : b::HT2_KEdMono2x1_VD;
  if (h == 2 * v) return colour ? b::HT2_K32Ed2x1c_VD : b::HT2_KEdMono1x1_VD;
  return colour ? b::HT2_K32Ed1x1c_VD : b::HT2_KEdMono1x1_VD;
}

TEST(PluginBData, EveryRowBuildsBothHandlesAndNamesAKernel) {
  for (bool colour : {true, false}) {
    const PRINT_MODE_TABLE& table = colour ? *b::profile.colourModes : *b::profile.monoModes;
    ASSERT_EQ(table.count, 21);
    for (int i = 0; i < table.count; ++i) {
      const PRINT_MODE_ROW& m = table.rows[i];
      for (int colourMode : {0, 2}) {  // PHOTO, GRAPH
        SCOPED_TRACE(testing::Message() << (colour ? "colour" : "mono") << " row " << i << " colour mode "
                                        << colourMode);
        PageSetup p(colour ? 4 : 1, m.bitsPerPixel, {m.srcRes, m.srcRes}, {m.prtResX, m.prtResY}, 96, 0,
                    colour ? 1 : 0);
        p.init.mediaType = m.mediaType;
        p.init.weave = m.speedAdd & 1;
        p.page.colorMode = colourMode;
        CHalftone stage(&p.init, &b::profile);
        void* ht = nullptr;
        void* cm = nullptr;
        EXPECT_EQ(stage.GetOLMHandle(&ht, &cm, colourMode), 1) << "status " << stage.LastStatus();
        ASSERT_NE(ht, nullptr);
        ASSERT_NE(cm, nullptr);
        EXPECT_TRUE(b::ht2_ready(ht));
        const auto& state = *static_cast<const b::HT2_STRUCT*>(ht);
        EXPECT_EQ(b::ht2_select_kernel(state), ExpectedKernel(m, colour));
        // Only the 2880 x 720 tables ask for the alternate dot curve.
        EXPECT_EQ(state.alt_dot_curve, m.prtResX == 2880 ? 1 : 0);
        EXPECT_EQ(stage.DeleteOLMHandle(ht, cm), 1);
      }
    }
  }
}

}  // namespace
