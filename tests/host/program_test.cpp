// prt-host run as a user runs it.
#include <cstdio>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "test_util.h"

using host_test::TempDir;

namespace {

// The result of one run. status is the exit code, or −1 when the child did not exit normally;
// signalled records death by a signal. out and err hold the text the run left in its capture
// files.
struct Exit {
  bool signalled = false;
  int status = -1;
  std::string out, err;
};

// Puts PRT_HOST in front as argv[0] and points each argv entry into the strings of args. args must
// therefore outlive argv and not change size afterwards, or the pointers dangle. &a[0] gives the
// writable char* that execv takes.
std::vector<char*> argvOf(std::vector<std::string>& args) {
  args.insert(args.begin(), PRT_HOST);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  return argv;
}

// How the program is started: in the test's directory or in `dir`, with or without a file-size limit
// (which makes writes past it fail as a full disk does).
struct Start {
  // true makes the child change into dir before exec, so relative names resolve there.
  bool inDir = false;
  // 0 leaves the inherited file-size limit untouched.
  rlim_t fileSizeLimit = 0;
};

// Runs prt-host with its standard output and error in dir's stdout.txt and stderr.txt.
Exit runHost(std::vector<std::string> args, const TempDir& dir, const Start& start = Start()) {
  // The capture files are truncated on every run, so each Exit holds only that run's output.
  const std::string outPath = dir.file("stdout.txt"), errPath = dir.file("stderr.txt");
  std::vector<char*> argv = argvOf(args);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // After dup2, descriptors 1 and 2 refer to the capture files, and the program inherits them
    // across execv.
    dup2(out, 1);
    dup2(err, 2);
    // 126 marks a failed chdir, apart from the 127 that marks a failed execv.
    if (start.inDir && chdir(dir.file("").c_str()) != 0) _exit(126);
    if (start.fileSizeLimit) {
      // Soft and hard limits are both set, in the child only; the test process keeps its own
      // limit.
      rlimit limit{start.fileSizeLimit, start.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    // execv returns only on failure.
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  // The child is reaped before the capture files are read, so all of its output is in them.
  waitpid(pid, &status, 0);
  Exit e;
  e.signalled = WIFSIGNALED(status);
  // WEXITSTATUS is meaningful only after WIFEXITED, hence −1 otherwise.
  e.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  e.out = host_test::readFile(outPath);
  e.err = host_test::readFile(errPath);
  return e;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

int countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  // compare over the prefix length is zero only when the line begins with prefix; shorter lines
  // never match.
  for (const std::string& l : lines) n += l.compare(0, prefix.size(), prefix) == 0;
  return n;
}

const std::string kPluginA = std::string(LIBPRT_PLUGIN_DIR) + "/plugin_a.so";
const std::string kPluginH = std::string(LIBPRT_PLUGIN_DIR) + "/plugin_h.so";
const std::string kPluginI = std::string(LIBPRT_PLUGIN_DIR) + "/plugin_i.so";

// Files a failed job could have left: temporary files beside the output.
int partFiles(const TempDir& dir) {
  int n = 0;
  // Unlike the check in the output test, this counts ".part-" anywhere in a name, whatever the
  // target's name.
  for (const std::string& f : dir.names()) n += f.find(".part-") != std::string::npos;
  return n;
}

}  // namespace

TEST(HostProgram, HelpAndBadCommandLines) {
  TempDir dir;
  Exit e = runHost({"--help"}, dir);
  EXPECT_EQ(e.status, 0);
  // 15 is the length of "Usage: prt-host".
  EXPECT_EQ(e.out.compare(0, 15, "Usage: prt-host"), 0) << e.out;

  // A command line with no plug-in is a usage error and exits 2 with a pointer to --help.
  e = runHost({"-o", dir.file("x.prn")}, dir);
  EXPECT_EQ(e.status, 2);
  EXPECT_EQ(e.err, "prt-host: no plug-in given: use --plugin PATH\nTry 'prt-host --help'.\n");

  // 60 lies outside −50 to 50, so the option is refused as a usage error.
  e = runHost({"-p", FAKE_PLUGIN, "--brightness", "60"}, dir);
  EXPECT_EQ(e.status, 2);
  EXPECT_NE(e.err.find("--brightness must be a whole number from -50 to 50"), std::string::npos) << e.err;

  e = runHost({"--version"}, dir);
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.out, "prt-host 1.0\n");
}

TEST(HostProgram, PrintsTheSampleChartWithGetLocalTimeExported) {
  TempDir dir;
  const std::string out = dir.file("chart.prn");
  // --fixed-time makes the logged time the fixed one seen in the init line, so that line can be
  // compared exactly.
  const Exit e = runHost({"-p", FAKE_PLUGIN, "-o", out, "--fixed-time", "-m", "PHOTO", "-r", "120", "-b", "100"}, dir);
  EXPECT_EQ(e.status, 0) << e.err;
  // stderr is a capture file here, not a terminal.
  EXPECT_EQ(e.err, "") << "no progress bar or summary when stderr is not a terminal";
  const std::vector<std::string> log = host_test::lines(host_test::readFile(out));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0],
            "init media=PHOTO format=COLOR res=120 speed=OFF bin=AUTO type=PLAIN level=STD left=15 top=15 "
            "paper=480x720 area=450x638 time=2000-01-01 12:00:00 wday=6");
  // The 638 rows of area=450x638 arrive as six blocks of 100 and one of 38, since 6 × 100 + 38 =
  // 638. The stride 1353 is (450 + 1) × 3, three bytes a pixel with one spare pixel.
  EXPECT_EQ(countPrefix(log, "out width=450 stride=1353 lines=100 "), 6);
  EXPECT_EQ(countPrefix(log, "out width=450 stride=1353 lines=38 "), 1);
  EXPECT_EQ(log.back(), "end");
}

TEST(HostProgram, PrintsEachImageOnAPageOfItsOwn) {
  TempDir dir;
  // A binary grey 2×2 PNM with its four pixel bytes. The colour file is an ASCII 1×1 image of one
  // red pixel.
  host_test::writeFile(dir.file("grey.pgm"), std::string("P5 2 2 255\n") + std::string("\x00\x40\x80\xff", 4));
  host_test::writeFile(dir.file("colour.ppm"), "P3 1 1 255 255 0 0\n");
  const std::string out = dir.file("images.prn");
  const Exit e = runHost({"-p", FAKE_PLUGIN, "-o", out, "-f", "MONO", "-r", "120", "-m", "A6", dir.file("grey.pgm"),
                          dir.file("colour.ppm")},
                         dir);
  EXPECT_EQ(e.status, 0) << e.err;
  const std::vector<std::string> log = host_test::lines(host_test::readFile(out));
  EXPECT_EQ(countPrefix(log, "page_init "), 2);
  EXPECT_EQ(countPrefix(log, "page_end abort=0"), 2);
  EXPECT_GT(countPrefix(log, "out width=466 stride=467 "), 0) << "one byte a pixel and one spare pixel";
}

TEST(HostProgram, ABadImageStopsTheJobBeforeAnyOutput) {
  TempDir dir;
  host_test::writeFile(dir.file("good.pgm"), std::string("P5 1 1 255\n") + '\x10');
  // The header promises 4 × 4 = 16 bytes, but only one follows.
  host_test::writeFile(dir.file("bad.pgm"), "P5 4 4 255\n\x01");
  const std::string out = dir.file("never.prn");
  // The good image comes first, so the failure shows that all images are read before any output is
  // created.
  const Exit e = runHost({"-p", FAKE_PLUGIN, "-o", out, dir.file("good.pgm"), dir.file("bad.pgm")}, dir);
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.err, "prt-host: " + dir.file("bad.pgm") + ": truncated PNM data\n");
  EXPECT_FALSE(exists(out));
}

TEST(HostProgram, FailuresExitNonZeroWithAClearMessage) {
  TempDir dir;
  const std::string out = dir.file("out.prn");
  // The expected message carries code 4 from the option value and names the page and page count.
  // Because no earlier file exists, abandon reports that none was written.
  Exit e = runHost({"-p", FAKE_PLUGIN, "-o", out, "-r", "120", "--level", "page_init=4"}, dir);
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.err, "prt-host: libprt_page_init failed on page 1 of 1 with code 4: failure inside the plug-in\n"
                   "prt-host: no " + out + " was written\n");
  EXPECT_FALSE(exists(out));

  // A plug-in path that does not exist fails at load, before any output.
  e = runHost({"-p", dir.file("none.so"), "-o", out}, dir);
  EXPECT_EQ(e.status, 1);
  EXPECT_NE(e.err.find("prt-host: cannot load plug-in " + dir.file("none.so")), std::string::npos) << e.err;

  // A missing parent directory fails at create time, with exit 1 and no abandon line.
  e = runHost({"-p", FAKE_PLUGIN, "-o", dir.file("no/such/dir/out.prn")}, dir);
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.err, "prt-host: cannot create " + dir.file("no/such/dir/out.prn") + ": No such file or directory\n");
}

// Each mistake of a user's first hour: its message, its exit status, and an earlier output file left as
// it was with nothing beside it.
TEST(HostProgram, EachMistakeSaysWhatToDoAndLeavesTheEarlierFileAsItWas) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> says;  // parts of the message, in order
    // Non-zero runs the program under that RLIMIT_FSIZE, so writes past it fail as a full disk
    // does.
    rlim_t fileSizeLimit;
  } cases[] = {
      {"a combination no print mode has",
       {"-p", kPluginA, "-r", "720", "-t", "GPAPER", "-l", "PHOTO"},
       1,
       {"libprt_init failed with code 2",
        "no print mode matches format COLOR, resolution 720, media type GPAPER, level PHOTO, high speed OFF; the "
        "nearest combinations that print:\n",
        "  -f COLOR -r 720 -t PLAIN -l PHOTO --high-speed OFF\n", "  -f COLOR -r 720 -t GPAPER -l STD --high-speed OFF\n",
        "  -f COLOR -r 720 -t GPAPER -l FINE --high-speed OFF\n", "--list-modes"},
       0},
      {"a resolution that needs high speed",
       {"-p", kPluginA, "-r", "120"},
       1,
       {"the nearest with resolution 120:\n  -f COLOR -r 120 -t PLAIN -l DRAFT --high-speed ON\n"},
       0},
      {"a weave request the combination does not take",
       {"-p", kPluginI, "-r", "180", "-l", "DRAFT", "--high-speed", "ON", "--weave", "ON"},
       1,
       {"the print mode of format COLOR, resolution 180, media type PLAIN, level DRAFT, high speed ON takes no weave "
        "request 'ON'; it prints with --weave OFF"},
       0},
      {"a level no mode takes",
       {"-p", kPluginA, "-l", "SPHOTO"},
       1,
       {"no print mode of the plug-in takes level SPHOTO; levels that print: DRAFT, STD, FINE, PHOTO\n"},
       0},
      {"a media type in lower case",
       {"-p", kPluginA, "-t", "gpaper"},
       1,
       {"media type 'gpaper' is in none of the plug-in's lists (keywords are case-sensitive; did you mean GPAPER?)"},
       0},
      {"a media type of no list",
       {"-p", kPluginH, "-t", "glossy"},
       1,
       {"media type 'glossy' is in none of the plug-in's lists (keywords are case-sensitive); media types that "
        "print: PLAIN, FINE, SFINE, OHP, GFILM, GPAPER, RZMATT"},
       0},
      {"a colour mode of no list", {"-p", kPluginA, "-c", "VIVID"}, 2, {"colour mode 'VIVID' is not one of PHOTO"}, 0},
      {"a colour mode in lower case", {"-p", kPluginA, "-c", "photo"}, 2, {"did you mean PHOTO?"}, 0},
      {"an empty colour mode", {"-p", kPluginA, "--colour-mode="}, 2, {"colour mode '' is not one of"}, 0},
      {"a failure inside the plug-in",
       {"-p", FAKE_PLUGIN, "-l", "out#2=4"},
       1,
       {"libprt_out failed on page 1 of 1, band 2", "failure inside the plug-in"},
       0},
      {"a disk that fills up", {"-p", kPluginA, "-m", "A6"}, 1, {"cannot write to OUT: File too large (after 65536 bytes)"},
       65536},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string out = dir.file("out.prn");
    // An earlier file in every case, so each case can show that it is left as it was.
    host_test::writeFile(out, "earlier");
    std::vector<std::string> args = c.args;
    // -o comes after the case's own arguments.
    args.insert(args.end(), {"-o", out});
    // A fresh Start each time keeps a limit from one case out of the next.
    Start start;
    start.fileSizeLimit = c.fileSizeLimit;
    const Exit e = runHost(args, dir, start);
    EXPECT_EQ(e.status, c.status) << c.what << "\n" << e.err;
    // Each part is searched for from the end of the previous match, so the parts must appear in
    // the listed order. A missing part leaves at where it was, so the later parts are still
    // checked.
    size_t at = 0;
    for (std::string part : c.says) {
      const size_t name = part.find("OUT");
      // OUT in a part stands for this case's output path, as in the disk case's "cannot write to
      // OUT".
      if (name != std::string::npos) part.replace(name, 3, out);
      const size_t found = e.err.find(part, at);
      EXPECT_NE(found, std::string::npos) << c.what << "\n  message: " << e.err << "\n  lacks: " << part;
      if (found != std::string::npos) at = found + part.size();
    }
    // Only job failures (status 1) print the abandon line. Usage errors (status 2) are checked
    // just for leaving the file untouched.
    if (c.status == 1) {
      EXPECT_NE(e.err.find("prt-host: the earlier " + out + " is left as it was\n"), std::string::npos) << e.err;
    }
    EXPECT_EQ(host_test::readFile(out), "earlier") << c.what;
    // No temporary ".part-" file may stay behind after any failure.
    EXPECT_EQ(partFiles(dir), 0) << c.what;
  }
}

TEST(HostProgram, ADeviceThatIsFullGetsTheSystemsReason) {
  // Systems without /dev/full skip this test rather than fail it.
  if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  const Exit e = runHost({"-p", kPluginA, "-m", "A6", "-o", "/dev/full"}, dir);
  EXPECT_EQ(e.status, 1);
  // A device is written directly, so the abandon line reports that nothing was written rather than
  // that an earlier file was kept.
  EXPECT_EQ(e.err, "prt-host: cannot write to /dev/full: No space left on device\n"
                   "prt-host: nothing was written to /dev/full\n");
}

TEST(HostProgram, MinusIsStandardOutput) {
  TempDir dir;
  // One job run twice, once to a file and once to standard output.
  const std::vector<std::string> job = {"-p", kPluginA, "--fixed-time", "-m", "A6", "-r", "120", "-l", "DRAFT",
                                        "--high-speed", "ON"};
  std::vector<std::string> toFile = job, toStdout = job;
  toFile.insert(toFile.end(), {"-o", dir.file("file.prn")});
  toStdout.insert(toStdout.end(), {"-o", "-"});
  Start inDir;
  inDir.inDir = true;
  Exit e = runHost(toFile, dir);
  ASSERT_EQ(e.status, 0) << e.err;
  // Running in dir means that a file literally named "-" would land in dir, which the last check
  // rules out.
  e = runHost(toStdout, dir, inDir);
  ASSERT_EQ(e.status, 0) << e.err;
  EXPECT_EQ(e.err, "");
  // The file from the first run, not overwritten by the second, must match the bytes sent to
  // standard output.
  EXPECT_EQ(e.out, host_test::readFile(dir.file("file.prn")));
  EXPECT_FALSE(exists(dir.file("-")));

  // A stream that stops half-way says so.
  e = runHost({"-p", FAKE_PLUGIN, "-o", "-", "-l", "out#2=4"}, dir);
  EXPECT_EQ(e.status, 1);
  EXPECT_NE(e.err.find("prt-host: the output to standard output is incomplete\n"), std::string::npos) << e.err;
}

TEST(HostProgram, WarnsWhenAnImageIsMostlyCropped) {
  TempDir dir;
  host_test::writeFile(dir.file("small.pgm"), std::string("P5 4 4 255\n") + std::string(16, '\x80'));
  const std::string image = dir.file("small.pgm");
  // Four pixels at 1 pixel per inch: four inches, nearly all on a printable area of 3.9 x 5.1 inches.
  Exit e = runHost({"-p", FAKE_PLUGIN, "-o", dir.file("x.prn"), "-m", "A6", "-r", "120", "--dpi", "1", image}, dir);
  EXPECT_EQ(e.status, 0) << e.err;
  EXPECT_EQ(e.err, "");
  // At dpi 10 the image is 0.4 × 0.4 inches, wholly inside the area, so there is no warning.
  e = runHost({"-p", FAKE_PLUGIN, "-o", dir.file("x.prn"), "-m", "A6", "-r", "120", "--dpi", "10", dir.file("small.pgm")}, dir);
  EXPECT_EQ(e.err, "");
  host_test::writeFile(dir.file("big.pgm"), std::string("P5 16 16 255\n") + std::string(256, '\x80'));
  // 16 pixels at dpi 1 make 16 × 16 inches. The area shows about 3.9 × 5.1 / 256 ≈ 19.89 / 256 ≈
  // 7.8% of it, which triggers the warning while the exit status stays 0.
  e = runHost({"-p", FAKE_PLUGIN, "-o", dir.file("x.prn"), "-m", "A6", "-r", "120", "--dpi", "1", dir.file("big.pgm")}, dir);
  EXPECT_EQ(e.status, 0) << e.err;
  EXPECT_EQ(e.err, "prt-host: warning: " + dir.file("big.pgm") +
                       " at --dpi 1 is 16.0 x 16.0 inches; the printable area of 3.9 x 5.1 inches shows 7.8% of it "
                       "(a larger --dpi makes it smaller; without --dpi it is fitted to the page)\n");
}

TEST(HostProgram, ListsTheModesThePlugInPrints) {
  TempDir dir;
  // --list-modes prints to standard output and exits 0 without -o.
  const Exit e = runHost({"-p", kPluginH, "--list-modes", "-m", "A6"}, dir);
  EXPECT_EQ(e.status, 0) << e.err;
  const std::vector<std::string> lines = host_test::lines(e.out);
  ASSERT_GT(lines.size(), 2u);
  EXPECT_NE(lines[0].find("combinations print on media size A6 from bin AUTO (keywords are case-sensitive)"),
            std::string::npos)
      << lines[0];
  // Columns are padded to fixed widths, so whole rows can be compared as strings.
  EXPECT_EQ(lines[1], "format  resolution  media type  level   high speed  halftones");
  EXPECT_EQ(countPrefix(lines, "COLOR   720         GPAPER      PHOTO   OFF         ED"), 1) << e.out;
  // "PLUGIN: N combinations ...", N the number of lines below the heading.
  EXPECT_EQ(lines[0].compare(0, kPluginH.size() + 2, kPluginH + ": "), 0);
  const std::string count = lines[0].substr(kPluginH.size() + 2);
  // The first word after "PLUGIN: " must equal the number of lines after the title and column
  // heading.
  EXPECT_EQ(count.substr(0, count.find(' ')), std::to_string(lines.size() - 2));
}

TEST(HostProgram, LoadsPluginAAndReportsItsCodes) {
  TempDir dir;
  const std::string out = dir.file("a.prn");
  // Loading resolves plugin_a's import of GetLocalTime against the program; a refused keyword then
  // comes back from libprt_init as code 2.
  Exit e = runHost({"-p", kPluginA, "-o", out, "--level", "SFINE"}, dir);
  // A refused keyword is a job failure (1), not a usage error (2).
  EXPECT_EQ(e.status, 1);
  EXPECT_NE(e.err.find("prt-host: libprt_init failed with code 2: "), std::string::npos) << e.err;
  EXPECT_NE(e.err.find("no print mode of the plug-in takes level SFINE"), std::string::npos) << e.err;

  // The sample chart prints.
  e = runHost({"-p", kPluginA, "-o", out, "--fixed-time", "-r", "120", "-m", "A6", "-l", "DRAFT", "--high-speed", "ON"},
              dir);
  // A crash would show as signalled, with status −1.
  EXPECT_FALSE(e.signalled);
  EXPECT_EQ(e.status, 0) << e.err;
  FILE* f = std::fopen(out.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 0, SEEK_END);
  // ftell at the end gives the file's size, which must exceed 1000 bytes.
  EXPECT_GT(std::ftell(f), 1000);
  std::fclose(f);
}

TEST(HostProgram, DrawsAProgressBarOnATerminal) {
  TempDir dir;
  std::vector<std::string> args = {"-p", FAKE_PLUGIN, "-o", dir.file("tty.prn"), "-r", "120", "-m", "A6", "-b", "16"};
  std::vector<char*> argv = argvOf(args);
  int master = -1;
  // forkpty gives the child a pseudo-terminal as its standard streams, so the program sees a
  // terminal and draws its progress bar. The parent reads everything the program shows through
  // master.
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::string screen;
  char buf[4096];
  // The loop reads until the terminal closes. EINTR is retried; zero or any other error ends it.
  for (;;) {
    const ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) {
      screen.append(buf, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the program has gone
    }
  }
  // master is closed before waitpid, so the child cannot block on a terminal nobody reads.
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
  // A carriage return followed by "[" is the bar being redrawn on the same line.
  EXPECT_NE(screen.find("\r["), std::string::npos) << screen;
  EXPECT_NE(screen.find("100.0%  page 1/1"), std::string::npos) << screen;
  EXPECT_NE(screen.find("prt-host: 1 page, "), std::string::npos) << screen;
}
