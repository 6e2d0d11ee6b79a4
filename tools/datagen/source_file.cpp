#include "source_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace datagen {

SourceFile::SourceFile(const char* path) : path_(path), file_(std::fopen(path, "w")) {
  if (!file_) std::fprintf(stderr, "%s: %s\n", path, std::strerror(errno));
}

SourceFile::~SourceFile() {
  if (file_) std::fclose(file_);
}

void SourceFile::Print(const char* format, ...) {
  if (!file_) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(file_, format, args);
  va_end(args);
}

void SourceFile::Begin(const std::string& what, const char* tool, const std::vector<std::string>& includes,
                       const char* ns, bool header) {
  Print("// %s, written by %s. Do not edit.\n", what.c_str(), tool);
  if (header) Print("#pragma once\n");
  for (const std::string& name : includes) Print("#include %s\n", name.c_str());
  Print("\nnamespace %s {\n", ns);
}

void SourceFile::End(const char* ns) { Print("\n}  // namespace %s\n", ns); }

bool SourceFile::Close() {
  if (!file_) return false;
  const bool failed = std::ferror(file_) != 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (failed || !closed) std::fprintf(stderr, "%s: cannot write the file\n", path_.c_str());
  return !failed && closed;
}

std::string BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

bool WriteByteResources(const char* source, const char* header, const std::string& what, const char* tool,
                        const char* ns, const char* entries, std::vector<ByteResource> resources) {
  std::sort(resources.begin(), resources.end(),
            [](const ByteResource& a, const ByteResource& b) { return a.id < b.id; });
  SourceFile h(header);
  h.Begin(what, tool, {"\"profile.h\""}, ns, true);
  for (const ByteResource& r : resources)
    h.Print("extern const unsigned char %s[%zu];\n", r.name.c_str(), r.bytes.size());
  h.Print("\n// Their entries of the resource directory.\ninline constexpr RESOURCE_ENTRY %s[] = {\n", entries);
  for (const ByteResource& r : resources) h.Print("    {%d, %s, sizeof %s},\n", r.id, r.name.c_str(), r.name.c_str());
  h.Print("};\n");
  h.End(ns);

  SourceFile s(source);
  s.Begin(what, tool, {"\"" + BaseName(header) + "\""}, ns, false);
  for (const ByteResource& r : resources) {
    s.Print("\nconst unsigned char %s[%zu] = {", r.name.c_str(), r.bytes.size());
    for (size_t i = 0; i < r.bytes.size(); ++i) s.Print("%s0x%02x,", i % 16 == 0 ? "\n    " : " ", r.bytes[i]);
    s.Print("\n};\n");
  }
  s.End(ns);
  const bool headerWritten = h.Close();
  return s.Close() && headerWritten;
}

}  // namespace datagen
