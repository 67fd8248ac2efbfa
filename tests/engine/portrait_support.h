// For the engine's tests and measuring tools on real photos: a photo file read into memory and the smoothing mask
// that a preview of the application's current values shows.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "image/testing/photo_files.h"
#include "processing/scale_down_bilinear_processor.h"
#include "retouch/engine/testing/memory_application.h"

namespace vl::testing {

inline double Luma(const MemoryPicture& picture, int32_t x, int32_t y) {
  const uint8_t* p = picture.At(x, y);
  return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}

// The energy of the luminance's central differences over a box (not touching the picture's edge).
inline double GradientEnergy(const MemoryPicture& picture, const Rect& r) {
  double sum = 0;
  for (int32_t y = r.y0; y < r.y1; ++y) {
    for (int32_t x = r.x0; x < r.x1; ++x) {
      const double gx = Luma(picture, x + 1, y) - Luma(picture, x - 1, y);
      const double gy = Luma(picture, x, y + 1) - Luma(picture, x, y - 1);
      sum += gx * gx + gy * gy;
    }
  }
  return sum;
}

// Mean absolute change per channel over boxes of two pictures of one size.
inline double MeanChange(const MemoryPicture& before, const MemoryPicture& after, const std::vector<Rect>& boxes) {
  double sum = 0;
  int64_t count = 0;
  for (const Rect& r : boxes) {
    for (int32_t y = r.y0; y < r.y1; ++y) {
      for (int32_t x = r.x0; x < r.x1; ++x) {
        for (int c = 0; c < 3; ++c) sum += std::abs(int32_t{before.At(x, y)[c]} - after.At(x, y)[c]);
        count += 3;
      }
    }
  }
  return count > 0 ? sum / static_cast<double>(count) : 0.0;
}

// The mean of a plane of width values per row over boxes of it.
inline double MeanOver(const std::vector<double>& plane, int32_t width, const std::vector<Rect>& boxes) {
  double sum = 0;
  int64_t count = 0;
  for (const Rect& r : boxes) {
    for (int32_t y = r.y0; y < r.y1; ++y) {
      for (int32_t x = r.x0; x < r.x1; ++x) sum += plane[static_cast<size_t>(y) * width + x], ++count;
    }
  }
  return count > 0 ? sum / static_cast<double>(count) : 0.0;
}

// The photo as 8-bit RGB; empty (width 0) when FreeImage cannot read it.
inline MemoryPicture LoadPicture(const std::string& path) {
  RgbPicture read = ReadRgbPicture(path);
  MemoryPicture picture;
  picture.width = read.width;
  picture.height = read.height;
  picture.pixels = std::move(read.rgb);
  return picture;
}

// The smoothing mask of the session's current values, made as a preview makes it (from the half-size source and
// doubled), as fractions of 1, row by row over the source; empty when the engine cannot make it.
inline std::vector<double> PreviewSmoothingMask(CMemoryApplication& app) {
  app.SyncEngineValues();
  VLAPIEX::CImage* source = app.Function()->GetSourceImage();
  VLAPIEX::CImage* destination = app.Function()->GetDestinationImage();
  if (source == nullptr || destination == nullptr) return {};
  std::unique_ptr<VLAPIEX::CImage> half(VLAPIEX::CreateHalfSizeImage(source));
  VLAPIEX::CImageVLFilterMob& engine = *app.Engine();
  if (!engine.BuildPipeline(source, destination, half.get(), destination) || !engine.CreateMask() || !engine.Run()) {
    return {};
  }
  engine.GetControllerInUse()->Run(true, CThreadController::kNoKey);
  const int32_t width = source->GetWidth(), height = source->GetHeight();
  std::vector<double> plane(static_cast<size_t>(width) * height, 0.0);
  if (VLAPIEX::CImage* mask = engine.GetMask()->GetSmoothingMaskScaled(-1)) {
    for (int32_t i = 0; i < mask->GetTileCount(); ++i) {
      const auto* tile = static_cast<const VLAPIEX::CPlainTile<VLAPIEX::M8_Info>*>(mask->GetTile(i));
      for (int32_t y = 0; y < tile->GetHeight(); ++y) {
        for (int32_t x = 0; x < tile->GetWidth(); ++x) {
          const int32_t px = tile->GetX0() + x, py = tile->GetY0() + y;
          if (px < width && py < height) {
            plane[static_cast<size_t>(py) * width + px] = *tile->ChannelAddress(x, y, VLAPIEX::kMask) / 255.0;
          }
        }
      }
    }
  }
  engine.Cancel();
  return plane;
}

}  // namespace vl::testing
