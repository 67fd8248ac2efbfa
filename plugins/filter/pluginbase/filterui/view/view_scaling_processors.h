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
#include <memory>

#include "filterui/view/view_image_tile.h"
#include "processing/image_copy_processor.h"
#include "processing/image_processor.h"
#include "processing/scale_down2_average_processor.h"
#include "processing/scale_down_bilinear_processor.h"
#include "processing/scale_down_nn_processor.h"

namespace VLAPIEX {

template <class Info>
using CViewCopyProcessor = CImageCopyProcessor<CViewImageTile<Info>, CViewImageTile<Info>>;
template <class Info>
using CViewScaleDown2AverageProcessor = CScaleDown2AverageProcessor<CViewImageTile<Info>, CViewImageTile<Info>>;
template <class Info>
using CViewScaleDownNNProcessor = CScaleDownNNProcessor<CViewImageTile<Info>, CViewImageTile<Info>>;
template <class Info>
using CViewScaleDownBilinearProcessor = CScaleDownBilinearProcessor<CViewImageTile<Info>, CViewImageTile<Info>>;

// The bilinear scale-down over the display tiles that show an image of channelCount channels (RGBA for 4, RGB
// for 3); null for any other count.
std::unique_ptr<CImageProcessor> CreateViewScaleDownBilinearProcessor(int32_t channelCount);

}  // namespace VLAPIEX
