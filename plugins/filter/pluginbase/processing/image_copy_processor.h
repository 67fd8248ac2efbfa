// Copy and conversion processors: copy one tile into a tile of the same size and place, converting the pixel
// format on the way. This is how RGB images enter the luminance/chroma working space (as typed tiles or into the
// engine's block image), how the luminance plane is split off the block image, how any image becomes one
// contiguous 8-bit BGR buffer, and how view and mask tiles are duplicated.
//
// One template, instantiated per (source tile, destination tile) pair; the kernel is chosen at compile time by
// the kinds of the two tiles:
//   typed  -> typed   pixel by pixel, source rows top to bottom, rows advancing by each tile's own stride (rows of
//                     one interleaved format, luminance/chroma aside, as bytes);
//   typed  -> block   the source tile walked the same way into the blocks under the destination tile, which must
//                     start on a block corner; values limited to their channel's range and stored as 16 bits;
//   block  -> block   the Y of every block the source tile touches, whole blocks (pixels past the image edge too);
//   view   -> view    through the cell tables; a destination smaller than the source takes the source's extra
//                     columns and rows on its last column and row.
// The stop flag is read on entry and after every row whose index is a multiple of 8 (for block-to-block copies,
// the row index inside its block). Where tile sizes differ, only the common part is copied.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "image/block_image.h"
#include "image/image.h"
#include "image/image_tile_buffer.h"
#include "processing/image_processor.h"
#include "processing/tile_kinds.h"
#include "processing/ycc_conversion.h"

namespace VLAPIEX {

namespace copy_kernels {

// One pixel from source format S to destination format D; channels are logical (kRed, kY, ...) in both arrays.
template <class S, class D>
inline void ConvertPixel(const int32_t (&in)[4], int32_t (&out)[4]) {
  if constexpr (std::is_same_v<S, D> && !kIsYccFormat<D>) {
    for (int c = 0; c < D::kChannels; ++c) out[c] = in[c];
  } else if constexpr (kIsYccFormat<D> && kIsRgbFormat<S>) {
    const auto widen = [](int32_t value) { return kIs8BitFormat<S> ? Widen8To16(value) : value; };
    const YccValue ycc = RgbToYcc16(widen(in[kRed]), widen(in[kGreen]), widen(in[kBlue]));
    out[kY] = ycc.y, out[kC1] = ycc.c1, out[kC2] = ycc.c2;
    if constexpr (D::kChannels == 4) out[kT] = S::kChannels == 4 ? widen(in[kAlpha]) : 65535;
  } else if constexpr (kIsYccFormat<D> && kIsYccFormat<S>) {
    for (int c = 0; c < D::kChannels; ++c) {
      const int32_t value = c < S::kChannels ? in[c] : 65535;
      out[c] = std::clamp(value, ChannelMin<D>(c), ChannelMax<D>(c));
    }
  } else if constexpr (kIsRgbFormat<D> && kIsRgbFormat<S>) {
    // Alpha changes depth like the colours: copied as it stands, a 16-bit alpha would keep only its low byte.
    for (int c = 0; c < std::min(S::kChannels, D::kChannels); ++c) {
      const int32_t wide = kIs8BitFormat<S> ? Widen8To16(in[c]) : in[c];
      out[c] = kIs8BitFormat<D> ? Narrow16To8(wide) : wide;
    }
    if constexpr (D::kChannels == 4 && S::kChannels != 4) out[kAlpha] = ChannelMax<D>(kAlpha);
  } else if constexpr (kIsRgbFormat<D> && kIsYccFormat<S>) {
    const Rgb16Value rgb = Ycc16ToRgb16(in[kY], in[kC1], in[kC2]);
    const int32_t wide[3] = {rgb.r, rgb.g, rgb.b};
    for (int c = 0; c < 3; ++c) out[c] = kIs8BitFormat<D> ? Narrow16To8(wide[c]) : wide[c];
    if constexpr (D::kChannels == 4) out[kAlpha] = ChannelMax<D>(kAlpha);
  } else {
    static_assert(std::is_same_v<S, D>, "no conversion between these formats");
  }
}

// typed -> typed: rows firstRow .. endRow - 1 of those both tiles have, so that several threads may each copy a
// band of one tile.
template <class SourceTile, class DestinationTile>
bool CopyTypedRows(const SourceTile& source, const DestinationTile& destination, int32_t firstRow, int32_t endRow,
                   const CancelFlag* stop) {
  using S = typename SourceTile::InfoType;
  using D = typename DestinationTile::InfoType;
  const int32_t width = std::min(source.GetWidth(), destination.GetWidth());
  const int32_t height = std::min({source.GetHeight(), destination.GetHeight(), endRow});
  // Interleaved pixels of one format (other than the limited luminance/chroma) are the same bytes on both sides.
  constexpr bool kSameBytes = std::is_same_v<S, D> && !kIsYccFormat<D> &&
                              std::is_same_v<typename SourceTile::BufferType, CImageTileBuffer<S>> &&
                              std::is_same_v<typename DestinationTile::BufferType, CImageTileBuffer<D>>;
  if constexpr (kSameBytes) {
    const size_t rowBytes = width > 0 ? static_cast<size_t>(width) * S::kBytesPerPixel : 0;
    for (int32_t y = std::max(firstRow, 0); y < height; ++y) {
      std::memcpy(destination.RowAddress(y), source.RowAddress(y), rowBytes);
      if (y % 8 == 0 && IsStopRequested(stop)) return false;
    }
    return true;
  }
  for (int32_t y = std::max(firstRow, 0); y < height; ++y) {
    const typename S::Sample* in[S::kChannels];
    typename D::Sample* out[D::kChannels];
    for (int c = 0; c < S::kChannels; ++c) in[c] = source.ChannelRow(y, c);
    for (int c = 0; c < D::kChannels; ++c) out[c] = destination.ChannelRow(y, c);
    for (int32_t x = 0; x < width; ++x) {
      int32_t from[4] = {0, 0, 0, 0}, to[4] = {0, 0, 0, 0};
      for (int c = 0; c < S::kChannels; ++c) from[c] = in[c][x * SourceTile::kSampleStep];
      ConvertPixel<S, D>(from, to);
      for (int c = 0; c < D::kChannels; ++c) {
        out[c][x * DestinationTile::kSampleStep] = static_cast<typename D::Sample>(to[c]);
      }
    }
    if (y % 8 == 0 && IsStopRequested(stop)) return false;
  }
  return true;
}

// typed -> typed, every row.
template <class SourceTile, class DestinationTile>
bool CopyTypedTile(const SourceTile& source, const DestinationTile& destination, const CancelFlag* stop) {
  return CopyTypedRows(source, destination, 0, std::min(source.GetHeight(), destination.GetHeight()), stop);
}

// typed -> block.
template <class SourceTile, class DestinationTile>
bool CopyTypedTileToBlocks(const SourceTile& source, CImageTile* destination, const CancelFlag* stop) {
  using S = typename SourceTile::InfoType;
  using D = typename BlockTileTraits<DestinationTile>::InfoType;
  constexpr int N = BlockTileTraits<DestinationTile>::kBlockSize;
  constexpr int kChannels = D::kChannels;
  CBlockTileIterator blocks;
  blocks.Init<D, N>(destination);
  if (blocks.image == nullptr || destination->GetX0() % N != 0 || destination->GetY0() % N != 0) return false;
  const int32_t width =
      std::min({source.GetWidth(), destination->GetWidth(), (blocks.endBlockColumn - blocks.firstBlockColumn) * N});
  const int32_t height =
      std::min({source.GetHeight(), destination->GetHeight(), (blocks.endBlockRow - blocks.firstBlockRow) * N});
  for (int32_t y = 0; y < height; ++y) {
    const typename S::Sample* in[S::kChannels];
    for (int c = 0; c < S::kChannels; ++c) in[c] = source.ChannelRow(y, c);
    const int32_t blockRow = blocks.firstBlockRow + y / N;
    const int32_t rowOffset = (y % N) * N * kChannels;
    for (int32_t blockX = 0; blockX < width; blockX += N) {
      uint16_t* out = blocks.GetBlock(blocks.firstBlockColumn + blockX / N, blockRow) + rowOffset;
      const int32_t count = std::min(N, width - blockX);
      for (int32_t i = 0; i < count; ++i, out += kChannels) {
        const int32_t x = blockX + i;
        int32_t from[4] = {0, 0, 0, 0}, to[4] = {0, 0, 0, 0};
        for (int c = 0; c < S::kChannels; ++c) from[c] = in[c][x * SourceTile::kSampleStep];
        ConvertPixel<S, D>(from, to);
        // Chroma is stored as signed 16 bits in the unsigned cell: the conversion wraps modulo 2^16.
        for (int c = 0; c < kChannels; ++c) out[c] = static_cast<uint16_t>(to[c]);
      }
    }
    if (y % 8 == 0 && IsStopRequested(stop)) return false;
  }
  return true;
}

// block -> block: the first channel of every block the source tile touches, whole blocks.
template <class SourceTile, class DestinationTile>
bool CopyBlockPlane(CImageTile* source, CImageTile* destination, const CancelFlag* stop) {
  using S = typename BlockTileTraits<SourceTile>::InfoType;
  using D = typename BlockTileTraits<DestinationTile>::InfoType;
  constexpr int N = BlockTileTraits<SourceTile>::kBlockSize;
  static_assert(N == BlockTileTraits<DestinationTile>::kBlockSize, "planes are copied between equal block grids");
  static_assert(D::kChannels == 1, "the destination is a one-channel plane");
  CBlockTileIterator from, to;
  from.Init<S, N>(source);
  to.Init<D, N>(destination);
  if (from.image == nullptr || to.image == nullptr) return false;
  const int32_t endRow = std::min(from.endBlockRow, to.blockRows);
  const int32_t endColumn = std::min(from.endBlockColumn, to.blockColumns);
  for (int32_t blockRow = from.firstBlockRow; blockRow < endRow; ++blockRow) {
    for (int32_t row = 0; row < N; ++row) {
      for (int32_t blockColumn = from.firstBlockColumn; blockColumn < endColumn; ++blockColumn) {
        const uint16_t* in = from.GetBlock(blockColumn, blockRow) + row * N * S::kChannels;
        uint16_t* out = to.GetBlock(blockColumn, blockRow) + row * N;
        for (int32_t x = 0; x < N; ++x) out[x] = in[x * S::kChannels];
      }
      if (row % 8 == 0 && IsStopRequested(stop)) return false;
    }
  }
  return true;
}

// view -> view, through both cell tables.
template <class ViewTile>
bool CopyViewTile(const ViewTile& source, const ViewTile& destination, const CancelFlag* stop) {
  constexpr int32_t kCell = ViewTileTraits<ViewTile>::kCellSize;
  constexpr int kChannels = ViewTile::InfoType::kChannels;
  const auto& from = source.GetBuffer();
  const auto& to = destination.GetBuffer();
  const int32_t sourceWidth = source.GetWidth(), sourceHeight = source.GetHeight();
  const int32_t destinationWidth = destination.GetWidth(), destinationHeight = destination.GetHeight();
  if (destinationWidth <= 0 || destinationHeight <= 0) return true;
  for (int32_t y = 0; y < sourceHeight; ++y) {
    const int32_t targetY = std::min(y, destinationHeight - 1);
    int32_t x = 0;
    // Inside one cell both views address contiguous pixels.
    while (x < std::min(sourceWidth, destinationWidth)) {
      const int32_t spanEnd = std::min({sourceWidth, destinationWidth, (x / kCell + 1) * kCell});
      const auto* in = from.GetPixelAddress(x, y);
      auto* out = to.GetPixelAddress(x, targetY);
      if (in != nullptr && out != nullptr) std::copy(in, in + (spanEnd - x) * kChannels, out);
      x = spanEnd;
    }
    for (; x < sourceWidth; ++x) {
      const auto* in = from.GetPixelAddress(x, y);
      auto* out = to.GetPixelAddress(destinationWidth - 1, targetY);
      if (in != nullptr && out != nullptr) std::copy(in, in + kChannels, out);
    }
    if (y % 8 == 0 && IsStopRequested(stop)) return false;
  }
  return true;
}

template <class SourceTile, class DestinationTile>
bool CopyTile(CImageTile* source, CImageTile* destination, const CancelFlag* stop) {
  if constexpr (BlockTileTraits<SourceTile>::kIsBlock) {
    return CopyBlockPlane<SourceTile, DestinationTile>(source, destination, stop);
  } else if constexpr (BlockTileTraits<DestinationTile>::kIsBlock) {
    return CopyTypedTileToBlocks<SourceTile, DestinationTile>(static_cast<const SourceTile&>(*source), destination,
                                                              stop);
  } else if constexpr (ViewTileTraits<SourceTile>::kIsView) {
    static_assert(std::is_same_v<SourceTile, DestinationTile>, "views are copied into views of the same kind");
    return CopyViewTile(static_cast<const SourceTile&>(*source), static_cast<const DestinationTile&>(*destination),
                        stop);
  } else {
    return CopyTypedTile(static_cast<const SourceTile&>(*source), static_cast<const DestinationTile&>(*destination),
                         stop);
  }
}

}  // namespace copy_kernels

template <class SourceTile, class DestinationTile>
class CImageCopyProcessor : public CImageProcessor {
 public:
  void* Prepare(CImage*, CImage*, const void*) override { return PrepareEmptyContext(); }
  void FreeContext(void* context) override { FreeEmptyContext(context); }
  bool ProcessTile(CImageTile* source, CImageTile* destination, void*, const CancelFlag* stop) override {
    if (source == nullptr || destination == nullptr || IsStopRequested(stop)) return false;
    return copy_kernels::CopyTile<SourceTile, DestinationTile>(source, destination, stop);
  }
};

// The engine's copy of its source image into the luminance/chroma block image (the replacement for the smoothing
// when its amount is 0). 16-bit sources (type 2) always copy RGB16 or RGBA16 into 128-pixel blocks; otherwise the
// level shift decides: 0 copies RGB8 or RGBA8 into 128-pixel blocks, 1 copies a YCC16 or YCCT16 level into 128,
// any other shift into 64-pixel blocks. Null when the processor cannot be allocated. The caller owns it.
CImageProcessor* CreateImageCopyProcessor(int32_t typeCode, bool hasAlpha, int32_t shift);

// The copy of the block image's Y into a Y_16 plane of the same block size (128 for shifts up to 1, else 64).
CImageProcessor* CreateYPlaneCopyProcessor(bool hasAlpha, int32_t shift);

// A new image of type 3 (three-channel 8-bit BGR in one contiguous buffer whose rows are width x 3 bytes rounded
// up to 16, starting at the data of tile 0) with the source's size and tile grid, filled from the source. Null for
// a null source, one without tiles, a format other than RGB8/RGBA8/RGB16/RGBA16/YCC16/YCCT16 in plain typed
// tiles, or a source too small for a whole-image buffer (a side below 64 pixels, or 24 for small images).
// The caller owns the result.
CImage* CopyToMergedRgb8Image(CImage* source);

}  // namespace VLAPIEX
