// Colour tables made by inverting the reference printer model, checked as they print: each grey node
// printed through the framework's colour kernels with the model's own resources and measured.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "colour_model.h"
#include "colourmodel/model.h"
#include "inverted_tables.h"
#include "patch_printer.h"
#include "plugin_a.h"
#include "plugin_h.h"
#include "service.h"

namespace {

struct Family {
  const char* model;
  const ModelProfile* profile;
  int table;  // a table of the family
  int dotTable, matrix;
  unsigned hRes;
  bool altCurve;
};

// Glossy paper at 720 x 720 (BASE), at 1440 x 720 with the alternate dot curve (PHOTO), and at 360 x 720
// (PHOTO and BASE), whose dark greys need black characterised finely near full.
constexpr Family kFamilies[] = {{"plugin_a", &plugin_a::profile, 49, 232, 202, 720, false},
                                {"plugin_h", &plugin_h::profile, 26, 240, 204, 1440, true},
                                {"plugin_a", &plugin_a::profile, 21, 228, 205, 360, false},
                                {"plugin_a", &plugin_a::profile, 51, 228, 205, 360, false}};

TEST(InvertedTables, GreyNodesPrintNeutralAndRiseInLightness) {
  const colourmodel::Model coated(colourmodel::Media::Coated);
  for (const Family& f : kFamilies) {
    const colourgen::ModelTables* tables = colourgen::FindModel(f.model);
    const colourgen::TableSpec* shipped = nullptr;
    for (const colourgen::TableSpec& t : tables->tables)
      if (t.id == f.table) shipped = &t;
    ASSERT_NE(shipped, nullptr);
    colourgen::InvertedTables inverted(f.model);
    const colourgen::NodeInks* nodes = inverted.nodes(*shipped);
    ASSERT_NE(nodes, nullptr);

    printsim::EngineSetup setup;
    setup.colour = true;
    setup.hRes = f.hRes;
    setup.altCurve = f.altCurve;
    const auto* d = static_cast<const uint8_t*>(GetLut(f.profile, f.dotTable));
    const auto* m = static_cast<const uint8_t*>(GetLut(f.profile, f.matrix));
    setup.dotTable.assign(d, d + 800);
    const int w = m[0] == 239 ? 512 : m[0] == 255 ? 256 : m[0], h = m[1] == 255 ? 256 : m[1];
    setup.matrix.assign(m, m + 4 + 2 * w * h);
    const printsim::PatchPrinter printer(setup);

    double last = -1;
    for (int i = 0; i < colourgen::kNodes; ++i) {
      const auto& v = (*nodes)[(std::size_t(i) * colourgen::kNodes + std::size_t(i)) * colourgen::kNodes + std::size_t(i)];
      const colourmodel::Lab lab = coated.lab(coated.patch(printer.print(v.data(), 96, 64).page()));
      if (lab.l > 20) {
        EXPECT_LE(std::fabs(lab.a), 1.5) << f.model << " table " << f.table << " grey node " << i;
        EXPECT_LE(std::fabs(lab.b), 1.5) << f.model << " table " << f.table << " grey node " << i;
      }
      EXPECT_GT(lab.l, last) << f.model << " table " << f.table << " grey node " << i;
      last = lab.l;
      // No two inks at one level between none and full: the kernels would lay them dot on dot.
      for (int a = 0; a < 4; ++a)
        for (int b = 0; b < a; ++b)
          if (v[std::size_t(a)] > 1 && v[std::size_t(a)] < 255) {
            EXPECT_NE(v[std::size_t(a)], v[std::size_t(b)]) << f.model << " grey node " << i;
          }
    }
  }
}

}  // namespace
