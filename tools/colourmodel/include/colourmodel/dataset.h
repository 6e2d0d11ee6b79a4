// Printing characterisation data sets: CMYK tone values and the colour measured for each patch.
#ifndef COLOURMODEL_DATASET_H
#define COLOURMODEL_DATASET_H

#include <string>
#include <vector>

namespace colourmodel {

// CIE XYZ, D50 and the 2 degree observer, scaled so that the perfect white diffuser has Y = 100.
struct Xyz {
  double x = 0, y = 0, z = 0;
};

struct Patch {
  double cmyk[4] = {};  // tone values in percent: cyan, magenta, yellow, black
  Xyz xyz;
};

struct DataSet {
  std::string descriptor;  // the file's DESCRIPTOR, e.g. FOGRA39L
  std::vector<Patch> patches;
};

// Reads a CGATS file with fields CMYK_C, CMYK_M, CMYK_Y, CMYK_K, XYZ_X, XYZ_Y and XYZ_Z through
// LittleCMS's IT8 reader. Throws std::runtime_error naming the file and what is wrong with it.
DataSet readDataSet(const std::string& path);

}  // namespace colourmodel

#endif
