// Characterisation data sets through LittleCMS's IT8 (CGATS) reader.
#include "colourmodel/dataset.h"

#include <lcms2.h>

#include <memory>
#include <stdexcept>

namespace colourmodel {
namespace {

// Deleter that lets the unique_ptr below free the IT8 handle on every exit, including each throw.
struct It8Free {
  void operator()(void* h) const { cmsIT8Free(h); }
};

}  // namespace

DataSet readDataSet(const std::string& path) {
  // A null context makes LittleCMS use its default context; a null result means the file could not
  // be parsed.
  const std::unique_ptr<void, It8Free> it8(cmsIT8LoadFromFile(nullptr, path.c_str()));
  if (!it8) throw std::runtime_error(path + ": not a readable CGATS file");
  static const char* const kFields[7] = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K", "XYZ_X", "XYZ_Y", "XYZ_Z"};
  int column[7];
  for (int f = 0; f < 7; ++f) {
    // The result is the field's column in the data format, or negative when the field is absent.
    column[f] = cmsIT8FindDataFormat(it8.get(), kFields[f]);
    if (column[f] < 0) throw std::runtime_error(path + ": no field " + kFields[f]);
  }
  const double sets = cmsIT8GetPropertyDbl(it8.get(), "NUMBER_OF_SETS");
  // The negated range test also throws on NaN and caps the patch vector at 100000 entries.
  if (!(sets >= 1 && sets <= 100000)) throw std::runtime_error(path + ": no patches");
  DataSet out;
  if (const char* d = cmsIT8GetProperty(it8.get(), "DESCRIPTOR")) out.descriptor = d;
  // A fractional count is truncated: 2.5 sets gives 2 patches.
  out.patches.resize(std::size_t(sets));
  for (int row = 0; row < int(sets); ++row) {
    Patch& p = out.patches[std::size_t(row)];
    // Every cell must be there: the reader gives 0 for a missing one, so look at the text first.
    for (int f = 0; f < 7; ++f) {
      if (!cmsIT8GetDataRowCol(it8.get(), row, column[f]))
        throw std::runtime_error(path + ": patch " + std::to_string(row + 1) + " lacks " + kFields[f]);
    }
    // Entries 0-3 of column follow kFields, so the CMYK fields come first and XYZ takes entries
    // 4-6.
    for (int f = 0; f < 4; ++f) p.cmyk[f] = cmsIT8GetDataRowColDbl(it8.get(), row, column[f]);
    p.xyz = {cmsIT8GetDataRowColDbl(it8.get(), row, column[4]), cmsIT8GetDataRowColDbl(it8.get(), row, column[5]),
             cmsIT8GetDataRowColDbl(it8.get(), row, column[6])};
  }
  return out;
}

}  // namespace colourmodel
