// libFuzzer target over the printer-stream decoder. Besides finding crashes and out-of-bounds reads
// (address and undefined-behaviour sanitizers), it checks that feeding the stream in pieces gives the
// same result as feeding it whole, and renders the preview of every small page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "prtdecode/decode.h"
#include "prtdecode/preview.h"

namespace {

prtdecode::Result decodeInPieces(const std::uint8_t* data, std::size_t size, const prtdecode::Geometry& g,
                                 const prtdecode::Options& o, std::size_t piece) {
  prtdecode::Decoder d(g, o);
  for (std::size_t i = 0; i < size; i += piece) d.feed(data + i, size - i < piece ? size - i : piece);
  return d.finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  prtdecode::Options options;
  options.maxPageBytes = std::size_t(1) << 22;

  // A page that grows with its dots, and a fixed page with a colour head and offsets.
  prtdecode::Geometry grow;
  prtdecode::Geometry fixed;
  fixed.hRes = 720;
  fixed.vRes = 720;
  fixed.topOffset = 186;
  fixed.leftOffset = 40;
  fixed.nozzleOffset[prtdecode::kBlack] = 16;
  fixed.nozzleOffset[prtdecode::kMagenta] = 16;
  fixed.nozzleOffset[prtdecode::kYellow] = 32;
  fixed.extraColours.push_back(prtdecode::ExtraColour{0x06, prtdecode::kBlack, 2});
  fixed.pageWidth = 320;
  fixed.pageHeight = 480;
  fixed.shortHeaderBitsPerDot = 2;

  for (const prtdecode::Geometry* g : {&grow, &fixed}) {
    const prtdecode::Result whole = prtdecode::decode(data, size, *g, options);
    const prtdecode::Result pieces = decodeInPieces(data, size, *g, options, 1 + size % 13);
    const std::string report = prtdecode::formatReport(whole);
    if (report != prtdecode::formatReport(pieces)) std::abort();
    for (const prtdecode::Page& page : whole.pages) {
      prtdecode::Image image;
      std::string error;
      prtdecode::renderPreview(page, prtdecode::PreviewScale{1, 8}, prtdecode::MediaClass::Coated, image, error, std::size_t(1) << 16);
    }
  }
  return 0;
}
