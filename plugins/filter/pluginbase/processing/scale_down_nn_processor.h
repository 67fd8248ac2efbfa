// The nearest-neighbour half-size processor: each destination pixel is one source pixel, picked at a step of
// 1024 / scale (2 at the half size) from the source tile alone, a little inside each step where the tile allows
// (offset (step - 1) / 2). Members with an RGB or RGBA source convert the picked pixel to the luminance/chroma
// working format. The stop flag is not read: a tile is a cheap pass over a quarter of its source.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/image.h"
#include "processing/image_processor.h"
#include "processing/level_pixel.h"
#include "processing/tile_kinds.h"

namespace VLAPIEX {

// A base without data: marks the processors whose parameter is the pick scale.
class CNNParams {};

namespace nearest_kernels {

// The offset into a step of d pixels that starts at base: the largest of e, e - 1, ..., 1 that stays inside a
// tile of the given size, else 0.
inline int32_t PickOffset(int32_t base, int32_t offset, int32_t size) {
  for (int32_t o = offset; o >= 1; --o) {
    if (base + o <= size - 1) return o;
  }
  return 0;
}

}  // namespace nearest_kernels

template <class SourceTile, class DestinationTile>
bool ScaleDownNearestTile(CImageTile* source, CImageTile* destination, int32_t scale) {
  using S = typename SourceTile::InfoType;
  using D = typename DestinationTile::InfoType;
  const auto& from = static_cast<const SourceTile&>(*source);
  const auto& to = static_cast<const DestinationTile&>(*destination);
  const int32_t sourceWidth = from.GetWidth(), sourceHeight = from.GetHeight();
  if (sourceWidth <= 0 || sourceHeight <= 0) return true;
  const int32_t step = 1024 / std::clamp(scale, 1, 1024);
  const int32_t offset = (step - 1) / 2;
  typename D::Sample* out[D::kChannels];
  for (int32_t i = 0; i < to.GetHeight(); ++i) {
    const int32_t rowBase = i * step;
    // A destination larger than its source's share (no layout makes one) repeats the last row or column.
    const int32_t row =
        std::min(rowBase + nearest_kernels::PickOffset(rowBase, offset, sourceHeight), sourceHeight - 1);
    const typename S::Sample* in[S::kChannels];
    for (int c = 0; c < S::kChannels; ++c) in[c] = from.ChannelRow(row, c);
    for (int c = 0; c < D::kChannels; ++c) out[c] = to.ChannelRow(i, c);
    for (int32_t k = 0; k < to.GetWidth(); ++k) {
      const int32_t columnBase = k * step;
      const int32_t column =
          std::min(columnBase + nearest_kernels::PickOffset(columnBase, offset, sourceWidth), sourceWidth - 1);
      int32_t values[4] = {0, 0, 0, 0};
      for (int c = 0; c < S::kChannels; ++c) values[c] = in[c][int64_t{column} * SourceTile::kSampleStep];
      StoreLevelPixel<S, D>(values, out, int64_t{k} * DestinationTile::kSampleStep);
    }
  }
  return true;
}

template <class SourceTile, class DestinationTile>
class CScaleDownNNProcessor : public CImageProcessor, public CNNParams {
 public:
  // The context is a copy of the scale (1/1024 units, limited to 1..1024; 512 without parameters).
  void* Prepare(CImage*, CImage*, const void* parameters) override {
    const int32_t scale = parameters != nullptr ? *static_cast<const int32_t*>(parameters) : 512;
    return new int32_t(std::clamp(scale, 1, 1024));
  }

  void FreeContext(void* context) override { delete static_cast<int32_t*>(context); }

  bool ProcessTile(CImageTile* source, CImageTile* destination, void* context, const CancelFlag*) override {
    if (source == nullptr || destination == nullptr || context == nullptr) return false;
    return ScaleDownNearestTile<SourceTile, DestinationTile>(source, destination, *static_cast<int32_t*>(context));
  }
};

}  // namespace VLAPIEX
