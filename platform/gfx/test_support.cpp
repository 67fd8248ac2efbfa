// Test helpers: ink bounds by scanning pixels, and display profiles made with LittleCMS.
#include "platform/gfx/test_support.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace vl::gfx::testing {

namespace {

// Bounds start inverted at {width, height, 0, 0}, so the first inked pixel sets all four edges;
// with no ink they stay inverted and an empty Rect{} is returned. One inked pixel at (3, 2) gives
// {3, 2, 4, 3}.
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
  // The first call, with a null buffer, only reports the size; the second writes that many bytes.
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  // Closes the profile, so callers hand over the handle and must not use it afterwards.
  cmsCloseProfile(profile);
  return bytes;
}

std::vector<std::uint8_t> RgbProfile(const cmsCIExyYTRIPLE& primaries, double gamma) {
  cmsCIExyY white;
  // White point from a 6504 K colour temperature, shared by every profile made here.
  cmsWhitePointFromTemp(&white, 6504);
  cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
  // One curve serves all three channels and is freed once, after the profile is saved.
  cmsToneCurve* curves[3] = {curve, curve, curve};
  std::vector<std::uint8_t> bytes = SavedAndClosed(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(curve);
  return bytes;
}

}  // namespace

Rect InkBounds(const Surface& surface) {
  // Ink is any pixel with nonzero alpha.
  return BoundsWhere(surface, [&surface](int x, int y) { return (surface.PixelAt(x, y) >> 24) != 0; });
}

Rect InkBounds(const Surface& surface, Color background) {
  // Compares un-premultiplied colours, so a fully transparent pixel counts as colour 0.
  return BoundsWhere(surface, [&](int x, int y) { return surface.ColorAt(x, y) != background; });
}

std::vector<std::uint8_t> LinearDisplayProfile() {
  // Each primary is x, y and Y; gamma 1 makes the curves linear.
  return RgbProfile({{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}}, 1.0);
}

std::vector<std::uint8_t> WideGamutDisplayProfile() {
  return RgbProfile({{0.68, 0.32, 1}, {0.265, 0.69, 1}, {0.15, 0.06, 1}}, 2.2);
}

std::vector<std::uint8_t> GrayProfile(double gamma, GreyTones tones) {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  // A lookup table holds at most 255 points a side.
  const int entries = tones == GreyTones::kLookupTable ? 255 : 256;
  std::vector<cmsUInt16Number> table(entries);
  for (int entry = 0; entry < entries; ++entry) {
    // Entry e maps to 65535 * (e / (entries - 1))^gamma: with 256 entries, entry 0 gives 0 and
    // entry 255 gives 65535 for any gamma.
    table[static_cast<std::size_t>(entry)] =
        static_cast<cmsUInt16Number>(std::lround(65535 * std::pow(entry / double(entries - 1), gamma)));
  }
  // kNone and kLookupTable share a hand-built version 4.3 grey display profile with Lab as
  // connection space; kNone stops before any transform tag is written.
  if (tones == GreyTones::kLookupTable || tones == GreyTones::kNone) {
    // Grey to Lab through a table of the lightness of each level's luminance, neutral.
    std::vector<cmsUInt16Number> lab(3 * static_cast<std::size_t>(entries));
    for (int entry = 0; entry < entries; ++entry) {
      const double luminance = table[static_cast<std::size_t>(entry)] / 65535.0;
      // Scales the D50 white by the level's luminance so Y equals it; zeroing a and b below then
      // keeps each level neutral.
      const cmsCIEXYZ xyz{cmsD50_XYZ()->X * luminance, luminance, cmsD50_XYZ()->Z * luminance};
      cmsCIELab colour;
      cmsXYZ2Lab(cmsD50_XYZ(), &colour, &xyz);
      colour.a = colour.b = 0;
      cmsFloat2LabEncoded(&lab[3 * static_cast<std::size_t>(entry)], &colour);
    }
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigDisplayClass);
    cmsSetColorSpace(profile, cmsSigGrayData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US",
                   tones == GreyTones::kNone ? "grey without its tones" : "grey through a lookup table");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    // Saved with only the white point and description tags.
    if (tones == GreyTones::kNone) return SavedAndClosed(profile);
    // The table between curves that change nothing: the form a table from grey to Lab is stored in.
    cmsPipeline* toLab = cmsPipelineAlloc(nullptr, 1, 3);
    cmsPipelineInsertStage(toLab, cmsAT_END, cmsStageAllocToneCurves(nullptr, 1, nullptr));
    // A grid of entries points, one input and three outputs, holding the Lab values built above.
    cmsPipelineInsertStage(toLab, cmsAT_END, cmsStageAllocCLut16bit(nullptr, entries, 1, 3, lab.data()));
    cmsPipelineInsertStage(toLab, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(profile, cmsSigAToB0Tag, toLab);
    // The pipeline is freed once it has been written to the tag.
    cmsPipelineFree(toLab);
    return SavedAndClosed(profile);
  }
  // kTabulated samples the table built above; any other value gets a curve built from gamma alone.
  cmsToneCurve* curve = tones == GreyTones::kTabulated ? cmsBuildTabulatedToneCurve16(nullptr, entries, table.data())
                                                       : cmsBuildGamma(nullptr, gamma);
  std::vector<std::uint8_t> bytes = SavedAndClosed(cmsCreateGrayProfile(&white, curve));
  cmsFreeToneCurve(curve);
  return bytes;
}

}  // namespace vl::gfx::testing
