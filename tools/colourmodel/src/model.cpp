// Yule-Nielsen modified Neugebauer mixing and the colour conversions of the reference printer model.
#include "colourmodel/model.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "dots.h"
#include "primaries.h"

namespace colourmodel {

struct Model::Transform {
  cmsHTRANSFORM handle = nullptr;
  ~Transform() {
    if (handle) cmsDeleteTransform(handle);
  }
};

Model::Model(Media media)
    : media_(media),
      // n fitted to each data set (each ink's tone values mapped to the covered area that matches its
      // ramp best): mean CIEDE2000 about 1.3 over the coated set's patches, 1.5 over the uncoated set's.
      n_(media == Media::Coated ? 1.75 : 3.0),
      primaries_((media == Media::Coated ? kCoatedPrimaries : kUncoatedPrimaries).solids),
      srgb_(new Transform) {
  for (int p = 0; p < kPrimaryCount; ++p) {
    const Xyz& c = primaries_[std::size_t(p)];
    yn_[std::size_t(p)] = {std::pow(c.x, 1 / n_), std::pow(c.y, 1 / n_), std::pow(c.z, 1 / n_)};
  }
  // Colours arrive relative to the media white, scaled to D50: the XYZ profile's white.
  cmsHPROFILE xyz = cmsCreateXYZProfile();
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  if (xyz && srgb)
    srgb_->handle = cmsCreateTransform(xyz, TYPE_XYZ_DBL, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
  if (xyz) cmsCloseProfile(xyz);
  if (srgb) cmsCloseProfile(srgb);
  if (!srgb_->handle) throw std::runtime_error("LittleCMS cannot make the XYZ to sRGB transform");
}

Model::~Model() = default;

Xyz Model::mix(const Areas& areas) const {
  double sum[3] = {};
  for (int p = 0; p < kPrimaryCount; ++p) {
    for (int c = 0; c < 3; ++c) sum[c] += areas[std::size_t(p)] * yn_[std::size_t(p)][std::size_t(c)];
  }
  // A sum a hair below zero from rounding has no real root.
  return {std::pow(std::max(sum[0], 0.0), n_), std::pow(std::max(sum[1], 0.0), n_),
          std::pow(std::max(sum[2], 0.0), n_)};
}

Lab Model::lab(const Xyz& xyz) const {
  const Xyz& paper = primaries_[0];
  const cmsCIEXYZ white = {paper.x / 100, paper.y / 100, paper.z / 100};
  const cmsCIEXYZ colour = {xyz.x / 100, xyz.y / 100, xyz.z / 100};
  cmsCIELab out;
  cmsXYZ2Lab(&white, &out, &colour);
  return {out.L, out.a, out.b};
}

void Model::srgb(const Xyz* xyz, std::size_t count, std::uint8_t* rgb) const {
  const cmsCIEXYZ* d50 = cmsD50_XYZ();
  const Xyz& paper = primaries_[0];
  const double sx = d50->X / paper.x, sy = d50->Y / paper.y, sz = d50->Z / paper.z;
  // A run of one colour (bare paper, a flat fill) is converted once.
  constexpr std::size_t kChunk = 1024;
  cmsCIEXYZ colours[kChunk];
  std::size_t runs[kChunk];
  std::uint8_t out[3 * kChunk];
  for (std::size_t i = 0; i < count;) {
    std::size_t n = 0;
    for (; i < count && n < kChunk; ++n) {
      const Xyz& c = xyz[i];
      std::size_t run = 1;
      while (i + run < count && xyz[i + run].x == c.x && xyz[i + run].y == c.y && xyz[i + run].z == c.z) ++run;
      colours[n] = {c.x * sx, c.y * sy, c.z * sz};
      runs[n] = run;
      i += run;
    }
    cmsDoTransform(srgb_->handle, colours, out, cmsUInt32Number(n));
    for (std::size_t k = 0; k < n; ++k) {
      for (std::size_t r = 0; r < runs[k]; ++r, rgb += 3) std::copy(out + 3 * k, out + 3 * k + 3, rgb);
    }
  }
}

std::shared_ptr<const DotPainter> Model::painter(unsigned hRes, unsigned vRes) const {
  if (!painter_ || !painter_->paints(media_, hRes, vRes))
    painter_ = std::make_shared<const DotPainter>(media_, hRes, vRes);
  return painter_;
}

Xyz Model::patch(const DotPage& patch) const { return mix(painter(patch.hRes, patch.vRes)->patchAreas(patch)); }

void Model::proofRows(const DotPage& page, int pixelSize,
                      const std::function<void(long, const Xyz*, long)>& row) const {
  std::vector<Xyz> colours;
  painter(page.hRes, page.vRes)->paint(page, false, pixelSize, [&](long y, long, const std::vector<SpotCounts>& counts) {
    colours.clear();
    for (const SpotCounts& c : counts) colours.push_back(c[1] | c[2] | c[4] | c[8] ? mix(areasOf(c)) : primaries_[0]);
    row(y, colours.data(), long(colours.size()));
  });
}

Proof Model::proof(const DotPage& page, int pixelSize) const {
  Proof out;
  proofRows(page, pixelSize, [&](long y, const Xyz* colours, long width) {
    out.width = width;
    out.xyz.insert(out.xyz.end(), colours, colours + width);
    out.height = y + 1;
  });
  return out;
}

}  // namespace colourmodel
