#include "job_driver.h"

#include <sys/types.h>

namespace robust {

// plugin_c on its segmented weave engine.
const Model kPluginC = {
    "plugin_c",
    {
        // The weave-off draft grid (360x120): the segmented scheduler's and band code's single pass;
        // an AUTO page, whose bands carry an attribute plane.
        {"colour 120 to 360x120, one bit, weave off, AUTO page", "COLOR", "120", "PLAIN", "DRAFT", "ON", "AUTO", "AUTO"},
        // A branch of the two-bit colour kernel at 720x720, on the second weave.
        {"colour 720 to 720x720, second weave", "COLOR", "720", "PLAIN", "SFINE", "OFF"},
        // The two-bit colour kernel's photo and graphics pairs at 720x720, switched by the attribute plane
        // within lines.
        {"colour 720 to 720x720, second weave, AUTO page", "COLOR", "720", "PLAIN", "SFINE", "OFF", "AUTO", "AUTO"},
        // The two-bit colour kernel at 2880x720 (an AUTO page there reaches nothing more, at twice the cost).
        {"colour 720 to 2880x720, glossy paper", "COLOR", "720", "GPAPER", "SPHOTO", "OFF"},
        // The paper-path value of superfine paper at 1440x720.
        {"colour 360 to 1440x720, superfine paper", "COLOR", "360", "SFINE", "PHOTO", "OFF"},
        // The mono row of two-byte page commands; the segment assignment and set-up of 360x360.
        {"mono 360 to 360x360, two-byte page commands", "MONO", "360", "PLAIN", "STD", "OFF"},
        // The segmented masks and writer of the 1440 grid; the two-bit mono kernel there.
        {"mono 720 to 1440x720, photo paper", "MONO", "720", "RZPHOTO", "PHOTO", "OFF"},
        // The two-bit mono kernel at 2880x720.
        {"mono 720 to 2880x720, glossy paper", "MONO", "720", "GPAPER", "SPHOTO", "OFF"},
    },
    // Reached by the families already.
    {
        "colour 2 bit 1440x720 from 720, weave", "colour 2 bit 360x360 from 360, weave",
        "colour 2 bit 720x720 from 360, weave", "mono 1 bit 360x120 from 120",
        "mono 2 bit 1440x720 from 360, weave", "mono 2 bit 720x720 from 360, weave",
        "mono 2 bit 720x720 from 720, weave"
    }};

// plugin_i on its own job object, third-generation halftone engine and weave on two parameter sets, with
// its weave keyword and its colour-forcing rows. Its kernels and their selection are left out of the
// measure: they neither allocate nor write, and their own tests check them dot for dot.
const Model kPluginI = {
    "plugin_i",
    {
        // A woven row asked for by the weave keyword "ON"; the row look-up's weave test.
        {"colour 360 to 360x720, plain paper, weave on", "COLOR", "360", "PLAIN", "FINE", "OFF", "AUTO", "PHOTO", 1,
         "ON"},
        // Source pixels in pairs: the line buffer's horizontal conversion and the intent object's items.
        {"colour 720 to 360x720, plain paper", "COLOR", "720", "PLAIN", "FINE", "OFF"},
        // A weave operation of the 1440 grid.
        {"colour 720 to 1440x720, plain paper", "COLOR", "720", "PLAIN", "PHOTO", "OFF"},
        // An AUTO page: attribute planes through libprt_out_at, both kinds of raster.
        {"colour 360 to 360x360, AUTO page", "COLOR", "360", "PLAIN", "STD", "OFF", "AUTO", "AUTO"},
        // A GRAPH page: the colour revision's ink pass and adjustments before the preview pass.
        {"colour 720 to 720x720, superfine paper, GRAPH page", "COLOR", "720", "SFINE", "SFINE", "OFF", "AUTO",
         "GRAPH"},
        // A NONE page: its document type.
        {"colour 720 to 720x720, superfine paper, NONE page", "COLOR", "720", "SFINE", "SFINE", "OFF", "AUTO", "NONE"},
        // The weave's block mode (weave off, one plane) at 360x180; the copy-count command.
        {"mono 180 to 360x180, draft", "MONO", "180", "PLAIN", "DRAFT", "ON"},
        // The mask count of the woven mono 360x360 row.
        {"mono 360 to 360x360", "MONO", "360", "PLAIN", "STD", "OFF"},
        // One bit a dot: the mask tables, packing and set-up of the one-bit rows.
        {"mono 720 to 720x720, one bit", "MONO", "720", "PLAIN", "FINE", "OFF"},
        // The 2880 grid: its threshold table and unit command.
        {"mono 720 to 2880x720, matte paper", "MONO", "720", "RZMATT", "SPHOTO", "OFF"},
        // A colour-forcing row: the mono job printed as colour, grey widened to colour inks.
        {"mono 360 to 360x720, transparency, printed as colour", "MONO", "360", "OHP", "FINE", "OFF"},
        // Super weave asked for by the keyword "SUPER": the output module's option bits.
        {"mono 720 to 1440x720, super weave", "MONO", "720", "PLAIN", "PHOTO", "OFF", "AUTO", "PHOTO", 1, "SUPER"},
        // Two pages: the second page offered the first one's intent object.
        {"mono 360 to 720x720, superfine paper, two pages", "MONO", "360", "SFINE", "SFINE", "OFF", "AUTO", "PHOTO", 2},
    },
    // Reached by the families already (the three mono classes without weave are rows that follow their
    // woven twins, which no keyword reaches: they print only through the C-level entry points).
    {
        "colour 2 bit 2880x720 from 720, weave", "colour 2 bit 360x180 from 180",
        "colour 2 bit 360x360 from 360, weave", "colour 2 bit 360x720 from 360",
        "colour 2 bit 360x720 from 720, weave", "colour 2 bit 720x720 from 360, weave",
        "mono 1 bit 1440x720 from 720, weave", "mono 1 bit 720x720 from 360, weave",
        "mono 2 bit 1440x720 from 720, weave", "mono 2 bit 1440x720 from 720, weave, printed as colour",
        "mono 2 bit 2880x720 from 720, weave, printed as colour", "mono 2 bit 360x720 from 360, weave",
        "mono 2 bit 360x720 from 720, weave", "mono 2 bit 720x720 from 360, weave, printed as colour",
        "mono 2 bit 720x720 from 720, weave", "mono 2 bit 720x720 from 720, weave, printed as colour",
        "mono 1 bit 720x720 from 360", "mono 1 bit 720x720 from 720", "mono 2 bit 360x360 from 360"
    }};

// Each harness refuses every allocation, or every write, of every family's job in turn, so a family costs
// as many jobs as its job allocates or writes. The families are chosen so that, together, their loops
// reach every line and branch of the framework and the models that the loops over a family of every class
// of print-mode row (colour or mono, bits per dot, printer resolution, source resolution, weave) of each
// plug-in reach, with every print mode only it has (AUTO pages with their attribute planes, paper sources,
// second pages on continuous paper), measured with a coverage build; each family is here for what no
// other one reaches. A print mode that runs only code some family runs already adds time, not cover: the
// classes that no family runs are listed after the families as reached already, and a class that new rows
// bring fails the family test until it is measured. A new plug-in adds families for what its modes reach
// that these do not: its own command and model code at least.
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
       },
       // Reached by the families already.
       {
           "colour 1 bit 360x120 from 120", "colour 2 bit 360x720 from 360, weave",
           "colour 2 bit 720x720 from 720, weave", "mono 1 bit 360x120 from 120",
           "mono 2 bit 360x360 from 360, weave", "mono 2 bit 360x720 from 360, weave",
           "mono 2 bit 360x720 from 720, weave", "mono 2 bit 480x240 from 240, weave",
           "mono 2 bit 720x720 from 720, weave"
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
       },
       // Reached by the families already.
       {
           "colour 1 bit 360x120 from 120", "colour 2 bit 1440x720 from 720, weave",
           "colour 2 bit 360x360 from 360, weave", "colour 2 bit 360x720 from 720, weave",
           "colour 2 bit 720x720 from 360, weave", "colour 2 bit 720x720 from 720, weave",
           "mono 2 bit 360x360 from 360, weave", "mono 2 bit 360x720 from 720, weave",
           "mono 2 bit 480x240 from 240, weave", "mono 2 bit 720x720 from 360, weave",
           "mono 2 bit 720x720 from 720, weave"
       }},
      // plugin_b on its own halftone engine, kernels and weave revision.
      {"plugin_b",
       {
           // The one-bit colour kernels and their selection.
           {"colour 360 to 360x360, one bit", "COLOR", "360", "PLAIN", "STD", "OFF"},
           // The hybrid two-bit colour kernels at 720x720 and 1440x720, and the two-bit selection.
           {"colour 720 to 720x720", "COLOR", "720", "PLAIN", "SFINE", "OFF"},
           {"colour 720 to 1440x720, glossy paper", "COLOR", "720", "GPAPER", "PHOTO", "OFF"},
           // A blend of the one-bit colour kernel from a 180 source.
           {"colour 180 to 360x360, one bit", "COLOR", "180", "PLAIN", "STD", "OFF"},
           // A level branch of the hybrid two-bit colour kernel from a 360 source.
           {"colour 360 to 720x720", "COLOR", "360", "PLAIN", "SFINE", "OFF"},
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
           // The mono kernel's tabled matrix offsets on a line wider than the matrix (a 360 source).
           {"mono 360 to 1440x720, photo paper", "MONO", "360", "RZPHOTO", "PHOTO", "OFF"},
       },
       // Reached by the families already.
       {
           "colour 1 bit 180x180 from 180", "colour 2 bit 1440x720 from 360, weave",
           "colour 2 bit 720x360 from 180, weave", "colour 2 bit 720x360 from 360, weave",
           "mono 2 bit 720x360 from 180, weave", "mono 2 bit 720x720 from 360, weave"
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
       },
       // Reached by the families already.
       {
           "colour 2 bit 360x360 from 360, weave", "colour 2 bit 360x720 from 360, weave",
           "colour 2 bit 360x720 from 720, weave", "colour 2 bit 720x720 from 360, weave",
           "colour 2 bit 720x720 from 720, weave", "mono 1 bit 360x120 from 120",
           "mono 2 bit 360x360 from 360, weave", "mono 2 bit 360x720 from 360, weave",
           "mono 2 bit 720x720 from 360, weave", "mono 2 bit 720x720 from 720, weave"
       }},
      {"plugin_f",
       {
           // The two-bit colour kernel at 1440x720; plugin_c's feed and coated-media rules, colour and mono.
           {"colour 720 to 1440x720, glossy paper", "COLOR", "720", "GPAPER", "PHOTO", "OFF"},
           {"mono 360 to 360x360, FINE paper", "MONO", "360", "FINE", "STD", "OFF"},
       },
       // Reached by the families already.
       {
           "colour 1 bit 360x120 from 120", "colour 2 bit 360x360 from 360, weave",
           "colour 2 bit 360x720 from 360, weave", "colour 2 bit 360x720 from 720, weave",
           "colour 2 bit 720x720 from 360, weave", "colour 2 bit 720x720 from 720, weave",
           "mono 1 bit 360x120 from 120", "mono 2 bit 1440x720 from 720, weave",
           "mono 2 bit 360x720 from 360, weave", "mono 2 bit 360x720 from 720, weave",
           "mono 2 bit 480x240 from 240, weave", "mono 2 bit 720x720 from 360, weave",
           "mono 2 bit 720x720 from 720, weave"
       }},
      // plugin_g: the framework's engine with its own kernel set, on plugin_b's weave revision.
      {"plugin_g",
       {
           // The feed speed of the 120 dpi grid.
           {"colour 120 to 120x120, one bit, weave off", "COLOR", "120", "PLAIN", "DRAFT", "OFF"},
           // A halftone resource lookup of the 720x360 grid.
           {"colour 360 to 720x360", "COLOR", "360", "PLAIN", "FINE", "OFF"},
           // The mode-data block of the second mode flag.
           {"colour 720 to 720x720, second mode flag", "COLOR", "720", "PLAIN", "PHOTO", "OFF"},
           // The clear-flag two-bit colour kernels at 1440x720.
           {"colour 720 to 1440x720, photo paper (alternate curve asked)", "COLOR", "720", "RZPHOTO", "PHOTO", "OFF"},
           // Its own one-bit mono kernel; the mechanism-sequence lookup of a medium late in its keys and
           // the feed speed at 360x360.
           {"mono 360 to 360x360, one bit, transparency (one sub-pass)", "MONO", "360", "OHP", "DRAFT", "OFF"},
       },
       // Reached by the families already.
       {
           "colour 1 bit 360x360 from 360, weave", "colour 2 bit 1440x720 from 360, weave",
           "colour 2 bit 2880x720 from 360, weave", "colour 2 bit 2880x720 from 720, weave",
           "colour 2 bit 720x720 from 360, weave", "mono 1 bit 120x120 from 120",
           "mono 2 bit 1440x720 from 360, weave", "mono 2 bit 1440x720 from 720, weave",
           "mono 2 bit 2880x720 from 720, weave", "mono 2 bit 720x360 from 360, weave",
           "mono 2 bit 720x720 from 360, weave", "mono 2 bit 720x720 from 720, weave"
       }},
      // plugin_d: plugin_g's grids behind its own printer-command object, on cut sheets, roll paper (one
      // continuous page) and the tractor source (a 1440 row printed 720 across, the extended area).
      {"plugin_d",
       {
           // The weave revision's blank-band release at 120x120; its plain-paper sequence value.
           {"colour 120 to 120x120, one bit, weave off", "COLOR", "120", "PLAIN", "DRAFT", "OFF"},
           // The framework's one-bit mono kernel at 360x360.
           {"mono 360 to 360x360, one bit, transparency (one sub-pass)", "MONO", "360", "OHP", "STD", "OFF"},
           // The paper-path command of the sheet feeder.
           {"mono 720 to 720x720, the paper commands", "MONO", "720", "PLAIN", "SFINE", "OFF"},
           // Trimmed roll paper: its paper path and margins.
           {"mono 720 to 720x720, trimmed roll paper", "MONO", "720", "PLAIN", "SFINE", "OFF", "TROLL"},
           // The tractor's extended area: 720 across, the second print-area pair, the whole paper length.
           {"colour 720 to 1440x720 on the tractor, 720 across", "COLOR", "720", "GPAPER", "PHOTO", "OFF", "T4AUTO"},
           // The trimmed tractor's margin.
           {"colour 360 to 360x360 on the tractor, trimmed", "COLOR", "360", "PLAIN", "DRAFT", "OFF", "TAUTO"},
           // Two pages on roll paper: the second page start and end go on with the one continuous page.
           {"colour 360 to 360x360, one bit, roll paper, two pages", "COLOR", "360", "PLAIN", "DRAFT", "OFF", "ROLL", "PHOTO", 2},
       },
       // Reached by the families already.
       {
           "colour 2 bit 1440x720 from 360, weave", "colour 2 bit 2880x720 from 360, weave",
           "colour 2 bit 2880x720 from 720, weave", "colour 2 bit 720x360 from 360, weave",
           "colour 2 bit 720x720 from 360, weave", "colour 2 bit 720x720 from 720, weave",
           "mono 1 bit 120x120 from 120", "mono 2 bit 1440x720 from 360, weave",
           "mono 2 bit 1440x720 from 720, weave", "mono 2 bit 2880x720 from 720, weave",
           "mono 2 bit 720x360 from 360, weave", "mono 2 bit 720x720 from 360, weave"
       }},
      kPluginC,
      kPluginI,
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

// Attributes of an AUTO page: the darker square photo (3), the ramp graphics, with a line of each kind
// turned over so that runs change within lines too.
void FillAttributes(std::vector<unsigned char>& at, int width, int lines, int band) {
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < width; ++x) {
      const bool photo = (x < width / 4) != ((y + band) % 5 == 0);
      at[static_cast<size_t>(y) * width + x] = photo ? 3 : 1;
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
  for (size_t i = 0; i < codes.size(); ++i) {
    const bool reset = i < continuousPage.size() && continuousPage[i];
    if (failed && codes[i] == 0 && !reset) return true;
    failed = reset ? codes[i] != 0 : failed || codes[i] != 0;
  }
  return false;
}

LIBPRT_JOB_PARAM JobOf(const Family& family, FILE* stream, const JobShape& shape) {
  LIBPRT_JOB_PARAM job{stream,         "A4",         family.format, family.resolution, family.highSpeed, family.bin,
                       family.mediaType, family.level, 0,             0,                 shape.width + 40, shape.length + 80,
                       shape.width,    shape.length, family.weave};
  // On the tractor source with the extended area the host passes the whole paper length as printable.
  if (std::string(family.bin) == "T4AUTO") job.printAreaLength = job.paperLength;
  return job;
}

JobResult RunJob(const Exports& x, const Family& family, FILE* stream, OnFailure mode, const JobShape& shape) {
  JobResult r;
  const LIBPRT_JOB_PARAM job = JobOf(family, stream, shape);
  LIBPRT_HANDLE* h = nullptr;
  r.codes.push_back(x.init(&h, &job));
  if (!h) return r;
  r.handed = true;
  // Each further step runs unless the host ends the job at its first failure.
  auto go = [&]() { return mode == OnFailure::Carry || r.FirstFailure() == 0; };
  const int bytes = family.format[0] == 'C' ? 3 : 1;
  const bool attributes = std::string(family.colourMode) == "AUTO" && x.out_at;
  const bool continuous = std::string(family.bin) == "ROLL" || std::string(family.bin) == "TROLL";
  // Records a code; `pageCall`: of a page start or end.
  auto record = [&](int code, bool pageCall) {
    r.codes.push_back(code);
    r.continuousPage.resize(r.codes.size() - 1, false);
    r.continuousPage.push_back(pageCall && continuous);
  };
  std::vector<unsigned char> px(static_cast<size_t>(shape.width) * shape.bandLines * bytes);
  std::vector<unsigned char> at(static_cast<size_t>(shape.width) * shape.bandLines);
  for (int p = 0; p < family.pages; ++p) {
    if (go()) {
      const LIBPRT_PAGE_PARAM page{family.colourMode, "ED", {0, 0, 0, 0, 0, 0}};
      record(x.page_init(h, &page), p > 0);  // the first opens the page, the second goes on with it
    }
    for (int b = 0; b < shape.bands && go(); ++b) {
      FillBand(px, shape.width, shape.bandLines, bytes, b + p);  // the plug-in rewrites it in place
      if (attributes) {
        FillAttributes(at, shape.width, shape.bandLines, b);
        const LIBPRT_ATTR_BITMAP plane{shape.width, at.data()};
        const LIBPRT_ATTR_BAND band{shape.width, shape.width * bytes, shape.bandLines, px.data(), &plane};
        r.codes.push_back(x.out_at(h, &band));
      } else {
        const LIBPRT_BAND band{shape.width, shape.width * bytes, shape.bandLines, px.data()};
        r.codes.push_back(x.out(h, &band));
      }
    }
    if (go()) record(x.page_end(h, 0), true);
  }
  r.codes.push_back(x.end(h));
  return r;
}

}  // namespace robust
