// A measuring tool, not a test: runs the automatic skin mask on a photo as the program does at start (face
// detection, skin-tone estimate, the default preset with the automatic mask) and prints the estimate, the face,
// and the mean skin-colour membership and smoothing mask over named region boxes; writes both as grey PNGs.
//
//   vl_mask_figures PHOTO OUT_PREFIX NAME=x0,y0,x1,y1[;x0,y0,x1,y1...] ...
#include <FreeImage.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "image/color_tone_mask.h"
#include "processing/scale_down_bilinear_processor.h"
#include "retouch/engine/testing/memory_application.h"
#include "retouch/mask/mask_values.h"
#include "retouch/mask/skin_membership.h"

namespace {

using vl::testing::CMemoryApplication;
using vl::testing::MemoryPicture;

struct Box {
  int32_t x0, y0, x1, y1;
};

MemoryPicture Load(const char* path) {
  MemoryPicture picture;
  FIBITMAP* loaded = FreeImage_Load(FreeImage_GetFileType(path, 0), path, 0);
  if (loaded == nullptr) return picture;
  FIBITMAP* bitmap = FreeImage_ConvertTo24Bits(loaded);
  FreeImage_Unload(loaded);
  picture.width = static_cast<int32_t>(FreeImage_GetWidth(bitmap));
  picture.height = static_cast<int32_t>(FreeImage_GetHeight(bitmap));
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height * 3);
  for (int32_t y = 0; y < picture.height; ++y) {
    const BYTE* row = FreeImage_GetScanLine(bitmap, picture.height - 1 - y);
    for (int32_t x = 0; x < picture.width; ++x) {
      uint8_t* out = picture.At(x, y);
      out[0] = row[x * 3 + FI_RGBA_RED];
      out[1] = row[x * 3 + FI_RGBA_GREEN];
      out[2] = row[x * 3 + FI_RGBA_BLUE];
    }
  }
  FreeImage_Unload(bitmap);
  return picture;
}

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

double Mean(const std::vector<double>& values, int32_t width, const std::vector<Box>& boxes) {
  double sum = 0;
  int64_t count = 0;
  for (const Box& b : boxes) {
    for (int32_t y = b.y0; y < b.y1; ++y) {
      for (int32_t x = b.x0; x < b.x1; ++x) sum += values[static_cast<size_t>(y) * width + x], ++count;
    }
  }
  return count > 0 ? sum / static_cast<double>(count) : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PHOTO OUT_PREFIX NAME=x0,y0,x1,y1[;...] ...\n", argv[0]);
    return 2;
  }
  const MemoryPicture photo = Load(argv[1]);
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

  // The smoothing mask as the engine makes it for a preview (at half size, doubled).
  std::vector<double> smoothing(membership.size(), 0.0);
  app.SyncEngineValues();
  VLAPIEX::CImage* source = app.Function()->GetSourceImage();
  VLAPIEX::CImage* destination = app.Function()->GetDestinationImage();
  std::unique_ptr<VLAPIEX::CImage> half(VLAPIEX::CreateHalfSizeImage(source));
  VLAPIEX::CImageVLFilterMob& engine = *app.Engine();
  if (engine.BuildPipeline(source, destination, half.get(), destination) && engine.CreateMask() && engine.Run()) {
    engine.GetControllerInUse()->Run(true, CThreadController::kNoKey);
    if (VLAPIEX::CImage* mask = engine.GetMask()->GetSmoothingMaskScaled(-1)) {
      for (int32_t i = 0; i < mask->GetTileCount(); ++i) {
        const auto* tile = static_cast<const VLAPIEX::CPlainTile<VLAPIEX::M8_Info>*>(mask->GetTile(i));
        for (int32_t y = 0; y < tile->GetHeight(); ++y) {
          for (int32_t x = 0; x < tile->GetWidth(); ++x) {
            const int32_t px = tile->GetX0() + x, py = tile->GetY0() + y;
            if (px < w && py < h) smoothing[static_cast<size_t>(py) * w + px] = *tile->ChannelAddress(x, y, 0) / 255.0;
          }
        }
      }
    }
    engine.Cancel();
  }
  SaveGrey(membership, w, h, prefix + "_membership.png");
  SaveGrey(smoothing, w, h, prefix + "_smoothing_mask.png");

  for (int i = 3; i < argc; ++i) {
    std::string spec = argv[i];
    const size_t equals = spec.find('=');
    if (equals == std::string::npos) continue;
    std::vector<Box> boxes;
    std::stringstream list(spec.substr(equals + 1));
    std::string item;
    while (std::getline(list, item, ';')) {
      Box b{};
      if (std::sscanf(item.c_str(), "%d,%d,%d,%d", &b.x0, &b.y0, &b.x1, &b.y1) == 4) boxes.push_back(b);
    }
    std::printf("%-12s membership %.3f  smoothing mask %.3f\n", spec.substr(0, equals).c_str(),
                Mean(membership, w, boxes), Mean(smoothing, w, boxes));
  }
  return 0;
}
