// What the generators write into the build tree: C++ sources and headers of constant model data. Each
// generated table is defined in a source and declared, with its size, in a header written from the same
// description, so a model never declares generated data by hand.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace datagen {

// The description a generator is run for, named by argv[1] and found by `find`; after it come `files`
// (`usage` names them), of which the last `optional` may be left out. Null, with the reason printed, when
// the arguments name no description of `what`.
template <typename Description>
const Description* DescriptionOf(int argc, char** argv, int files, int optional, const char* usage,
                                 const Description* (*find)(const char*), const char* what) {
  if (argc < 2 + files - optional || argc > 2 + files) {
    std::fprintf(stderr, "usage: %s MODEL %s\n", argv[0], usage);
    return nullptr;
  }
  const Description* description = find(argv[1]);
  if (!description) std::fprintf(stderr, "%s: no %s for model %s\n", argv[0], what, argv[1]);
  return description;
}

// A file being written. Failures to open or write it are printed on stderr and reported by Close.
class SourceFile {
 public:
  explicit SourceFile(const char* path);
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The opening of a generated header or source: what it holds, its includes, its namespace.
  void Begin(const std::string& what, const char* tool, const std::vector<std::string>& includes, const char* ns,
             bool header);
  void End(const char* ns);
  bool Close();

 private:
  std::string path_;
  std::FILE* file_;
};

// The file name of a path: how a generated source includes the header generated beside it.
std::string BaseName(const char* path);

// A generated table of bytes reached by resource id.
struct ByteResource {
  int id;
  std::string name;
  std::vector<uint8_t> bytes;
};

// Writes the resources of a model: their definitions to `source`, and to `header` their declarations and
// `entries`, their resource-directory entries in id order. `what` names them in the files' first lines.
bool WriteByteResources(const char* source, const char* header, const std::string& what, const char* tool,
                        const char* ns, const char* entries, std::vector<ByteResource> resources);

}  // namespace datagen
