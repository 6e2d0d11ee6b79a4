#include "job_driver.h"

#include <sys/types.h>

namespace robust {

// plugin_c on its segmented weave engine: a family of each printer grid, colour and
// mono, the second weave and the mono row of two-byte page commands.
const Model kPluginC = {
    "plugin_c",
    {
        {"colour 120 to 360x120, one bit, weave off", "COLOR", "120", "PLAIN", "DRAFT", "ON"},
        {"colour 360 to 360x360", "COLOR", "360", "PLAIN", "STD", "OFF"},
        {"colour 720 to 720x720, second weave", "COLOR", "720", "PLAIN", "SFINE", "OFF"},
        {"colour 720 to 1440x720, glossy paper", "COLOR", "720", "GPAPER", "PHOTO", "OFF"},
        {"colour 720 to 2880x720, glossy paper", "COLOR", "720", "GPAPER", "SPHOTO", "OFF"},
        {"mono 360 to 360x360, two-byte page commands", "MONO", "360", "PLAIN", "STD", "OFF"},
        {"mono 720 to 720x720", "MONO", "720", "PLAIN", "PHOTO", "OFF"},
        {"mono 720 to 1440x720, photo paper", "MONO", "720", "RZPHOTO", "PHOTO", "OFF"},
        {"mono 720 to 2880x720, glossy paper", "MONO", "720", "GPAPER", "SPHOTO", "OFF"},
    }};

// Each harness refuses every allocation, or every write, of every family's job in turn, so a family costs
// as many jobs as its job allocates or writes. The families are chosen so that, together, their loops
// reach every line and branch of the framework and the models that the loops over a family of every
// printer grid and dot depth of each plug-in's colour and mono tables (and every print mode only it has)
// reach, measured with a coverage build; each family is here for what no other one reaches. A print mode
// that runs only code some family runs already adds time, not cover. A new plug-in adds families for what
// its modes reach that these do not: its own command and model code at least.
const std::vector<Model>& Models() {
  static const std::vector<Model> models = {
      {"plugin_a",
       {
           // A branch of the two-bit colour kernel at 360x360.
           {"colour 360 to 360x360", "COLOR", "360", "PLAIN", "STD", "OFF"},
           // The two-bit colour kernel on a 720 source at 360x720.
           {"colour 720 to 360x720", "COLOR", "720", "PLAIN", "FINE", "OFF"},
           // The two-bit kernels' cascade at 720x720 from a 360 source, colour and mono.
           {"colour 360 to 720x720", "COLOR", "360", "PLAIN", "PHOTO", "OFF"},
           {"mono 360 to 720x720", "MONO", "360", "PLAIN", "PHOTO", "OFF"},
       }},
      {"plugin_h",
       {
           // The two-bit colour kernel at 360x720 from a 360 source; a media cell of the mechanism sequence.
           {"colour 360 to 360x720, FINE paper", "COLOR", "360", "FINE", "STD", "OFF"},
           // The one-bit mono kernel of the draft grid (360x120); the start of document at high speed.
           {"mono 120 to 360x120, one bit", "MONO", "120", "PLAIN", "DRAFT", "ON"},
           // The two-bit mono kernel at 360x720.
           {"mono 360 to 360x720, FINE paper", "MONO", "360", "FINE", "STD", "OFF"},
           // The two-bit mono kernel at 1440x720; the weave store's release of blank rasters.
           {"mono 720 to 1440x720, film", "MONO", "720", "GFILM", "PHOTO", "OFF"},
       }},
      // plugin_b on its own halftone engine, kernels and weave revision.
      {"plugin_b",
       {
           // The one-bit colour kernels and their selection.
           {"colour 360 to 360x360, one bit", "COLOR", "360", "PLAIN", "STD", "OFF"},
           // The hybrid two-bit colour kernels at 720x720 and 1440x720, and the two-bit selection.
           {"colour 720 to 720x720", "COLOR", "720", "PLAIN", "SFINE", "OFF"},
           {"colour 720 to 1440x720, glossy paper", "COLOR", "720", "GPAPER", "PHOTO", "OFF"},
           // The 2880x720 colour kernel.
           {"colour 720 to 2880x720, glossy paper", "COLOR", "720", "GPAPER", "SPHOTO", "OFF"},
           // Weave off: the revision's head positions.
           {"mono 180 to 180x180, one bit, weave off", "MONO", "180", "PLAIN", "DRAFT", "OFF"},
           // The framework's one-bit mono kernel from a 180 source at 360x360.
           {"mono 180 to 360x360, one bit", "MONO", "180", "PLAIN", "STD", "OFF"},
           // One sub-pass: the band packing and mask counts of a single pass.
           {"mono 360 to 360x360, one bit, transparency (one sub-pass)", "MONO", "360", "OHP", "STD", "OFF"},
           // The two-bit mono kernels at 720x360, 720x720, 1440x720 and 2880x720, the matrix choice and the
           // masks of the two-pass grids.
           {"mono 360 to 720x360", "MONO", "360", "PLAIN", "FINE", "OFF"},
           {"mono 720 to 720x720", "MONO", "720", "PLAIN", "SFINE", "OFF"},
           {"mono 720 to 1440x720, film", "MONO", "720", "GFILM", "PHOTO", "OFF"},
           {"mono 720 to 2880x720, glossy paper", "MONO", "720", "GPAPER", "SPHOTO", "OFF"},
       }},
      // The framework's page code as plugin_h runs it, behind the printer-command code of plugin_c.
      {"plugin_e",
       {
           // The framework's one-bit colour kernel of the draft grid; plugin_c's command object and start of
           // document at high speed.
           {"colour 120 to 360x120, one bit", "COLOR", "120", "PLAIN", "DRAFT", "ON"},
           // The 480x240 grid: its weave moves, matrix and kernel parameters.
           {"mono 240 to 480x240", "MONO", "240", "PLAIN", "STD", "OFF"},
           // The two-bit mono kernel on a 720 source at 360x720; plugin_c's plain-paper rule.
           {"mono 720 to 360x720", "MONO", "720", "PLAIN", "FINE", "OFF"},
       }},
      {"plugin_f",
       {
           // The two-bit colour kernel at 1440x720; plugin_c's feed and coated-media rules, colour and mono.
           {"colour 720 to 1440x720, glossy paper", "COLOR", "720", "GPAPER", "PHOTO", "OFF"},
           {"mono 360 to 360x360, FINE paper", "MONO", "360", "FINE", "STD", "OFF"},
       }},
      // plugin_g: the framework's engine with its own kernel set, on plugin_b's weave revision; a family
      // of each printer grid, colour and mono.
      {"plugin_g",
       {
           {"colour 120 to 120x120, one bit, weave off", "COLOR", "120", "PLAIN", "DRAFT", "OFF"},
           {"colour 360 to 360x360, one bit", "COLOR", "360", "PLAIN", "DRAFT", "OFF"},
           {"colour 360 to 720x360", "COLOR", "360", "PLAIN", "FINE", "OFF"},
           {"colour 720 to 720x720, second mode flag", "COLOR", "720", "PLAIN", "PHOTO", "OFF"},
           {"colour 720 to 1440x720, photo paper (alternate curve asked)", "COLOR", "720", "RZPHOTO", "PHOTO", "OFF"},
           {"colour 720 to 2880x720, glossy paper", "COLOR", "720", "GPAPER", "SPHOTO", "OFF"},
           {"mono 120 to 120x120, one bit, weave off", "MONO", "120", "PLAIN", "DRAFT", "OFF"},
           {"mono 360 to 360x360, one bit, transparency (one sub-pass)", "MONO", "360", "OHP", "DRAFT", "OFF"},
           {"mono 360 to 720x360", "MONO", "360", "PLAIN", "FINE", "OFF"},
           {"mono 720 to 1440x720, film", "MONO", "720", "GFILM", "PHOTO", "OFF"},
           {"mono 720 to 2880x720, film", "MONO", "720", "GFILM", "SPHOTO", "OFF"},
       }},
      // plugin_d: plugin_g's grids behind its own printer-command object, on cut sheets, roll paper (one
      // continuous page) and the tractor source (a 1440 row printed 720 across, the extended area).
      {"plugin_d",
       {
           {"colour 120 to 120x120, one bit, weave off", "COLOR", "120", "PLAIN", "DRAFT", "OFF"},
           {"colour 360 to 360x360, one bit", "COLOR", "360", "PLAIN", "DRAFT", "OFF"},
           {"colour 720 to 720x720, second mode flag", "COLOR", "720", "PLAIN", "PHOTO", "OFF"},
           {"colour 720 to 1440x720, glossy paper", "COLOR", "720", "GPAPER", "PHOTO", "OFF"},
           {"colour 720 to 2880x720, photo paper", "COLOR", "720", "RZPHOTO", "SPHOTO", "OFF"},
           {"mono 360 to 360x360, one bit, transparency (one sub-pass)", "MONO", "360", "OHP", "STD", "OFF"},
           {"mono 360 to 720x360", "MONO", "360", "PLAIN", "FINE", "OFF"},
           {"mono 720 to 720x720, the paper commands", "MONO", "720", "PLAIN", "SFINE", "OFF"},
           {"colour 720 to 720x720, roll paper", "COLOR", "720", "PLAIN", "SFINE", "OFF", "ROLL"},
           {"mono 720 to 720x720, trimmed roll paper", "MONO", "720", "PLAIN", "SFINE", "OFF", "TROLL"},
           {"colour 720 to 1440x720 on the tractor, 720 across", "COLOR", "720", "GPAPER", "PHOTO", "OFF", "T4AUTO"},
           {"colour 360 to 360x360 on the tractor, trimmed", "COLOR", "360", "PLAIN", "DRAFT", "OFF", "TAUTO"},
       }},
      kPluginC,
  };
  return models;
}

std::vector<ModelFamily> AllFamilies() {
  std::vector<ModelFamily> all;
  for (size_t m = 0; m < Models().size(); ++m)
    for (size_t f = 0; f < Models()[m].families.size(); ++f) all.push_back({m, f});
  return all;
}

std::string FamilyName(const ModelFamily& f) { return std::string(f.Of().plugin) + "_" + std::to_string(f.family); }

namespace {

ssize_t SinkWrite(void* cookie, const char* data, size_t n) {
  Sink* s = static_cast<Sink*>(cookie);
  ++s->writes;
  if (s->failAt > 0 && s->writes >= s->failAt) {
    if (s->writes > s->failAt) ++s->writesAfterFailure;
    return -1;
  }
  s->bytes.append(data, n);
  return static_cast<ssize_t>(n);
}

// A band of a dark-to-light ramp across, with a darker square on the left: dots of every size.
void FillBand(std::vector<unsigned char>& px, int width, int lines, int bytes, int band) {
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < width; ++x) {
      const int ramp = x * 255 / (width > 1 ? width - 1 : 1);
      const bool square = x < width / 4 && (y + band) % 8 < 5;
      for (int b = 0; b < bytes; ++b) {
        const int v = square ? 40 * b : ramp;
        px[(static_cast<size_t>(y) * width + x) * bytes + b] = static_cast<unsigned char>(v);
      }
    }
}

}  // namespace

FILE* OpenSink(Sink* sink) {
  cookie_io_functions_t io{nullptr, SinkWrite, nullptr, nullptr};
  FILE* f = fopencookie(sink, "w", io);
  // A buffer larger than any block the plug-in hands over: each of its writes, which flushes, reaches
  // the sink as one write.
  if (f) setvbuf(f, sink->buffer, _IOFBF, sizeof sink->buffer);
  return f;
}

int JobResult::FirstFailure() const {
  for (int c : codes)
    if (c != 0) return c;
  return 0;
}

bool JobResult::SuccessAfterFailure() const {
  bool failed = false;
  for (int c : codes) {
    if (failed && c == 0) return true;
    failed = failed || c != 0;
  }
  return false;
}

JobResult RunJob(const Exports& x, const Family& family, FILE* stream, OnFailure mode, const JobShape& shape) {
  JobResult r;
  LIBPRT_JOB_PARAM job{stream,         "A4",         family.format, family.resolution, family.highSpeed, family.bin,
                       family.mediaType, family.level, 0,             0,                 shape.width + 40, shape.length + 80,
                       shape.width,    shape.length, "OFF"};
  // On the tractor source with the extended area the host passes the whole paper length as printable.
  if (std::string(family.bin) == "T4AUTO") job.printAreaLength = job.paperLength;
  LIBPRT_HANDLE* h = nullptr;
  r.codes.push_back(x.init(&h, &job));
  if (!h) return r;
  r.handed = true;
  // Each further step runs unless the host ends the job at its first failure.
  auto go = [&]() { return mode == OnFailure::Carry || r.FirstFailure() == 0; };
  const int bytes = family.format[0] == 'C' ? 3 : 1;
  if (go()) {
    const LIBPRT_PAGE_PARAM page{"PHOTO", "ED", {0, 0, 0, 0, 0, 0}};
    r.codes.push_back(x.page_init(h, &page));
  }
  std::vector<unsigned char> px(static_cast<size_t>(shape.width) * shape.bandLines * bytes);
  for (int b = 0; b < shape.bands && go(); ++b) {
    FillBand(px, shape.width, shape.bandLines, bytes, b);  // the plug-in rewrites it in place
    const LIBPRT_BAND band{shape.width, shape.width * bytes, shape.bandLines, px.data()};
    r.codes.push_back(x.out(h, &band));
  }
  if (go()) r.codes.push_back(x.page_end(h, 0));
  r.codes.push_back(x.end(h));
  return r;
}

}  // namespace robust
