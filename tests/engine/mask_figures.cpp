// A measuring tool, not a test: runs the automatic skin mask on a photo as the program does at start (face
// detection, skin-tone estimate, the default preset with the automatic mask) and prints the estimate, the face,
// and the mean skin-colour membership and smoothing mask over named region boxes; writes both as grey PNGs.
//
//   vl_mask_figures PHOTO OUT_PREFIX [--values=HUE,SATURATION,LUMINANCE,LATITUDE,FUZZINESS]
//                   NAME=x0,y0,x1,y1[;x0,y0,x1,y1...] ...
// --values measures the mask of those settings (as the panel shows them) in place of the automatic ones. The photo
// is also rendered with the default preset and that mask; each region tells how much of its gradient energy the
// render kept and how far it changed the region (mean per channel, in levels). OUT_PREFIX_render.png is the render.
#include <FreeImage.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "image/color_tone_mask.h"
#include "retouch/mask/mask_values.h"
#include "retouch/mask/skin_membership.h"
#include "portrait_support.h"

namespace {

using vl::testing::CMemoryApplication;
using vl::testing::MemoryPicture;
using vl::testing::Rect;

void SaveGrey(const std::vector<double>& values, int32_t width, int32_t height, const std::string& path) {
  FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
  for (int32_t y = 0; y < height; ++y) {
    BYTE* row = FreeImage_GetScanLine(bitmap, height - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      const auto v = static_cast<BYTE>(values[static_cast<size_t>(y) * width + x] * 255.0 + 0.5);
      row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = v;
    }
  }
  FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0);
  FreeImage_Unload(bitmap);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PHOTO OUT_PREFIX NAME=x0,y0,x1,y1[;...] ...\n", argv[0]);
    return 2;
  }
  const MemoryPicture photo = vl::testing::LoadPicture(argv[1]);
  if (photo.width == 0) return 1;
  const std::string prefix = argv[2];

  CMemoryApplication app;
  app.SetPicture(photo, 256);
  app.SetThreadPreference(2);
  app.GetPresets()->clear();
  app.Function()->DefineBuiltInPresets(u"Built-in");
  app.GetSession()->ApplyPreset(app.GetPresets()->front().GetId());
  app.GetSession()->GetParameters()->FindByKey(FourCC("vlMn"))->SetValue(1);
  app.Function()->Start();
  int firstRegion = 3;
  int32_t given[5];
  if (argc > 3 && std::sscanf(argv[3], "--values=%d,%d,%d,%d,%d", &given[0], &given[1], &given[2], &given[3],
                              &given[4]) == 5) {
    const FourCharCode codes[5] = {FourCC("vlSh"), FourCC("vlSs"), FourCC("vlSt"), FourCC("vlSr"), FourCC("vlHw")};
    for (int i = 0; i < 5; ++i) app.GetSession()->GetParameters()->FindByKey(codes[i])->SetValue(given[i]);
    firstRegion = 4;
  }
  for (const auto& [index, features] : app.Function()->GetFaceMap()) {
    const FaceRect& r = features.front().rect;
    std::printf("face %lld: %d,%d,%d,%d\n", static_cast<long long>(index), r.x0, r.y0, r.x1, r.y1);
  }
  CSDKValueList definitions = *app.GetSession()->GetParameters();
  CSDKValueDataList values;
  values.AssignFromValues(definitions);
  std::printf("estimate: hue %d saturation %d luminance %d latitude %d fuzziness %d\n",
              definitions.FindByKey(FourCC("vlSh"))->GetValue(), definitions.FindByKey(FourCC("vlSs"))->GetValue(),
              definitions.FindByKey(FourCC("vlSt"))->GetValue(), definitions.FindByKey(FourCC("vlSr"))->GetValue(),
              definitions.FindByKey(FourCC("vlHw"))->GetValue());
  const int32_t hue = VLAPIEX::ClampedHueValue(values, definitions);
  const int32_t saturation = VLAPIEX::ClampedScaledValue(FourCC("vlSs"), values, definitions);
  const int32_t luminance = VLAPIEX::ClampedScaledValue(FourCC("vlSt"), values, definitions);
  const int32_t latitude = VLAPIEX::ClampedScaledValue(FourCC("vlSr"), values, definitions);
  const int32_t fuzziness = VLAPIEX::ClampedScaledValue(FourCC("vlHw"), values, definitions);
  std::printf("engine: hue %d saturation %d luminance %d latitude %d fuzziness %d\n", hue, saturation, luminance,
              latitude, fuzziness);
  VLAPIEX::CColorToneMask tone;
  tone.Reset();
  tone.Build(hue, saturation, luminance, latitude, fuzziness);

  const int32_t w = photo.width, h = photo.height;
  std::vector<double> membership(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = photo.At(x, y);
      const VLAPIEX::Hsl16 hsl = VLAPIEX::RgbToHsl16(p[0] << 8, p[1] << 8, p[2] << 8);
      membership[static_cast<size_t>(y) * w + x] = VLAPIEX::SkinMembership(tone, hsl) / 65535.0;
    }
  }

  std::vector<double> smoothing = vl::testing::PreviewSmoothingMask(app);
  if (smoothing.empty()) smoothing.assign(membership.size(), 0.0);
  SaveGrey(membership, w, h, prefix + "_membership.png");
  SaveGrey(smoothing, w, h, prefix + "_smoothing_mask.png");
  app.SyncEngineValues();
  const bool rendered = app.Function()->Run(true);
  const MemoryPicture render =
      rendered ? CMemoryApplication::ReadPicture(*app.Function()->GetDestinationImage()) : photo;
  vl::testing::WriteRgbPng(render, prefix + "_render.png");

  for (int i = firstRegion; i < argc; ++i) {
    std::string spec = argv[i];
    const size_t equals = spec.find('=');
    if (equals == std::string::npos) continue;
    std::vector<Rect> boxes;
    std::stringstream list(spec.substr(equals + 1));
    std::string item;
    while (std::getline(list, item, ';')) {
      Rect b{};
      if (std::sscanf(item.c_str(), "%d,%d,%d,%d", &b.x0, &b.y0, &b.x1, &b.y1) == 4) boxes.push_back(b);
    }
    // The region's colour in the panel's units: the hue as vlSh's 0..200 reads it, saturation and luminance as
    // vlSs and vlSt.
    double hueSum = 0, saturationSum = 0, lightnessSum = 0;
    int64_t count = 0;
    for (const Rect& b : boxes) {
      for (int32_t y = b.y0; y < b.y1; ++y) {
        for (int32_t x = b.x0; x < b.x1; ++x) {
          const uint8_t* p = photo.At(x, y);
          const VLAPIEX::Hsl16 hsl = VLAPIEX::RgbToHsl16(p[0] << 8, p[1] << 8, p[2] << 8);
          hueSum += hsl.hue > 49152 ? hsl.hue - 65536 : hsl.hue;
          saturationSum += hsl.saturation;
          lightnessSum += hsl.lightness;
          ++count;
        }
      }
    }
    const double n = count > 0 ? static_cast<double>(count) : 1.0;
    double gradientBefore = 0, gradientAfter = 0;
    for (const Rect& b : boxes) {
      const Rect inner{std::max(b.x0, 1), std::max(b.y0, 1), std::min(b.x1, w - 1), std::min(b.y1, h - 1)};
      gradientBefore += vl::testing::GradientEnergy(photo, inner);
      gradientAfter += vl::testing::GradientEnergy(render, inner);
    }
    std::printf("%-12s membership %.3f  smoothing mask %.3f  gradient kept %.3f  change %.3f  colour: hue %.0f "
                "saturation %.0f luminance %.0f\n",
                spec.substr(0, equals).c_str(), vl::testing::MeanOver(membership, w, boxes),
                vl::testing::MeanOver(smoothing, w, boxes), gradientBefore > 0 ? gradientAfter / gradientBefore : 1.0,
                vl::testing::MeanChange(photo, render, boxes), (hueSum / n + 4608) / 76.8,
                saturationSum / n / 573.44, lightnessSum / n / 573.44);
  }
  return 0;
}
