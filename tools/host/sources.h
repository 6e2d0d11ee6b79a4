// The two kinds of job the host prints: image files, one a page, or the sample chart.
#pragma once
#include <string>
#include <vector>

#include "driver.h"
#include "options.h"

namespace host {

class ChartPages : public PageProvider {
 public:
  int pageCount() const override { return 1; }
  std::unique_ptr<LineSource> openPage(int index, const PageFormat& format, std::string& error) override;
};

class ImagePages : public PageProvider {
 public:
  ImagePages(std::vector<std::string> paths, int resolution, int dpi, ScaleFilter filter)
      : paths_(std::move(paths)), resolution_(resolution), dpi_(dpi), filter_(filter) {}
  int pageCount() const override { return static_cast<int>(paths_.size()); }
  // Reads the image only now, so that a job holds one image at a time.
  std::unique_ptr<LineSource> openPage(int index, const PageFormat& format, std::string& error) override;

 private:
  std::vector<std::string> paths_;
  int resolution_;
  int dpi_;
  ScaleFilter filter_;
};

}  // namespace host
