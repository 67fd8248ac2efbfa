// The processors that fill display images, each an instantiation of a shared processor template over display
// tiles of one format on both sides:
//   copy                 the source tile's rows into the destination tile (a pyramid's level 0 from its source);
//   2 x 2 average        each pixel the mean of the 3 x 3 block centred on the source pixel at twice its tile-local
//                        position, neighbours read across tile borders, the image's last row over six samples;
//   nearest neighbour    one source pixel per step of 1024 / scale, a little inside the step;
//   bilinear scale-down  any scale up to 1024 (the pyramid updates at 512 and the viewer's scaling to the screen).
// The kernels address both tiles through their data pointer and row stride and never look at the bitmaps.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "filterui/view/view_image_tile.h"
#include "processing/image_copy_processor.h"
#include "processing/image_processor.h"
#include "processing/scale_down2_average_processor.h"
#include "processing/scale_down_bilinear_processor.h"
#include "processing/scale_down_nn_processor.h"
#include "processing/tile_kinds.h"

namespace VLAPIEX {

template <class Info>
using CViewCopyProcessor = CImageCopyProcessor<CViewImageTile<Info>, CViewImageTile<Info>>;
template <class Info>
using CViewScaleDown2AverageProcessor = CScaleDown2AverageProcessor<CViewImageTile<Info>, CViewImageTile<Info>>;
template <class Info>
using CViewScaleDownNNProcessor = CScaleDownNNProcessor<CViewImageTile<Info>, CViewImageTile<Info>>;

// The bilinear scale-down over display tiles. At 1024 (the viewer at exactly 100, 50, 25 or 12.5 % of a level) its
// weights are 0 : 8 : 0 both ways, so every value is trunc(8 x 8 x v / 64 + 0.5) = v: the source tile itself. That
// case copies the rows instead of filtering them, reading the stop flag before the tile and after each row like
// the filter; every other scale, and a destination tile of another size, takes the filter.
template <class Info>
class CViewScaleDownBilinearProcessor
    : public CScaleDownBilinearProcessor<CViewImageTile<Info>, CViewImageTile<Info>> {
  using Filter = CScaleDownBilinearProcessor<CViewImageTile<Info>, CViewImageTile<Info>>;

 public:
  bool ProcessTile(CImageTile* source, CImageTile* destination, void* context, const CancelFlag* stop) override {
    const auto* run = static_cast<const ScaleDownBilinearContext*>(context);
    if (run == nullptr || run->scale != 1024 || !IsSameSizeWithPixels(source, destination)) {
      return Filter::ProcessTile(source, destination, context, stop);
    }
    if (IsStopRequested(stop)) return false;
    const auto& from = static_cast<const CViewImageTile<Info>&>(*source);
    const auto& to = static_cast<const CViewImageTile<Info>&>(*destination);
    const auto rowBytes = static_cast<size_t>(from.GetWidth()) * Info::kBytesPerPixel;
    for (int32_t y = 0; y < from.GetHeight(); ++y) {
      std::memcpy(to.RowAddress(y), from.RowAddress(y), rowBytes);
      if (IsStopRequested(stop)) return false;
    }
    return true;
  }

 private:
  static bool IsSameSizeWithPixels(const CImageTile* source, const CImageTile* destination) {
    return source != nullptr && destination != nullptr && source->GetData() != nullptr &&
           destination->GetData() != nullptr && source->GetWidth() == destination->GetWidth() &&
           source->GetHeight() == destination->GetHeight();
  }
};

// The bilinear scale-down over the display tiles that show an image of channelCount channels (RGBA for 4, RGB
// for 3); null for any other count.
std::unique_ptr<CImageProcessor> CreateViewScaleDownBilinearProcessor(int32_t channelCount);

}  // namespace VLAPIEX
