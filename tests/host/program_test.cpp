// prt-host run as a user runs it.
#include <cstdio>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "test_util.h"

using host_test::TempDir;

namespace {

struct Exit {
  bool signalled = false;
  int status = -1;
  std::string out, err;
};

std::vector<char*> argvOf(std::vector<std::string>& args) {
  args.insert(args.begin(), PRT_HOST);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  return argv;
}

Exit runHost(std::vector<std::string> args, const TempDir& dir) {
  const std::string outPath = dir.file("stdout.txt"), errPath = dir.file("stderr.txt");
  std::vector<char*> argv = argvOf(args);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Exit e;
  e.signalled = WIFSIGNALED(status);
  e.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  e.out = host_test::readFile(outPath);
  e.err = host_test::readFile(errPath);
  return e;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

int countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const std::string& l : lines) n += l.compare(0, prefix.size(), prefix) == 0;
  return n;
}

const std::string kPluginA = std::string(LIBPRT_PLUGIN_DIR) + "/plugin_a.so";

}  // namespace

TEST(HostProgram, HelpAndBadCommandLines) {
  TempDir dir;
  Exit e = runHost({"--help"}, dir);
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.out.compare(0, 15, "Usage: prt-host"), 0) << e.out;

  e = runHost({"-o", dir.file("x.prn")}, dir);
  EXPECT_EQ(e.status, 2);
  EXPECT_EQ(e.err, "prt-host: no plug-in given: use --plugin PATH\nTry 'prt-host --help'.\n");

  e = runHost({"-p", FAKE_PLUGIN, "--brightness", "60"}, dir);
  EXPECT_EQ(e.status, 2);
  EXPECT_NE(e.err.find("--brightness must be a whole number from -50 to 50"), std::string::npos) << e.err;
}

TEST(HostProgram, PrintsTheSampleChartWithGetLocalTimeExported) {
  TempDir dir;
  const std::string out = dir.file("chart.prn");
  const Exit e = runHost({"-p", FAKE_PLUGIN, "-o", out, "--fixed-time", "-m", "PHOTO", "-r", "120", "-b", "100"}, dir);
  EXPECT_EQ(e.status, 0) << e.err;
  EXPECT_EQ(e.err, "") << "no progress bar or summary when stderr is not a terminal";
  const std::vector<std::string> log = host_test::lines(host_test::readFile(out));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0],
            "init media=PHOTO format=COLOR res=120 speed=OFF bin=AUTO type=PLAIN level=STD left=15 top=15 "
            "paper=480x720 area=450x638 time=2000-01-01 12:00:00 wday=6");
  EXPECT_EQ(countPrefix(log, "out width=450 stride=1353 lines=100 "), 6);
  EXPECT_EQ(countPrefix(log, "out width=450 stride=1353 lines=38 "), 1);
  EXPECT_EQ(log.back(), "end");
}

TEST(HostProgram, PrintsEachImageOnAPageOfItsOwn) {
  TempDir dir;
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
  host_test::writeFile(dir.file("bad.pgm"), "P5 4 4 255\n\x01");
  const std::string out = dir.file("never.prn");
  const Exit e = runHost({"-p", FAKE_PLUGIN, "-o", out, dir.file("good.pgm"), dir.file("bad.pgm")}, dir);
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.err, "prt-host: " + dir.file("bad.pgm") + ": truncated PNM data\n");
  EXPECT_FALSE(exists(out));
}

TEST(HostProgram, FailuresExitNonZeroWithAClearMessage) {
  TempDir dir;
  const std::string out = dir.file("out.prn");
  Exit e = runHost({"-p", FAKE_PLUGIN, "-o", out, "-r", "120", "--level", "page_init=4"}, dir);
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.err, "prt-host: libprt_page_init failed on page 1 of 1 with code 4: failure inside the plug-in\n");
  EXPECT_EQ(host_test::lines(host_test::readFile(out)).back(), "end");

  e = runHost({"-p", dir.file("none.so"), "-o", out}, dir);
  EXPECT_EQ(e.status, 1);
  EXPECT_NE(e.err.find("prt-host: cannot load plug-in " + dir.file("none.so")), std::string::npos) << e.err;

  e = runHost({"-p", FAKE_PLUGIN, "-o", dir.file("no/such/dir/out.prn")}, dir);
  EXPECT_EQ(e.status, 1);
  EXPECT_NE(e.err.find("prt-host: cannot create " + dir.file("no/such/dir/out.prn")), std::string::npos) << e.err;
}

TEST(HostProgram, LoadsPluginAAndReportsItsCodes) {
  TempDir dir;
  const std::string out = dir.file("a.prn");
  // Loading resolves plugin_a's import of GetLocalTime against the program; a refused keyword then
  // comes back from libprt_init as code 2.
  Exit e = runHost({"-p", kPluginA, "-o", out, "--level", "SFINE"}, dir);
  EXPECT_EQ(e.status, 1);
  EXPECT_NE(e.err.find("prt-host: libprt_init failed with code 2: "), std::string::npos) << e.err;
  EXPECT_NE(e.err.find("level SFINE"), std::string::npos) << e.err;

  // The sample chart prints.
  e = runHost({"-p", kPluginA, "-o", out, "--fixed-time", "-r", "120", "-m", "A6", "-l", "DRAFT", "--high-speed", "ON"},
              dir);
  EXPECT_FALSE(e.signalled);
  EXPECT_EQ(e.status, 0) << e.err;
  FILE* f = std::fopen(out.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 0, SEEK_END);
  EXPECT_GT(std::ftell(f), 1000);
  std::fclose(f);
}

TEST(HostProgram, DrawsAProgressBarOnATerminal) {
  TempDir dir;
  std::vector<std::string> args = {"-p", FAKE_PLUGIN, "-o", dir.file("tty.prn"), "-r", "120", "-m", "A6", "-b", "16"};
  std::vector<char*> argv = argvOf(args);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::string screen;
  char buf[4096];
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
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
  EXPECT_NE(screen.find("\r["), std::string::npos) << screen;
  EXPECT_NE(screen.find("100.0%  page 1/1"), std::string::npos) << screen;
  EXPECT_NE(screen.find("prt-host: 1 page, "), std::string::npos) << screen;
}
