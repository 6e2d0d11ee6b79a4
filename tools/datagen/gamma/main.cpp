// gamma_table_gen MODEL TABLES.cpp TABLES.h: writes the gamma-difference tables of the models that take
// them from constant data (MODEL::gamma_difference_<gamma>, 256 int16: for each level the colour module's
// integer power at that gamma less the power at its default gamma) and, into TABLES.h, their declarations and the
// model's list of them (MODEL::gamma_difference_tables). The values are the colour module's own, so a page
// matches with them exactly as it matches computing them.
#include <cstdio>
#include <cstring>
#include <string>

#include "colour.h"
#include "source_file.h"

namespace {

constexpr const char* kTool = "gamma_table_gen";
constexpr int kGammas[] = {180, 220};

const char* const kModels[] = {"plugin_c", "plugin_e", "plugin_f"};

const char* const* FindModel(const char* model) {
  for (const char* const& m : kModels)
    if (std::strcmp(m, model) == 0) return &m;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const char* const* model =
      datagen::DescriptionOf(argc, argv, 2, 0, "TABLES.cpp TABLES.h", FindModel, "gamma-difference tables");
  if (!model) return 2;
  const std::string what = std::string("Gamma-difference tables of ") + *model;
  datagen::SourceFile source(argv[2]);
  source.Begin(what, kTool, {"\"" + datagen::BaseName(argv[3]) + "\""}, *model, false);
  for (int gamma : kGammas) {
    source.Print("\nconst int16_t gamma_difference_%d[256] = {", gamma);
    for (int i = 0; i < 256; ++i)
      source.Print("%s%ld,", i % 16 == 0 ? "\n   " : "", IPower(i, gamma) - IPower(i, CM_DEFAULT_GAMMA));
    source.Print("\n};\n");
  }
  source.End(*model);

  datagen::SourceFile header(argv[3]);
  header.Begin(what, kTool, {"\"profile.h\""}, *model, true);
  header.Print("\n");
  for (int gamma : kGammas) header.Print("extern const int16_t gamma_difference_%d[256];\n", gamma);
  header.Print("\ninline constexpr GAMMA_DIFF_TABLE gamma_difference_tables[] = {\n");
  for (int gamma : kGammas) header.Print("    {%d, gamma_difference_%d},\n", gamma, gamma);
  header.Print("};\ninline constexpr int kGammaDiffTableCount = %d;\n",
               static_cast<int>(sizeof kGammas / sizeof kGammas[0]));
  header.End(*model);
  const bool sourceOk = source.Close();
  return header.Close() && sourceOk ? 0 : 1;
}
