// Small helpers shared by the host tests.
#pragma once
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace host_test {

// A fresh directory, removed with its files when the test ends.
class TempDir {
 public:
  // mkdtemp replaces the Xs in place, so name must be a writable array. On failure path_ stays
  // empty.
  TempDir() {
    char name[] = "/tmp/prt-host-test-XXXXXX";
    const char* made = mkdtemp(name);
    path_ = made ? made : "";
  }
  // Only the names listed in the directory are unlinked. rmdir removes the directory only once it
  // is empty.
  ~TempDir() {
    for (const std::string& n : names()) unlink((path_ + "/" + n).c_str());
    rmdir(path_.c_str());
  }
  // file("") yields the directory path with a trailing slash.
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // The names of the files in the directory.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    // A directory that cannot be opened yields an empty list.
    if (DIR* d = opendir(path_.c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        // readdir also returns "." and "..", which are not files of the directory.
        if (n != "." && n != "..") out.push_back(n);
      }
      closedir(d);
    }
    return out;
  }

 private:
  std::string path_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  // A file that cannot be opened is skipped silently; later checks on its contents will show it.
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

inline std::string readFile(const std::string& path) {
  std::string text;
  FILE* f = std::fopen(path.c_str(), "rb");
  // A missing file reads as "", the same as an empty one.
  if (!f) return text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

// Splits on '\n' and drops the newline. A final newline adds no empty last line, but empty lines
// between newlines are kept: "a\n\nb\n" gives "a", "", "b".
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    // The next line starts just past the newline. At the end of the text this passes size and ends
    // the loop.
    start = end + 1;
  }
  return out;
}

}  // namespace host_test
