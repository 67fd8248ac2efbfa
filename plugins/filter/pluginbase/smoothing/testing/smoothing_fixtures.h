// Test fixtures of the smoothing: tiled source images filled from a function, a skin mask, the engine's parameter block
// from the filter's built-in defaults, and a threaded run of the processor over every tile.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "image/block_image.h"
#include "image/generic_image.h"
#include "image/image.h"
#include "image/image_tile_info.h"
#include "processing/image_processor.h"
#include "processing/image_processor_thread_controller.h"
#include "retouch/params/mask_layer.h"
#include "retouch/params/multi_layer_interface.h"
#include "retouch/params/testing/fixed_mask_layers.h"
#include "retouch/params/parameter_block.h"
#include "retouch/params/processing_params.h"
#include "smoothing/testing/default_processing_params.h"
#include "smoothing/ycc_working_space.h"

namespace VLAPIEX::testing {

using YccLevelImage = CGenericImage<CImageTileInfo<YCC16Info, CImageTileBuffer<YCC16Info>>>;
using YcctLevelImage = CGenericImage<CImageTileInfo<YCCT16Info, CImageTileBuffer<YCCT16Info>>>;

// An RGB image of the given depth with a whole-image buffer and a regular tile grid of views into it.
// fill(x, y, rgb[3]) gives the 16-bit (or 8-bit) components of each pixel.
inline std::unique_ptr<CImage> MakeRgbImage(int32_t typeCode, int32_t width, int32_t height, int32_t tileSize,
                                            const std::function<void(int32_t, int32_t, int32_t*)>& fill,
                                            int32_t channels = 3) {
  auto image = std::make_unique<CImage>(typeCode, width, height, channels, false);
  image->BuildTileLayout(tileSize, tileSize, true);
  const bool eight = typeCode == kImageTypeRgb8;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = image->GetBuffer() + int64_t{y} * image->GetRowStride();
    for (int32_t x = 0; x < width; ++x) {
      int32_t rgb[4] = {0, 0, 0, eight ? 255 : 65535};
      fill(x, y, rgb);
      if (eight) {
        uint8_t* pixel = row + int64_t{x} * channels;
        // 3-channel 8-bit pixels are stored B, G, R; 4-channel ones R, G, B, A.
        if (channels == 3) {
          pixel[0] = static_cast<uint8_t>(rgb[2]), pixel[1] = static_cast<uint8_t>(rgb[1]);
          pixel[2] = static_cast<uint8_t>(rgb[0]);
        } else {
          for (int c = 0; c < 4; ++c) pixel[c] = static_cast<uint8_t>(rgb[c]);
        }
      } else {
        auto* pixel = reinterpret_cast<uint16_t*>(row) + int64_t{x} * channels;
        for (int c = 0; c < channels; ++c) pixel[c] = static_cast<uint16_t>(rgb[c]);
      }
    }
  }
  return image;
}

// A working-space image of generic tiles (each owning its pixels) at a given pyramid level number (no pyramid),
// channel c of image pixel (x, y) from value(x, y, c).
template <class Info = YCC16Info>
std::unique_ptr<CGenericImage<CImageTileInfo<Info, CImageTileBuffer<Info>>>> MakeYccImage(
    int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight, int32_t level,
    const std::function<int32_t(int32_t, int32_t, int)>& value) {
  auto image = std::make_unique<CGenericImage<CImageTileInfo<Info, CImageTileBuffer<Info>>>>();
  image->SetFormat(kImageTypeYcc, Info::kChannels, Info::kChannels * 16);
  image->SetSize(width, height);
  image->SetPyramid(nullptr, level);
  image->BuildTileLayout(tileWidth, tileHeight, false);
  for (int32_t i = 0; i < image->GetTileCount(); ++i) {
    auto* tile = image->GetTypedTile(i);
    for (int32_t y = 0; y < tile->GetHeight(); ++y) {
      auto* row = reinterpret_cast<int32_t*>(tile->RowAddress(y));
      for (int32_t x = 0; x < tile->GetWidth(); ++x) {
        for (int c = 0; c < Info::kChannels; ++c) {
          row[x * Info::kChannels + c] = value(tile->GetX0() + x, tile->GetY0() + y, c);
        }
      }
    }
    tile->SetValid(true);
  }
  return image;
}

// Working-space values of pixel (x, y) of a whole-image RGB buffer.
inline void RgbPixelToYcc(const CImage& image, int32_t x, int32_t y, int32_t out[4]) {
  const uint8_t* row = image.GetBuffer() + int64_t{y} * image.GetRowStride();
  const int channels = image.GetChannelCount();
  int32_t rgb[4] = {0, 0, 0, 0};
  if (image.GetTypeCode() == kImageTypeRgb8) {
    const uint8_t* pixel = row + int64_t{x} * channels;
    if (channels == 3) {
      rgb[0] = pixel[2], rgb[1] = pixel[1], rgb[2] = pixel[0];
    } else {
      for (int c = 0; c < 4; ++c) rgb[c] = pixel[c];
    }
    for (int c = 0; c < 3; ++c) rgb[c] *= 256;
  } else {
    const auto* pixel = reinterpret_cast<const uint16_t*>(row) + int64_t{x} * channels;
    for (int c = 0; c < channels; ++c) rgb[c] = pixel[c];
  }
  const YccValue ycc = RgbToYcc16Unclamped(rgb[0], rgb[1], rgb[2]);
  out[0] = ycc.y, out[1] = ycc.c1, out[2] = ycc.c2;
  out[3] = rgb[3];
}

// The skin mask of layer -1: a mask image with the layout of a model image, values from a function.
class CTestMask final : public vl::testing::CFixedMaskLayers {
 public:
  CTestMask(const CImage& model, bool sixteenBit, const std::function<int32_t(int32_t, int32_t)>& value)
      : CFixedMaskLayers(&image_, &image_),
        image_(sixteenBit ? kImageTypeMask16 : kImageTypeMask8, model.GetWidth(), model.GetHeight(), 1, true) {
    CImage::RescaleTileLayout(&image_, &model, 1024, 1024, true);
    for (int32_t y = 0; y < model.GetHeight(); ++y) {
      uint8_t* row = image_.GetBuffer() + int64_t{y} * image_.GetRowStride();
      for (int32_t x = 0; x < model.GetWidth(); ++x) {
        if (sixteenBit) {
          reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(value(x, y));
        } else {
          row[x] = static_cast<uint8_t>(value(x, y));
        }
      }
    }
  }

 private:
  CImage image_;
};

// The block image the smoothing writes, laid out over a source image.
inline std::unique_ptr<CImage> MakeBlockImage(CImage& source, bool alpha, int32_t scaleShift) {
  std::unique_ptr<CImage> block(CreateBlockImage(alpha, scaleShift));
  block->AttachToSource(&source, false);
  return block;
}

// Runs the processor over every tile pair as the engine does: one context per worker prepared from the
// parameter block, one work item per tile on an image-processor thread controller (contexts are lent to whichever
// worker takes the next tile, so which context serves which tile changes from run to run).
inline void RunOnWorkers(CImageProcessor& processor, CImage& source, CImage& destination,
                         const CProcessingParams& params, int workers, bool lastTileFirst = false) {
  CImageProcessorThreadController controller;
  controller.SetMaxThreads(workers);
  const int64_t job = controller.RegisterProcessor(&processor);
  CImageProcessorThreadController::JobContexts* contexts = controller.FindJobContexts(job);
  for (int i = 0; i < workers; ++i) {
    contexts->freeContexts.push_back(
        processor.PrepareFromParams(&source, &destination, &params.values, &params.definitions, &params, 0));
  }
  for (int32_t k = 0; k < source.GetTileCount(); ++k) {
    const int32_t i = lastTileFirst ? source.GetTileCount() - 1 - k : k;
    controller.EnqueueTile(job, source.GetTile(i), destination.GetTile(i), false, true);
  }
  if (workers == 1) {
    controller.RunAllInline(false);
  } else {
    controller.Run(true, static_cast<uintptr_t>(job));
  }
  controller.EndJob(job);
}

// Every value of a block image, row by row, for comparisons.
template <class Info, int N>
std::vector<uint16_t> BlockValues(const CImage& image) {
  const auto& block = static_cast<const CBlockImage<Info, N>&>(image);
  std::vector<uint16_t> values;
  for (int32_t y = 0; y < block.GetHeight(); ++y) {
    for (int32_t x = 0; x < block.GetWidth(); ++x) {
      const uint16_t* pixel = block.GetPixel(x, y);
      values.insert(values.end(), pixel, pixel + Info::kChannels);
    }
  }
  return values;
}

}  // namespace VLAPIEX::testing
