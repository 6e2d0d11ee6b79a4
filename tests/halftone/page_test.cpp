// Pages of plugin_a through the job object: every row of both print-mode tables sets up its colour and
// halftone handles from plugin_a's own data, takes bands through the intent classes into the line
// buffer, and ends the page with nothing left behind. The output module records the rasters and the
// kernels are stand-ins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_hook.h"
#include "plugin_a.h"
#include "tarn.h"
#include "tarn_buffer.h"
#include "test_support.h"

using namespace httest;

namespace {

// Stands in for the job's output stage: each RasterOut copies the line buffer's plane bytes,
// EmptyRasterOut adds up blank lines and EndUZB counts page ends, so the tests can check what the
// job sent out.
class PageOutput : public CZBOutput {
 public:
  PageOutput(const tagUZBINITSTRUCT* init, const ModelProfile* profile) : CZBOutput(init, profile), buffer_(init->buffer) {}
  bool InitUZB() override { return true; }
  bool EndUZB() override {
    ++ends;
    return true;
  }
  int RasterOut() override {
    // Copies exactly GetBufPlaneWidthBytes bytes, taking the buffer as it stands at this call
    // rather than holding a pointer into it.
    rasters.emplace_back(reinterpret_cast<const char*>(buffer_->GetBuffer()), buffer_->GetBufPlaneWidthBytes());
    return 1;
  }
  int EmptyRasterOut(unsigned long n) override {
    blanks += n;
    return 1;
  }
  std::vector<std::string> rasters;
  unsigned long blanks = 0;
  int ends = 0;

 private:
  CTarnBuffer* buffer_;
};

// Swaps PageOutput in through NewOutput and keeps a raw pointer to it in output, which stays
// nullptr until the job asks for an output; the output is always built with plugin_a::profile,
// whatever profile the job was given.
class PageTarn : public CTarn {
 public:
  explicit PageTarn(const ModelProfile* profile) : CTarn(profile) {}
  PageOutput* output = nullptr;

 protected:
  CZBOutput* NewOutput(const tagUZBINITSTRUCT* init) override {
    output = new PageOutput(init, &plugin_a::profile);
    return output;
  }
};

// Appends each chunk to the std::string passed as context and returns 1, so a whole job's stream
// collects in one string.
int Accept(void* context, char* data, unsigned length) {
  static_cast<std::string*>(context)->append(data, length);
  return 1;
}

// Takes resolutions, media, dot depth and speed flags from the row, and uses format for both
// source and printer; the print area is width by 400 and the paper is 20 wider and 40 longer, so
// width 101 gives paper 121 by 440.
tagPRTSTRUCT3 Settings(const PRINT_MODE_ROW& row, int format, int width) {
  tagPRTSTRUCT3 s{};
  s.version = 1;
  s.srcFormat = s.prtFormat = format;
  s.srcRes = {row.srcRes, row.srcRes};
  s.prtRes = {row.prtResX, row.prtResY};
  s.mediaType = row.mediaType;
  s.bitsPerPixel = row.bitsPerPixel;
  s.speedFlags = row.speedAdd;
  s.exFlags = 0;
  s.printAreaWidth = s.printAreaWidth2 = width;
  s.printAreaLength = s.printAreaLength2 = 400;
  s.paperWidth = width + 20;
  s.paperLength = 440;
  s.mediaSize = 9;
  s.bin = 7;
  s.resetSelector = -1;
  return s;
}

// Asks the engine's dispatch which kernel slot a state with the row's colour, dot depth and
// printer resolution selects, so the first recorded kernel call can be checked against it.
int ExpectedSlot(const PRINT_MODE_ROW& row, int colour) {
  HT_STRUCT ht{};
  ht.ht_info = TestInfo(colour, row.bitsPerPixel, row.prtResX, row.prtResY);
  return ht_select_kernel(&ht);
}

}  // namespace

TEST(Page, EveryPrintModeRowPrintsABand) {
  const ModelProfile profile = RecordingProfile();
  // Format 1 walks the colour table with three bytes a pixel, format 0 the mono table with one
  // byte.
  for (int format : {1, 0}) {
    const PRINT_MODE_TABLE& table = format ? *plugin_a::profile.colourModes : *plugin_a::profile.monoModes;
    for (int r = 0; r < table.count; ++r) {
      const PRINT_MODE_ROW& row = table.rows[r];
      for (int colorMode : {0, 2, 4}) {
        SCOPED_TRACE(testing::Message() << (format ? "colour" : "mono") << " row " << r << " colour mode " << colorMode);
        PrtFaultScope faults;
        const int width = 101;
        std::string stream;
        const tagOPTION options{{0, 0, 0, 0}, Accept, &stream};
        const tagPRTSTRUCT3 settings = Settings(row, format, width);
        KernelRecorder rec;
        {
          PageTarn job(&profile);
          ASSERT_EQ(job.InitJob(&settings, &options), JOB_OK);
          // Blocks held once the job is set up, the baseline that TerminatePage must return to.
          const long jobBlocks = PrtFaultLiveBlocks();
          tagHTSTRUCT3 page{};
          page.version = 1;
          page.colorMode = colorMode;
          page.halftone = 1;
          ASSERT_EQ(job.InitPage(&page), JOB_OK);
          // Dark on the left half, white on the right, four lines.
          const int bytes = format ? 3 : 1;
          std::vector<unsigned char> px(static_cast<size_t>(width) * 4 * bytes);
          for (int y = 0; y < 4; ++y)
            for (int x = 0; x < width; ++x)
              for (int b = 0; b < bytes; ++b) px[(static_cast<size_t>(y) * width + x) * bytes + b] = x < 50 ? 0 : 255;
          tagRECT rect{0, 0, width, 4};
          tagBANDBMP bmp{width * bytes, px.data()};
          ASSERT_EQ(job.BandOut(&rect, &bmp, nullptr, &rect, nullptr), JOB_OK);
          const CTarnBuffer& buffer = *job.Buffer();
          // When the buffer reports GetFDetail, each source line yields two rasters and two kernel
          // calls, so four lines give eight.
          const int repeat = buffer.GetFDetail() ? 2 : 1;
          ASSERT_EQ(job.output->rasters.size(), static_cast<size_t>(4 * repeat));
          ASSERT_EQ(rec.calls.size(), static_cast<size_t>(4 * repeat));
          EXPECT_EQ(rec.calls[0].slot, ExpectedSlot(row, format));
          // The dark half reaches the line buffer as dots, the white half as none.
          const unsigned dots = static_cast<unsigned>(buffer.GetHConversionValue(width, 1));
          const unsigned darkDots = static_cast<unsigned>(buffer.GetHConversionValue(50, 1));
          const std::string plane =
              Dots(job.output->rasters[0], buffer.GetBitPerPixel(), buffer.GetBufPlaneLeftOffset(), dots);
          // At two bits a pixel a full dot reads as '3', otherwise as '1'.
          const char dot = buffer.GetBitPerPixel() == 2 ? '3' : '1';
          EXPECT_EQ(plane.substr(0, darkDots - 1), std::string(darkDots - 1, dot));
          EXPECT_EQ(plane.substr(darkDots + 1), std::string(dots - darkDots - 1, '0'));
          ASSERT_EQ(job.TerminatePage(), JOB_OK);
          EXPECT_EQ(job.output->ends, 1);
          EXPECT_EQ(PrtFaultLiveBlocks(), jobBlocks);  // the page's blocks went with its intent object
          EXPECT_EQ(job.DestroyJob(), JOB_OK);
        }
        // Once the job object has left scope, not one block is still held.
        EXPECT_EQ(PrtFaultLiveBlocks(), 0);
      }
    }
  }
}

// Counts the allocations of one successful InitPage, then refuses each of them in turn and checks
// that the job's blocks and its page state come back unchanged.
TEST(Page, AFailedSetUpLeavesTheJobUsable) {
  PrtFaultScope faults;
  const ModelProfile profile = RecordingProfile();
  std::string stream;
  const tagOPTION options{{0, 0, 0, 0}, Accept, &stream};
  const tagPRTSTRUCT3 settings = Settings(plugin_a::profile.colourModes->rows[4], 1, 64);  // 720 x 720
  PageTarn job(&profile);
  ASSERT_EQ(job.InitJob(&settings, &options), JOB_OK);
  const long jobBlocks = PrtFaultLiveBlocks();
  tagHTSTRUCT3 page{};
  page.version = 1;
  page.halftone = 1;
  const int before = PrtFaultAllocations();
  ASSERT_EQ(job.InitPage(&page), JOB_OK);
  // Allocations made by the page set-up alone; the job's own allocations were made before `before`
  // was read.
  const int allocations = PrtFaultAllocations() - before;
  ASSERT_EQ(job.TerminatePage(), JOB_OK);
  // Any allocation of the page set-up refused: the page fails with -10 and keeps no handle.
  for (int n = 1; n <= allocations; ++n) {
    PrtFaultFailNextAllocation(n);
    EXPECT_EQ(job.InitPage(&page), JOB_ERR_OUTPUT) << n;
    EXPECT_EQ(PrtFaultLiveBlocks(), jobBlocks) << n;
    EXPECT_FALSE(job.PageOpen());
  }
  // Zero stops the refusals, so this set-up can succeed while the earlier failure status is still
  // reported.
  PrtFaultFailNextAllocation(0);
  EXPECT_EQ(job.InitPage(&page), JOB_ERR_OUTPUT);  // the status stays until a call writes it
  EXPECT_TRUE(job.PageOpen());
  // TerminatePage still reports the kept status, and it leaves the job holding only its own
  // blocks.
  EXPECT_EQ(job.TerminatePage(), JOB_ERR_OUTPUT);
  EXPECT_EQ(PrtFaultLiveBlocks(), jobBlocks);
}
