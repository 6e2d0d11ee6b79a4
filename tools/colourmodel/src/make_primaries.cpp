// make_primaries COATED.cgats UNCOATED.cgats OUTPUT.cpp: writes the paper white and the 16 solid
// overprints of each characterisation data set as the model's constant primaries (primaries.h). Run at
// build time, so that the model is fixed in the built tools and needs no data file when they run.
#include <array>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "colourmodel/dataset.h"
#include "primaries.h"

namespace {

using colourmodel::DataSet;
using colourmodel::Xyz;

// The mean of every patch whose tone values are all 0 or 100, by the set of inks at 100.
std::array<Xyz, 16> Solids(const DataSet& set, const std::string& path) {
  std::array<Xyz, 16> sum{};
  int count[16] = {};
  for (const auto& p : set.patches) {
    unsigned inks = 0;
    bool solid = true;
    for (int i = 0; i < 4; ++i) {
      if (p.cmyk[i] == 100) inks |= 1u << i;
      else if (p.cmyk[i] != 0) solid = false;
    }
    if (!solid) continue;
    sum[inks].x += p.xyz.x;
    sum[inks].y += p.xyz.y;
    sum[inks].z += p.xyz.z;
    ++count[inks];
  }
  for (unsigned inks = 0; inks < 16; ++inks) {
    if (count[inks] == 0) throw std::runtime_error(path + ": no patch of solid overprint " + std::to_string(inks));
    sum[inks] = {sum[inks].x / count[inks], sum[inks].y / count[inks], sum[inks].z / count[inks]};
  }
  return sum;
}

void Write(std::FILE* out, const char* name, const DataSet& set, const std::string& path) {
  const std::array<Xyz, 16> solids = Solids(set, path);
  std::fprintf(out, "// %s, read from %s.\nconst Primaries %s = {\"%s\", {{\n", set.descriptor.c_str(), path.c_str(),
               name, set.descriptor.c_str());
  for (const Xyz& p : solids) std::fprintf(out, "    {%.15g, %.15g, %.15g},\n", p.x, p.y, p.z);
  std::fprintf(out, "}}};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_primaries COATED.cgats UNCOATED.cgats OUTPUT.cpp\n");
    return 2;
  }
  try {
    const DataSet coated = colourmodel::readDataSet(argv[1]);
    const DataSet uncoated = colourmodel::readDataSet(argv[2]);
    std::FILE* out = std::fopen(argv[3], "w");
    if (!out) {
      std::perror(argv[3]);
      return 1;
    }
    std::fprintf(out,
                 "// Neugebauer primaries of the reference printer model, written by make_primaries. Do not edit.\n"
                 "#include \"primaries.h\"\n\nnamespace colourmodel {\n\n");
    Write(out, "kCoatedPrimaries", coated, argv[1]);
    Write(out, "kUncoatedPrimaries", uncoated, argv[2]);
    std::fprintf(out, "}  // namespace colourmodel\n");
    if (std::fclose(out) != 0) {
      std::perror(argv[3]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_primaries: %s\n", e.what());
    return 1;
  }
  return 0;
}
