// Test helpers: ink bounds by scanning pixels, and display profiles made with LittleCMS.
#include "platform/gfx/test_support.h"

#include <lcms2.h>

#include <algorithm>
#include <functional>

namespace vl::gfx::testing {

namespace {

Rect BoundsWhere(const Surface& surface, const std::function<bool(int, int)>& inked) {
  Rect bounds{surface.Width(), surface.Height(), 0, 0};
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) {
      if (!inked(x, y)) continue;
      bounds.left = std::min(bounds.left, x);
      bounds.top = std::min(bounds.top, y);
      bounds.right = std::max(bounds.right, x + 1);
      bounds.bottom = std::max(bounds.bottom, y + 1);
    }
  }
  return bounds.IsEmpty() ? Rect{} : bounds;
}

// The profile's bytes as a file would hold them; the profile is closed.
std::vector<std::uint8_t> SavedAndClosed(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

std::vector<std::uint8_t> RgbProfile(const cmsCIExyYTRIPLE& primaries, double gamma) {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  std::vector<std::uint8_t> bytes = SavedAndClosed(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(curve);
  return bytes;
}

}  // namespace

Rect InkBounds(const Surface& surface) {
  return BoundsWhere(surface, [&surface](int x, int y) { return (surface.PixelAt(x, y) >> 24) != 0; });
}

Rect InkBounds(const Surface& surface, Color background) {
  return BoundsWhere(surface, [&](int x, int y) { return surface.ColorAt(x, y) != background; });
}

std::vector<std::uint8_t> LinearDisplayProfile() {
  return RgbProfile({{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}}, 1.0);
}

std::vector<std::uint8_t> WideGamutDisplayProfile() {
  return RgbProfile({{0.68, 0.32, 1}, {0.265, 0.69, 1}, {0.15, 0.06, 1}}, 2.2);
}

std::vector<std::uint8_t> GrayProfile(double gamma) {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
  std::vector<std::uint8_t> bytes = SavedAndClosed(cmsCreateGrayProfile(&white, curve));
  cmsFreeToneCurve(curve);
  return bytes;
}

}  // namespace vl::gfx::testing
