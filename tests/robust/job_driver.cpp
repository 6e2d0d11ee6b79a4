#include "job_driver.h"

#include "plugin_c.h"

#include <sys/types.h>

namespace robust {

// plugin_c on its segmented weave engine, once its pages print: a family of each printer grid, colour and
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

const std::vector<Model>& Models() {
  static const std::vector<Model> models = {
      {"plugin_a",
       {
           {"colour 120 to 360x120, one bit", "COLOR", "120", "PLAIN", "DRAFT", "ON"},
           {"colour 360 to 360x360", "COLOR", "360", "PLAIN", "STD", "OFF"},
           {"colour 360 to 360x720", "COLOR", "360", "PLAIN", "FINE", "OFF"},
           {"colour 720 to 360x720", "COLOR", "720", "PLAIN", "FINE", "OFF"},
           {"colour 360 to 720x720", "COLOR", "360", "PLAIN", "PHOTO", "OFF"},
           {"colour 720 to 720x720", "COLOR", "720", "PLAIN", "PHOTO", "OFF"},
           {"mono 120 to 360x120, one bit", "MONO", "120", "PLAIN", "DRAFT", "ON"},
           {"mono 240 to 480x240", "MONO", "240", "PLAIN", "STD", "OFF"},
           {"mono 360 to 360x360", "MONO", "360", "PLAIN", "STD", "OFF"},
           {"mono 360 to 360x720", "MONO", "360", "PLAIN", "FINE", "OFF"},
           {"mono 720 to 360x720", "MONO", "720", "PLAIN", "FINE", "OFF"},
           {"mono 360 to 720x720", "MONO", "360", "PLAIN", "PHOTO", "OFF"},
           {"mono 720 to 720x720", "MONO", "720", "PLAIN", "PHOTO", "OFF"},
       }},
      // The source-to-printer ratios run the same framework code as plugin_a's: one each is enough here.
      {"plugin_h",
       {
           {"colour 120 to 360x120, one bit", "COLOR", "120", "PLAIN", "DRAFT", "ON"},
           {"colour 360 to 360x360", "COLOR", "360", "PLAIN", "STD", "OFF"},
           {"colour 360 to 360x720", "COLOR", "360", "PLAIN", "FINE", "OFF"},
           {"colour 360 to 360x720, FINE paper", "COLOR", "360", "FINE", "STD", "OFF"},
           {"colour 360 to 720x720", "COLOR", "360", "PLAIN", "PHOTO", "OFF"},
           {"colour 720 to 1440x720, glossy paper", "COLOR", "720", "GPAPER", "PHOTO", "OFF"},
           {"mono 120 to 360x120, one bit", "MONO", "120", "PLAIN", "DRAFT", "ON"},
           {"mono 240 to 480x240", "MONO", "240", "PLAIN", "STD", "OFF"},
           {"mono 360 to 360x360", "MONO", "360", "PLAIN", "STD", "OFF"},
           {"mono 720 to 360x720", "MONO", "720", "PLAIN", "FINE", "OFF"},
           {"mono 360 to 360x720, FINE paper", "MONO", "360", "FINE", "STD", "OFF"},
           {"mono 720 to 720x720", "MONO", "720", "PLAIN", "PHOTO", "OFF"},
           {"mono 720 to 1440x720, film", "MONO", "720", "GFILM", "PHOTO", "OFF"},
       }},
      // plugin_b on its own halftone engine, kernels and weave revision: a family of each printer grid,
      // colour and mono.
      {"plugin_b",
       {
           {"colour 180 to 180x180, one bit, weave off", "COLOR", "180", "PLAIN", "DRAFT", "OFF"},
           {"colour 360 to 360x360, one bit", "COLOR", "360", "PLAIN", "STD", "OFF"},
           {"colour 360 to 720x360", "COLOR", "360", "PLAIN", "FINE", "OFF"},
           {"colour 720 to 720x720", "COLOR", "720", "PLAIN", "SFINE", "OFF"},
           {"colour 720 to 1440x720, glossy paper", "COLOR", "720", "GPAPER", "PHOTO", "OFF"},
           {"colour 720 to 2880x720, glossy paper", "COLOR", "720", "GPAPER", "SPHOTO", "OFF"},
           {"mono 180 to 180x180, one bit, weave off", "MONO", "180", "PLAIN", "DRAFT", "OFF"},
           {"mono 180 to 360x360, one bit", "MONO", "180", "PLAIN", "STD", "OFF"},
           {"mono 360 to 360x360, one bit", "MONO", "360", "PLAIN", "STD", "OFF"},
           {"mono 360 to 360x360, one bit, transparency (one sub-pass)", "MONO", "360", "OHP", "STD", "OFF"},
           {"mono 360 to 720x360", "MONO", "360", "PLAIN", "FINE", "OFF"},
           {"mono 720 to 720x720", "MONO", "720", "PLAIN", "SFINE", "OFF"},
           {"mono 720 to 1440x720, film", "MONO", "720", "GFILM", "PHOTO", "OFF"},
           {"mono 720 to 2880x720, glossy paper", "MONO", "720", "GPAPER", "SPHOTO", "OFF"},
       }},
      // The framework's page code as plugin_h runs it, behind the printer-command code of plugin_c.
      {"plugin_e",
       {
           {"colour 120 to 360x120, one bit", "COLOR", "120", "PLAIN", "DRAFT", "ON"},
           {"colour 360 to 360x360, FINE paper", "COLOR", "360", "FINE", "STD", "OFF"},
           {"colour 720 to 720x720", "COLOR", "720", "PLAIN", "PHOTO", "OFF"},
           {"mono 240 to 480x240", "MONO", "240", "PLAIN", "STD", "OFF"},
           {"mono 720 to 360x720", "MONO", "720", "PLAIN", "FINE", "OFF"},
       }},
      {"plugin_f",
       {
           {"colour 720 to 1440x720, glossy paper", "COLOR", "720", "GPAPER", "PHOTO", "OFF"},
           {"mono 720 to 1440x720, film", "MONO", "720", "GFILM", "PHOTO", "OFF"},
           {"mono 360 to 360x360, FINE paper", "MONO", "360", "FINE", "STD", "OFF"},
       }},
  };
  static const std::vector<Model> withPluginC = [] {
    std::vector<Model> all = models;
    all.push_back(kPluginC);
    return all;
  }();
  return plugin_c::kPrintsPages ? withPluginC : models;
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
  LIBPRT_JOB_PARAM job{stream,         "A4",         family.format, family.resolution, family.highSpeed, "AUTO",
                       family.mediaType, family.level, 0,             0,                 shape.width + 40, shape.length + 80,
                       shape.width,    shape.length, "OFF"};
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
