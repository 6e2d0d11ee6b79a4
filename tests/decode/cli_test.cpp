// prt-decode run as a user runs it, on streams that plugin_a printed.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver.h"
#include "local_time.h"

namespace {

class Blank : public host::LineSource {
 public:
  // Byte width is width times channels, computed in size_t so the product cannot overflow int;
  // renderLine writes exactly that many bytes per row.
  explicit Blank(const host::PageFormat& f) : width_(size_t(f.width) * size_t(f.channels)) {}
  void renderLine(int y, uint8_t* out) override {
    // The first 8 rows of every 64 are all 0 and the other 56 all 255, so rows 0, 7 and 64 are
    // dark while rows 8 and 63 are white.
    for (size_t i = 0; i < width_; ++i) out[i] = y % 64 < 8 ? 0 : 255;  // black bars
  }

 private:
  size_t width_;
};

class OnePage : public host::PageProvider {
 public:
  int pageCount() const override { return 1; }
  // The page index and error string are ignored: every call hands out a fresh Blank sized to the
  // format asked for.
  std::unique_ptr<host::LineSource> openPage(int, const host::PageFormat& f, std::string&) override {
    return std::unique_ptr<host::LineSource>(new Blank(f));
  }
};

// A file that cannot be opened gives an empty string, so a missing output shows up as a failed
// find in the test rather than a crash.
std::string readText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// A one-page A6 job of plugin_a at 360 x 360 dpi, written to `path`. Its black bars print black ink over
// cyan and a little yellow (plain paper's warm black neutralised), no magenta: three inks.
void printTo(const std::string& path, const char* format) {
  host::useFixedLocalTime(true);  // also brings in GetLocalTime, which the plug-ins import
  std::string error;
  std::unique_ptr<host::Plugin> plugin = host::Plugin::load(std::string(LIBPRT_PLUGIN_DIR) + "/plugin_a.so", error);
  // An ASSERT_* in a void helper returns only from printTo; the test itself goes on and then fails
  // on the empty or missing stream.
  ASSERT_TRUE(plugin) << error;
  host::Options o;
  o.mediaSize = "A6";
  o.colorFormat = format;
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  OnePage page;
  const host::JobResult r =
      host::runJob(plugin->api(), o, host::computeGeometry(*host::findMediaSize("A6"), 360), f, page, nullptr);
  // The file is closed before the result is checked, so a failed job still leaves no open handle
  // behind.
  std::fclose(f);
  ASSERT_TRUE(r.ok) << r.message;
}

struct Finished {
  int status = -1;
  std::string out, err;
};

// The arguments go into the shell command unquoted, so quoting inside them, as in -G 'media
// uncoated', is read by the shell; each call overwrites out.txt and err.txt in dir.
Finished decodeWith(const std::string& args, const std::string& dir) {
  const std::string command = std::string(PRT_DECODE) + " " + args + " >" + dir + "/out.txt 2>" + dir + "/err.txt";
  const int raw = std::system(command.c_str());
  Finished r;
  // A run ended by a signal yields -1, a status that no case expects, so a crash fails the status
  // check.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = readText(dir + "/out.txt");
  r.err = readText(dir + "/err.txt");
  return r;
}

// Only the image header is read, through libpng's simplified API; false for a missing or
// unreadable PNG.
bool pngSize(const std::string& path, long& width, long& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  width = long(image.width);
  height = long(image.height);
  png_image_free(&image);
  return true;
}

}  // namespace

TEST(DecodeProgram, StatusesPreviewsAndGeometryWarnings) {
  // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array, not a string
  // literal.
  char name[] = "/tmp/prt-decode-test-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string dir = name, colour = dir + "/colour.prn", mono = dir + "/mono.prn";
  printTo(colour, "COLOR");
  printTo(mono, "MONO");
  const std::string geom = std::string(MODELS_DIR) + "/plugin_a/plugin_a.geom";
  struct Case {
    std::string args;
    int status;
    std::vector<std::string> out;  // parts of standard output
    std::string png;               // a preview that must exist, 1/4 of an A6 sheet at 360 dpi
  } cases[] = {
      {colour, 3,
       {"(the whole sheet)", "warning: page 1 prints 3 inks, but no geometry was given (-g): decoded, but placed "
                             "without geometry",
        "errors: none"},
       ""},
      {mono, 0, {", mono,", "errors: none\n"}, ""},
      {"-g " + geom + " -s 1/4 -o " + dir + "/o.png " + colour, 0, {"errors: none\npreview of page 1: " + dir + "/o.png (soft proof, coated paper)\n"},
       dir + "/o.png"},
      {"-g " + geom + " --scale 1/4 --preview " + dir + "/p.png " + colour, 0, {"preview of page 1: " + dir + "/p.png ("},
       dir + "/p.png"},
      // The paper class from the geometry, and the option over it.
      {"-g " + geom + " -G 'media uncoated' -s 1/4 -o " + dir + "/u.png " + colour, 0, {"/u.png (soft proof, uncoated paper)\n"},
       dir + "/u.png"},
      {"-G 'media uncoated' -g " + geom + " -m coated -s 1/4 -o " + dir + "/c.png " + colour, 0,
       {"/c.png (soft proof, coated paper)\n"}, dir + "/c.png"},
      {"-m glossy " + colour, 2, {}, ""},
      {"-G 'offset K 16; grid 720x720 colour' " + colour, 3,
       {"warning: page 1: the geometry has no entry for the 360 x 360 dpi grid in colour; placed with its general "
        "settings"},
       ""},
      {"--version", 0, {"prt-decode 1.0\n"}, ""},
      {"-o " + colour, 2, {}, ""},
  };
  for (const Case& c : cases) {
    const Finished r = decodeWith(c.args, dir);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
    for (const std::string& part : c.out) EXPECT_NE(r.out.find(part), std::string::npos) << c.args << " lacks " << part;
    // Status 3 marks the cases that warn; every other case must print no warning at all.
    if (c.status != 3) {
      EXPECT_EQ(r.out.find("warning:"), std::string::npos) << c.args;
    }
    if (!c.png.empty()) {
      long w = 0, h = 0;
      ASSERT_TRUE(pngSize(c.png, w, h)) << c.png;
      // The whole sheet of 1488 x 2097 dots divided by 4 and rounded up: 372 x 525.
      EXPECT_EQ(w, (1488 + 3) / 4) << "the preview is the whole A6 sheet";
      EXPECT_EQ(h, (2097 + 3) / 4);
      // Each preview is removed after its check so that rmdir at the end finds the directory
      // empty.
      std::remove(c.png.c_str());
    }
  }
  for (const char* f : {"/colour.prn", "/mono.prn", "/out.txt", "/err.txt"}) std::remove((dir + f).c_str());
  // rmdir removes only an empty directory; a file left behind keeps it, without failing the test.
  rmdir(dir.c_str());
}
