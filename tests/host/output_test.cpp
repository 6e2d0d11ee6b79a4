// The printer stream's file: it appears whole or not at all, and a failed write keeps its reason.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "output.h"
#include "test_util.h"

using host::Output;
using host_test::TempDir;

namespace {

// access with F_OK follows symbolic links, so a link whose target is gone counts as absent.
bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The names in a directory that a temporary output file would have.
int leftovers(const TempDir& dir, const std::string& name) {
  // Counts the names that start with name followed by ".part-"; other files, such as the target
  // itself, are not counted.
  int n = 0;
  // The six extra characters are ".part-". For "x.prn" the first 11 characters are compared
  // against "x.prn.part-". A shorter name is compared whole, so it never matches.
  for (const std::string& f : dir.names()) n += f.compare(0, name.size() + 6, name + ".part-") == 0;
  return n;
}

bool writeAll(Output& out, const std::string& bytes) {
  // Both the write and the flush must succeed. Flushing pushes the stdio buffer into the file, so
  // a failing write shows up here and the file's contents can be checked right after.
  return std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) == bytes.size() && std::fflush(out.stream()) == 0;
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

}  // namespace

TEST(HostOutput, AFileAppearsOnlyWhenTheJobFinishes) {
  // A umask of 022 gives a new file mode 0644, which the finished case with no earlier file
  // expects. The old mask is restored after the loop.
  const mode_t mask = umask(022);
  TempDir dir;
  struct Case {
    const char* name;
    const char* earlier;  // null: no earlier file
    bool finish;
    const char* fate;     // what abandon says, with X for the file's name
  } cases[] = {
      {"new-finished.prn", nullptr, true, ""},
      {"old-finished.prn", "earlier", true, ""},
      {"new-failed.prn", nullptr, false, "no X was written"},
      {"old-failed.prn", "earlier", false, "the earlier X is left as it was"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(c.name);
    if (c.earlier) {
      host_test::writeFile(path, c.earlier);
      // 0640 differs from the 0644 a new file gets, so the mode check after finish shows that the
      // earlier file's mode carries over.
      chmod(path.c_str(), 0640);
    }
    std::string error;
    std::unique_ptr<Output> out = Output::open(path, error);
    ASSERT_TRUE(out) << error;
    EXPECT_EQ(out->name(), path);
    ASSERT_TRUE(writeAll(*out, "stream bytes")) << c.name;
    // readFile gives "" for a file it cannot open, so a target that does not exist yet reads as
    // empty.
    EXPECT_EQ(host_test::readFile(path), c.earlier ? c.earlier : "") << "nothing shows while the job runs";
    EXPECT_EQ(leftovers(dir, c.name), 1) << "the stream goes to a file beside the target";
    if (c.finish) {
      ASSERT_TRUE(out->finish(error)) << error;
      EXPECT_EQ(host_test::readFile(path), "stream bytes") << c.name;
      // 12 is the length of "stream bytes".
      EXPECT_EQ(out->bytesWritten(), 12u);
      EXPECT_EQ(modeOf(path), c.earlier ? 0640u : 0644u) << c.name;
    } else {
      std::string fate = c.fate;
      // X becomes the target path, so "no X was written" turns into "no <dir>/new-failed.prn was
      // written".
      fate.replace(fate.find('X'), 1, path);
      EXPECT_EQ(out->abandon(), fate);
      EXPECT_EQ(exists(path), c.earlier != nullptr) << c.name;
      if (c.earlier) {
        EXPECT_EQ(host_test::readFile(path), c.earlier);
      }
    }
    // Destroying the Output must leave no temporary file after either finish or abandon.
    out.reset();
    EXPECT_EQ(leftovers(dir, c.name), 0) << c.name;
  }
  umask(mask);
}

TEST(HostOutput, AFailedWriteKeepsTheSystemsReasonAndTheEarlierFile) {
  TempDir dir;
  const std::string path = dir.file("full.prn");
  host_test::writeFile(path, "earlier");
  std::string error;
  std::unique_ptr<Output> out = Output::open(path, error);
  ASSERT_TRUE(out) << error;
  // A disk that fills up, as a file-size limit makes it: writes past the limit fail with EFBIG.
  rlimit saved{};
  // The old limit is saved so it can be restored right after the one write that needs the small
  // limit.
  getrlimit(RLIMIT_FSIZE, &saved);
  // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write fails with EFBIG instead.
  const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit drops to 4096, so the later setrlimit can raise it back to the saved
  // value.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = writeAll(*out, std::string(10000, 'x'));
  // The limit is restored before the checks, because readFile and the rest of the test must not
  // meet it.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, savedHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(out->writeError(), "File too large");
  // The first 4096 of the 10000 bytes reached the file before the limit stopped the write;
  // bytesWritten counts those.
  EXPECT_EQ(out->bytesWritten(), 4096u);
  // After a write error, finish fails and puts the system's reason into error with the target's
  // path.
  EXPECT_FALSE(out->finish(error));
  EXPECT_EQ(error, "cannot write to " + path + ": File too large");
  EXPECT_EQ(out->abandon(), "the earlier " + path + " is left as it was");
  EXPECT_EQ(host_test::readFile(path), "earlier");
  EXPECT_EQ(leftovers(dir, "full.prn"), 0);

  // A device takes the stream as it comes; /dev/full fails every write with ENOSPC.
  if (!exists("/dev/full")) return;
  // Assigning to out destroys the first Output. /dev/full exists, so there is no earlier file for
  // abandon to mention.
  out = Output::open("/dev/full", error);
  ASSERT_TRUE(out) << error;
  EXPECT_FALSE(writeAll(*out, "x"));
  EXPECT_EQ(out->writeError(), "No space left on device");
  EXPECT_EQ(out->abandon(), "nothing was written to /dev/full");
}

TEST(HostOutput, LinksDirectoriesAndMissingFolders) {
  TempDir dir;
  const std::string real = dir.file("real.prn"), link = dir.file("link.prn");
  host_test::writeFile(real, "earlier");
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  std::string error;
  std::unique_ptr<Output> out = Output::open(link, error);
  ASSERT_TRUE(out) << error;
  ASSERT_TRUE(writeAll(*out, "new"));
  ASSERT_TRUE(out->finish(error)) << error;
  // readlink does not add a terminating NUL; the zeroed array and the size minus one keep target
  // terminated.
  char target[4096] = {};
  // readlink returns a positive length only while link.prn is still a symbolic link; on a regular
  // file it fails.
  ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0) << "the link stays a link";
  EXPECT_EQ(host_test::readFile(real), "new");

  // dir.file("") is the directory path with a trailing slash, so the target is the directory
  // itself.
  EXPECT_FALSE(Output::open(dir.file(""), error));
  EXPECT_NE(error.find("it is a directory"), std::string::npos) << error;
  // Open fails when a parent directory is missing, and the message names the full target path.
  EXPECT_FALSE(Output::open(dir.file("no/such/dir/out.prn"), error));
  EXPECT_EQ(error, "cannot create " + dir.file("no/such/dir/out.prn") + ": No such file or directory");
}
