// halftone_table_gen MODEL TABLES.cpp TABLES.h: writes the threshold matrices and dot-size tables of MODEL
// as constant byte arrays (MODEL::threshold_matrix_<id>, MODEL::dot_size_table_<id>) into TABLES.cpp, and
// their declarations and resource-directory entries (MODEL::halftone_table_entries) into TABLES.h. Dot-size
// tables fitted to the printer model print their trial patches through the framework's halftone engine.
#include <cstdio>
#include <string>

#include "halftone_model.h"
#include "source_file.h"

int main(int argc, char** argv) {
  const htgen::ModelTables* model =
      datagen::DescriptionOf(argc, argv, 2, 0, "TABLES.cpp TABLES.h", htgen::FindModel, "halftone resources");
  if (!model) return 2;
  std::vector<datagen::ByteResource> tables;
  htgen::ShippedResources shipped(*model);
  for (const htgen::MatrixSpec& m : model->matrices)
    tables.push_back({m.id, "threshold_matrix_" + std::to_string(m.id), *shipped.matrix(m.id)});
  for (const htgen::DotTableSpec& d : model->dotTables)
    tables.push_back({d.id, "dot_size_table_" + std::to_string(d.id), shipped.dotSizeTable(d)});
  return datagen::WriteByteResources(argv[2], argv[3], "Halftone resources of " + std::string(model->model),
                                     "halftone_table_gen", model->name_space, "halftone_table_entries", tables)
             ? 0
             : 1;
}
