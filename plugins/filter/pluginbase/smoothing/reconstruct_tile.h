// Tile reconstruction, the last step of a full-size tile: every source pixel converted to the working space, plus
// the correction that the coarser levels produced (the doubled masked residual of level 1), clamped and stored
// into the destination block tile. T, where the output has it, carries the 16-bit scale like the plain copy's: the
// source's alpha widened to 16 bits (RGBA sources) or the source's T clamped to 0..65535; the correction never
// touches it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "image/image_tile.h"
#include "processing/image_processor.h"
#include "smoothing/block_tile_pixels.h"
#include "smoothing/buffer_image.h"
#include "smoothing/ycc_working_space.h"

namespace VLAPIEX {

// Rows rowBegin .. rowEnd - 1 of the tile, with the correction of row y in row y - rowBegin of correctionTile.
// Returns true when it stopped for the stop flag (checked after rows 0, 16, 32, ...).
template <class SourceTile, class LevelInfo, class BlockInfo, int N>
bool ReconstructRows(CImageTile* sourceTile, CImageTile* correctionTile, CImageTile* destinationTile,
                     int32_t rowBegin, int32_t rowEnd, const CancelFlag* cancel) {
  using Info = typename SourceTile::InfoType;
  using Sample = typename SourceTile::Sample;
  constexpr int kStep = SourceTile::kSampleStep;
  constexpr int kOut = BlockInfo::kChannels;
  const auto* source = static_cast<const SourceTile*>(sourceTile);
  const auto* correction = static_cast<const CBufferTile<LevelInfo>*>(correctionTile);
  const CBlockTilePixels<BlockInfo, N> destination(destinationTile);
  const int32_t width = std::min(source->GetWidth(), destination.Width());
  const int32_t height = std::min({source->GetHeight(), destination.Height(), rowEnd});
  for (int32_t y = std::max(rowBegin, 0); y < height; ++y) {
    const Sample* channels[4];
    for (int c = 0; c < Info::kChannels; ++c) channels[c] = source->ChannelRow(y, c);
    const auto* add = reinterpret_cast<const int32_t*>(correction->RowAddress(y - rowBegin));
    // A block holds N pixels of each of its rows side by side: the row is written one block's run at a time.
    for (int32_t runBegin = 0; runBegin < width;) {
      const int32_t runEnd = std::min(width, (runBegin / N + 1) * N);
      uint16_t* out = destination.Pixel(runBegin, y);
      for (int32_t x = runBegin; x < runEnd; ++x, out += kOut) {
        int32_t values[4];
        ToWorkingSpace<Info>(channels[0][x * kStep], channels[1][x * kStep], channels[2][x * kStep], values);
        const int32_t* delta = add + int64_t{x} * LevelInfo::kChannels;
        values[0] = ClampChannel64(0, int64_t{values[0]} + delta[0]);
        values[1] = ClampChannel64(1, int64_t{values[1]} + delta[1]);
        values[2] = ClampChannel64(2, int64_t{values[2]} + delta[2]);
        if constexpr (kOut == 4 && Info::kChannels == 4) {
          const int32_t t = channels[3][x * kStep];
          values[3] = SmoothPixelTraits<Info>::kIsRgb ? t * SmoothPixelTraits<Info>::kRgbScale : ClampT(t);
        } else if constexpr (kOut == 4) {
          values[3] = 0;
        }
        CBlockTilePixels<BlockInfo, N>::Store(out, values);
      }
      runBegin = runEnd;
    }
    if (y % 16 == 0 && cancel != nullptr && cancel->load(std::memory_order_relaxed) != 0) return true;
  }
  return false;
}

// The whole tile.
template <class SourceTile, class LevelInfo, class BlockInfo, int N>
bool ReconstructTile(CImageTile* sourceTile, CImageTile* correctionTile, CImageTile* destinationTile,
                     const CancelFlag* cancel) {
  return ReconstructRows<SourceTile, LevelInfo, BlockInfo, N>(sourceTile, correctionTile, destinationTile, 0,
                                                              sourceTile->GetHeight(), cancel);
}

}  // namespace VLAPIEX
