// Pixel access to one tile of the engine's luminance/chroma block image, where the smoothing leaves its result:
// 16-bit values per channel, Y and T unsigned, C1 and C2 signed. Tile pixel (x, y) lies in block column
// x0 / N + x / N and block row y0 / N + y / N at ((y mod N) x N + x mod N) values of the pixel size.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/block_image.h"

namespace VLAPIEX {

template <class BlockInfo, int N>
class CBlockTilePixels {
 public:
  static constexpr int kChannels = BlockInfo::kChannels;

  explicit CBlockTilePixels(CImageTile* tile) {
    iterator_.Init<BlockInfo, N>(tile);
    if (tile != nullptr && !iterator_.IsEmpty()) {
      // Only the part of the tile that lies on allocated blocks is reachable.
      width_ = std::min(tile->GetWidth(), (iterator_.endBlockColumn - iterator_.firstBlockColumn) * N);
      height_ = std::min(tile->GetHeight(), (iterator_.endBlockRow - iterator_.firstBlockRow) * N);
    }
  }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  uint16_t* Pixel(int32_t x, int32_t y) const {
    uint16_t* block = iterator_.GetBlock(iterator_.firstBlockColumn + x / N, iterator_.firstBlockRow + y / N);
    return block + (int64_t{y % N} * N + x % N) * kChannels;
  }

  // Stores already clamped working-space values (the chroma as its two's complement).
  static void Store(uint16_t* pixel, const int32_t* values) {
    for (int c = 0; c < kChannels; ++c) pixel[c] = static_cast<uint16_t>(values[c]);
  }
  void Write(int32_t x, int32_t y, const int32_t* values) const { Store(Pixel(x, y), values); }
  void Read(int32_t x, int32_t y, int32_t* values) const { Load(Pixel(x, y), values); }
  static void Load(const uint16_t* pixel, int32_t* values) {
    for (int c = 0; c < kChannels; ++c) {
      values[c] = (c == 1 || c == 2) ? int32_t{static_cast<int16_t>(pixel[c])} : int32_t{pixel[c]};
    }
  }

 private:
  CBlockTileIterator iterator_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace VLAPIEX
