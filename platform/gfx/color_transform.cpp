// LittleCMS profiles and transforms. Errors of the library are silenced: a profile that cannot be opened or a
// transform that cannot be made is simply invalid, and callers draw uncorrected.
#include "platform/gfx/color_transform.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <mutex>

namespace vl::gfx {

namespace {

void SilenceLibraryErrors() {
  static std::once_flag once;
  std::call_once(once, [] { cmsSetLogErrorHandler(nullptr); });
}

cmsHTRANSFORM CreateBgrTransform(cmsHPROFILE from, cmsHPROFILE to) {
  if (!from || !to) return nullptr;
  return cmsCreateTransform(from, TYPE_BGR_8, to, TYPE_BGR_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
}

// Owns a tone curve the library made.
struct CurveFreer {
  void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
using OwnedCurve = std::unique_ptr<cmsToneCurve, CurveFreer>;

// The tone curve of a grey profile that gives its greys through a lookup table instead of a grey tone curve: the
// luminance of each of 4096 levels, relative to the profile's white, as its own transform gives it. Null when the
// profile gives no transform.
OwnedCurve SampledGreyCurve(cmsHPROFILE grey) {
  constexpr int kLevels = 4096;
  const std::unique_ptr<void, decltype(&cmsCloseProfile)> xyz(cmsCreateXYZProfile(), &cmsCloseProfile);
  const std::unique_ptr<void, decltype(&cmsDeleteTransform)> toXyz(
      xyz ? cmsCreateTransform(grey, TYPE_GRAY_16, xyz.get(), TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC,
                               cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE)
          : nullptr,
      &cmsDeleteTransform);
  if (!toXyz) return nullptr;
  std::vector<cmsUInt16Number> levels(kLevels);
  for (int level = 0; level < kLevels; ++level) {
    levels[static_cast<std::size_t>(level)] =
        static_cast<cmsUInt16Number>((level * 65535 + kLevels / 2) / (kLevels - 1));
  }
  std::vector<cmsCIEXYZ> colours(kLevels);
  cmsDoTransform(toXyz.get(), levels.data(), colours.data(), kLevels);
  // The levels give way to what the curve holds at them: their luminance, at most the white's, in 16 bits.
  for (int level = 0; level < kLevels; ++level) {
    const double luminance = std::clamp(colours[static_cast<std::size_t>(level)].Y, 0.0, 1.0);
    levels[static_cast<std::size_t>(level)] = static_cast<cmsUInt16Number>(std::lround(luminance * 65535));
  }
  return OwnedCurve(cmsBuildTabulatedToneCurve16(nullptr, kLevels, levels.data()));
}

}  // namespace

void ColorProfile::Closer::operator()(void* handle) const { cmsCloseProfile(static_cast<cmsHPROFILE>(handle)); }

ColorProfile ColorProfile::FromMemory(std::span<const std::uint8_t> bytes) {
  SilenceLibraryErrors();
  ColorProfile profile;
  if (bytes.empty()) return profile;
  profile.handle_.reset(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
  return profile;
}

ColorProfile ColorProfile::FromFile(const std::string& path) {
  SilenceLibraryErrors();
  ColorProfile profile;
  profile.handle_.reset(cmsOpenProfileFromFile(path.c_str(), "r"));
  return profile;
}

ColorProfile ColorProfile::Srgb() {
  SilenceLibraryErrors();
  ColorProfile profile;
  profile.handle_.reset(cmsCreate_sRGBProfile());
  return profile;
}

bool ColorProfile::IsRgb() const {
  return handle_ && cmsGetColorSpace(static_cast<cmsHPROFILE>(handle_.get())) == cmsSigRgbData;
}

bool ColorProfile::IsGrey() const {
  return handle_ && cmsGetColorSpace(static_cast<cmsHPROFILE>(handle_.get())) == cmsSigGrayData;
}

std::vector<std::uint8_t> ColorProfile::RgbProfileOfGrey() const {
  auto* grey = static_cast<cmsHPROFILE>(handle_.get());
  if (!IsGrey()) return {};
  // A profile whose greys come from a lookup table has no grey tone curve: its curve is sampled instead.
  OwnedCurve sampled;
  const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(grey, cmsSigGrayTRCTag));
  if (!curve) {
    sampled = SampledGreyCurve(grey);
    curve = sampled.get();
  }
  if (!curve) return {};
  // A white of D65 with sRGB's primaries: the profile maps three equal channels onto the connection space's white
  // scaled by the curve, as the grey profile maps its grey.
  const cmsCIExyY white{0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* const curves[3] = {const_cast<cmsToneCurve*>(curve), const_cast<cmsToneCurve*>(curve),
                                   const_cast<cmsToneCurve*>(curve)};
  const std::unique_ptr<void, Closer> rgb(cmsCreateRGBProfile(&white, &primaries, curves));
  if (!rgb) return {};
  for (const cmsTagSignature text : {cmsSigProfileDescriptionTag, cmsSigCopyrightTag}) {
    if (void* tag = cmsReadTag(grey, text); tag && !cmsWriteTag(rgb.get(), text, tag)) return {};
  }
  cmsUInt32Number size = 0;
  if (!cmsSaveProfileToMem(rgb.get(), nullptr, &size) || size < 36) return {};
  std::vector<std::uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(rgb.get(), bytes.data(), &size)) return {};
  // Dated as the grey profile (big-endian year, month, day, hours, minutes, seconds from byte 24 of the header)
  // instead of now: the same photo gives the same file.
  struct tm made {};
  if (cmsGetHeaderCreationDateTime(grey, &made)) {
    const int fields[6] = {made.tm_year + 1900, made.tm_mon + 1, made.tm_mday, made.tm_hour, made.tm_min, made.tm_sec};
    for (int field = 0; field < 6; ++field) {
      bytes[24 + 2 * field] = static_cast<std::uint8_t>(fields[field] >> 8);
      bytes[25 + 2 * field] = static_cast<std::uint8_t>(fields[field]);
    }
  }
  return bytes;
}

std::string ColorProfile::Description() const {
  if (!handle_) return {};
  char buffer[256] = {};
  cmsUInt32Number length = cmsGetProfileInfoASCII(static_cast<cmsHPROFILE>(handle_.get()), cmsInfoDescription,
                                                  "en", "US", buffer, sizeof buffer);
  return length ? std::string(buffer) : std::string();
}

void ColorTransform::Deleter::operator()(void* handle) const {
  cmsDeleteTransform(static_cast<cmsHTRANSFORM>(handle));
}

ColorTransform ColorTransform::SrgbToDisplay(const ColorProfile& display) {
  ColorTransform transform;
  ColorProfile srgb = ColorProfile::Srgb();
  transform.handle_.reset(CreateBgrTransform(srgb.Handle(), display.Handle()));
  return transform;
}

ColorTransform ColorTransform::ToSrgb(const ColorProfile& source) {
  ColorTransform transform;
  ColorProfile srgb = ColorProfile::Srgb();
  transform.handle_.reset(CreateBgrTransform(source.Handle(), srgb.Handle()));
  return transform;
}

void ColorTransform::TransformBgrRows(const std::uint8_t* source, std::uint8_t* destination, int width, int height,
                                      int rowBytes) const {
  if (!handle_ || !source || !destination || width <= 0 || height <= 0) return;
  cmsDoTransformLineStride(static_cast<cmsHTRANSFORM>(handle_.get()), source, destination,
                           static_cast<cmsUInt32Number>(width), static_cast<cmsUInt32Number>(height),
                           static_cast<cmsUInt32Number>(rowBytes), static_cast<cmsUInt32Number>(rowBytes), 0, 0);
}

}  // namespace vl::gfx
