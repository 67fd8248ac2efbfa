// LittleCMS float transforms between sRGB and D50 Lab, with the host's sample encodings around them.
#include "host/lab_conversion.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vl::host {

namespace {

// Clamps before rounding, so any value outside 0..max lands on the nearest end: 8-bit -0.4 gives 0
// and 262.65 gives 255.
std::uint16_t Encode(double value, double max) {
  return static_cast<std::uint16_t>(std::lround(std::clamp(value, 0.0, max)));
}

}  // namespace

// The converter is a function-local static, so its transforms are made once, on the first call,
// and the language makes that first call thread-safe.
const LabConversion& LabConversion::Get() {
  static const LabConversion conversion;
  return conversion;
}

// The profiles are closed as soon as both transforms exist, because each transform is used on its
// own from then on.
LabConversion::LabConversion() {
  cmsHPROFILE rgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  toLab_ = cmsCreateTransform(rgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  toRgb_ = cmsCreateTransform(lab, TYPE_Lab_DBL, rgb, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  cmsCloseProfile(rgb);
  cmsCloseProfile(lab);
}

LabConversion::~LabConversion() {
  // The null checks cover a transform that cmsCreateTransform failed to make.
  if (toLab_ != nullptr) cmsDeleteTransform(toLab_);
  if (toRgb_ != nullptr) cmsDeleteTransform(toRgb_);
}

void LabConversion::RgbToLab(std::uint16_t* samples, std::size_t count, int depth) const {
  // At 16 bits, L 50 becomes 50 * 32768 / 100 = 16384 and a of -10 becomes -10 * 128 + 16384 =
  // 15104. At 8 bits, the same a becomes 118.
  const double max = depth == 16 ? 32768.0 : 255.0;
  const double abUnit = depth == 16 ? 128.0 : 1.0;
  const double abZero = depth == 16 ? 16384.0 : 128.0;
  // One buffer serves as both the input and the output of the transform, because both formats are
  // three doubles per pixel.
  std::vector<double> values(count * 3);
  for (std::size_t index = 0; index < count * 3; ++index) {
    values[index] = samples[index] / max;
  }
  cmsDoTransform(toLab_, values.data(), values.data(), static_cast<cmsUInt32Number>(count));
  for (std::size_t pixel = 0; pixel < count; ++pixel) {
    samples[pixel * 3] = Encode(values[pixel * 3] * max / 100.0, max);
    samples[pixel * 3 + 1] = Encode(values[pixel * 3 + 1] * abUnit + abZero, max);
    samples[pixel * 3 + 2] = Encode(values[pixel * 3 + 2] * abUnit + abZero, max);
  }
}

void LabConversion::LabToRgb(std::uint16_t* samples, std::size_t count, int depth) const {
  const double max = depth == 16 ? 32768.0 : 255.0;
  const double abUnit = depth == 16 ? 128.0 : 1.0;
  const double abZero = depth == 16 ? 16384.0 : 128.0;
  std::vector<double> values(count * 3);
  for (std::size_t pixel = 0; pixel < count; ++pixel) {
    // This undoes the encoding of RgbToLab. At 8 bits, L 255 reads as 100 and a or b of 128 reads
    // as 0.
    values[pixel * 3] = samples[pixel * 3] * 100.0 / max;
    values[pixel * 3 + 1] = (samples[pixel * 3 + 1] - abZero) / abUnit;
    values[pixel * 3 + 2] = (samples[pixel * 3 + 2] - abZero) / abUnit;
  }
  cmsDoTransform(toRgb_, values.data(), values.data(), static_cast<cmsUInt32Number>(count));
  for (std::size_t index = 0; index < count * 3; ++index) {
    // The transform gives RGB in 0..1. An out-of-gamut 1.03 at 8 bits gives 262.65, which Encode
    // clamps to 255.
    samples[index] = Encode(values[index] * max, max);
  }
}

}  // namespace vl::host
