// What the processor templates need to know about their tile types at compile time: which kind of tile a template
// argument is (a plain typed tile, a block tile over a block image, or the one tile of a whole-image view), the
// format behind it, the value range of each of its channels, and how a kernel reads its stop flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "image/block_image.h"
#include "image/image_tile_buffer.h"
#include "image/image_tile_buffer_rrggbbaa.h"
#include "image/image_tile_info.h"
#include "image/pixel_formats.h"
#include "image/virtual_tile_buffer.h"
#include "processing/image_processor.h"

namespace VLAPIEX {

// A typed tile that owns or views plain interleaved pixels.
template <class Info>
using CPlainTile = CImageTileInfo<Info, CImageTileBuffer<Info>>;

// A typed tile that owns or views one plane per channel (the filter plug-in's host transfer).
template <class Info>
using CPlanarTile = CImageTileInfo<Info, CImageTileBufferRRGGBBAA<Info>>;

// The tile of a whole-image view with cells of 128 >> K pixels.
template <class Info, int K>
using CViewTile = CImageTileInfo<Info, CVirtualTileBuffer<Info, CImageTileBuffer<Info>, K, 7, 256>>;

template <class Tile>
struct BlockTileTraits {
  static constexpr bool kIsBlock = false;
};
template <class Info, int N>
struct BlockTileTraits<CBlockTile<Info, N>> {
  static constexpr bool kIsBlock = true;
  using InfoType = Info;
  using ImageType = CBlockImage<Info, N>;
  static constexpr int kBlockSize = N;
};

template <class Tile>
struct ViewTileTraits {
  static constexpr bool kIsView = false;
};
template <class Info, class Buffer, int K, int CellShift, int TableCells>
struct ViewTileTraits<CImageTileInfo<Info, CVirtualTileBuffer<Info, Buffer, K, CellShift, TableCells>>> {
  static constexpr bool kIsView = true;
  static constexpr int32_t kCellSize = CVirtualTileBuffer<Info, Buffer, K, CellShift, TableCells>::kCellSize;
};

// The pixel format of any tile type of the three kinds.
template <class Tile, bool = BlockTileTraits<Tile>::kIsBlock>
struct TileFormat {
  using Info = typename Tile::InfoType;
};
template <class Tile>
struct TileFormat<Tile, true> {
  using Info = typename BlockTileTraits<Tile>::InfoType;
};
template <class Tile>
using TileInfoOf = typename TileFormat<Tile>::Info;

template <class Info>
inline constexpr bool kIsYccFormat = std::is_same_v<Info, YCC16Info> || std::is_same_v<Info, YCCT16Info>;
template <class Info>
inline constexpr bool kIsRgbFormat =
    std::is_same_v<Info, RRGGBB8Info> || std::is_same_v<Info, RRGGBBAA8Info> ||
    std::is_same_v<Info, RRGGBB16Info> || std::is_same_v<Info, RRGGBBAA16Info> ||
    std::is_same_v<Info, MERGEDRGB8Info> || std::is_same_v<Info, MERGEDRGBA8Info>;
template <class Info>
inline constexpr bool kIs8BitFormat = sizeof(typename Info::Sample) == 1;

// The value range of logical channel c of a format: the working ranges for Y, C1, C2 (and 0..65535 for T),
// 0..255 for 8-bit samples and 0..65535 for every other channel.
template <class Info>
constexpr int32_t ChannelMin(int channel) {
  if constexpr (kIsYccFormat<Info>) return (channel == kC1 || channel == kC2) ? kYccMinChroma : 0;
  return 0;
}
template <class Info>
constexpr int32_t ChannelMax(int channel) {
  if constexpr (kIsYccFormat<Info>) {
    if (channel == kY) return kYccMaxY;
    if (channel == kC1 || channel == kC2) return kYccMaxChroma;
    return 65535;
  }
  return kIs8BitFormat<Info> ? 255 : 65535;
}

// Kernels read their work item's stop byte at row boundaries; it only ever goes from 0 to non-zero.
inline bool IsStopRequested(const CancelFlag* stop) {
  return stop != nullptr && stop->load(std::memory_order_relaxed) != 0;
}

// True when every tile of the image is of the given tile class: factories check this before they hand an image's
// tiles to kernels that address pixels through that class.
template <class Tile>
bool HasTilesOf(const CImage& image) {
  for (int32_t i = 0; i < image.GetTileCount(); ++i) {
    if (dynamic_cast<const Tile*>(image.GetTile(i)) == nullptr) return false;
  }
  return true;
}

}  // namespace VLAPIEX
