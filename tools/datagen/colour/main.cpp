// colour_table_gen MODEL TABLES.cpp TABLES.h AIMS.txt [INDEX.h]: writes the colour tables of MODEL as
// constant byte arrays (MODEL::colour_table_<id>) into TABLES.cpp, their declarations and resource-directory
// entries (MODEL::colour_table_entries) into TABLES.h, where each table made by inversion aims its colours
// into AIMS.txt (a line a table, see aim.h; the chart test scores prints against them), and, when INDEX.h
// is given, the model's LUT index text as
// MODEL::lut_index_text. A model that ships calibration resources gets them among its colour tables: the
// second index text, the ink-curve sets, the channel maps and the reference values.
#include <algorithm>
#include <cstdio>
#include <string>

#include "colour_model.h"
#include "inverted_tables.h"
#include "source_file.h"

namespace {

constexpr const char* kTool = "colour_table_gen";

// The text as a C string literal, one text line per source line.
bool WriteIndexHeader(const char* path, const colourgen::ModelTables& model, const std::string& text) {
  datagen::SourceFile out(path);
  out.Begin("LUT index text (resource 0) of " + std::string(model.model), kTool, {}, model.name_space, true);
  out.Print("\ninline constexpr char lut_index_text[] =");
  std::string line;
  for (char c : text) {
    switch (c) {
      case '\t': line += "\\t"; break;
      case '\r': line += "\\r"; break;
      case '\n': line += "\\n"; break;
      case '"': line += "\\\""; break;
      case '\\': line += "\\\\"; break;
      default: line += c;
    }
    if (c == '\n') {
      out.Print("\n    \"%s\"", line.c_str());
      line.clear();
    }
  }
  if (!line.empty()) out.Print("\n    \"%s\"", line.c_str());
  out.Print(";\n");
  out.End(model.name_space);
  return out.Close();
}

}  // namespace

int main(int argc, char** argv) {
  const colourgen::ModelTables* model = datagen::DescriptionOf(argc, argv, 4, 1, "TABLES.cpp TABLES.h AIMS.txt [INDEX.h]",
                                                                 colourgen::FindModel, "colour tables");
  if (!model) return 2;
  if (argc == 6) {
    const std::string text = colourgen::BuildIndexText(*model);
    if (text.empty()) {
      std::fprintf(stderr, "%s: model %s has no index text, or a row names a table it lacks\n", argv[0], argv[1]);
      return 1;
    }
    if (!WriteIndexHeader(argv[5], *model, text)) return 1;
  }
  std::vector<datagen::ByteResource> tables;
  std::string aims;
  try {
    colourgen::InvertedTables inverted(model->model);
    for (const colourgen::TableSpec& table : model->tables) {
      const std::vector<int>& ids = model->inverted;
      const bool invert = std::find(ids.begin(), ids.end(), table.id) != ids.end();
      const std::vector<uint8_t> axis = invert ? inverted.greyAxis(table) : std::vector<uint8_t>{};
      tables.push_back({table.id, "colour_table_" + std::to_string(table.id),
                        colourgen::BuildColourTable(table, invert ? inverted.nodes(table) : nullptr,
                                                    colourgen::BlackCornerAlone(*model, table), model->pageGamma,
                                                    axis.empty() ? nullptr : &axis)});
      if (invert) aims += colourgen::AimLine(table.id, inverted.aim(table)) + "\n";
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  datagen::SourceFile aimsFile(argv[4]);
  aimsFile.Print("%s", aims.c_str());
  if (!aimsFile.Close()) return 1;
  if (model->calibration) {
    const std::vector<colourgen::CalibrationResource> calibration = colourgen::BuildCalibration(*model);
    if (calibration.empty()) {
      std::fprintf(stderr, "%s: model %s has no calibration index text\n", argv[0], argv[1]);
      return 1;
    }
    for (const colourgen::CalibrationResource& r : calibration)
      tables.push_back({r.id, "calibration_" + std::to_string(r.id), r.bytes});
  }
  return datagen::WriteByteResources(argv[2], argv[3], "Colour tables of " + std::string(model->model), kTool,
                                     model->name_space, "colour_table_entries", tables)
             ? 0
             : 1;
}
