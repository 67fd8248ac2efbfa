// Typed tiles: a tile with the bytes per pixel and row stride of its pixel format and a tile buffer (the second
// template argument) that maps pixel and channel to memory. Kernels are templates over the tile type and reach
// pixels only through it:
//
//   using Tile = CImageTileInfo<RRGGBB8Info, CImageTileBuffer<RRGGBB8Info>>;
//   for (int y = 0; y < tile.GetHeight(); ++y) {
//     const auto* red = tile.ChannelRow(y, kRed);            // logical channel, whatever the memory order
//     for (int x = 0; x < tile.GetWidth(); ++x) sum += red[x * Tile::kSampleStep];
//   }
//
// Coordinates are tile-local: (0, 0) is the tile's top-left pixel, image pixel (x0, y0). The row stride is in
// bytes. Owning tiles pad rows to 4 bytes; view tiles use the image's row stride and point into its whole-image
// buffer. BuildTypedTiles is the tile-set builder that every typed image's CreateTiles runs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#include "image/image.h"
#include "platform/os/zeroed_memory.h"
#include "image/image_tile.h"
#include "image/image_tile_buffer.h"

namespace VLAPIEX {

template <class Info, class Buffer>
class CImageTileInfo : public CImageTile {
 public:
  using InfoType = Info;
  using BufferType = Buffer;
  using Sample = typename Info::Sample;
  static constexpr int kBytesPerPixel = Info::kBytesPerPixel;
  static constexpr int kSampleStep = Buffer::kSampleStep;

  CImageTileInfo(CImage* owner, int32_t rowStride, int32_t bytesPerPixel)
      : CImageTile(owner), bytesPerPixel_(bytesPerPixel), rowStride_(rowStride) {}

  int32_t GetBytesPerPixel() const { return bytesPerPixel_; }
  int32_t GetRowStride() const { return rowStride_; }
  // Tiles re-pointed at another buffer take its row stride.
  void SetRowStride(int32_t rowStride) { rowStride_ = rowStride; }

  // Logical channel c of pixel (0, y): step kSampleStep samples per pixel along the row.
  Sample* ChannelRow(int32_t y, int channel) const {
    return reinterpret_cast<Sample*>(GetData() + int64_t{y} * rowStride_ +
                                     Buffer::ChannelOffsetBytes(channel, rowStride_, GetHeight()));
  }
  // Logical channel c of pixel (x, y).
  Sample* ChannelAddress(int32_t x, int32_t y, int channel) const {
    return ChannelRow(y, channel) + int64_t{x} * kSampleStep;
  }
  // First byte of row y (for an interleaved buffer the pixels of the row follow one another from here).
  uint8_t* RowAddress(int32_t y) const { return GetData() + int64_t{y} * rowStride_; }

  Buffer& GetBuffer() { return buffer_; }
  const Buffer& GetBuffer() const { return buffer_; }

 private:
  int32_t bytesPerPixel_;
  int32_t rowStride_;
  Buffer buffer_;
};

// Tile-set builder for typed tiles of class Tile (constructed as Tile(owner, rowStride, bytesPerPixel)). Appends
// one tile per prototype (the first count of them) to tiles and reports nothing; the calling layout compares the
// number made with the number asked for. Nothing is made for an image without format. With view set and a
// whole-image buffer, tiles view that buffer at its row stride and start valid; with view set and no buffer they
// have no pixels and start invalid; without view they own uninitialised rows padded to 4 bytes and start valid
// only when the image has a whole-image buffer. A tile whose memory cannot be had ends the build early. The tile's
// buffer type sizes owned rows and pixel blocks.
template <class Tile>
void BuildTypedTiles(CImage& image, CTileList& tiles, const CTileList& prototypes, int count, bool view) {
  if (count <= 0) return;
  if (image.GetTypeCode() == kImageTypeNone || image.GetChannelCount() <= 0 || image.GetPixelSize() <= 0) return;
  constexpr int32_t bytesPerPixel = Tile::kBytesPerPixel;
  const bool hasBuffer = image.HasWholeImageBuffer();
  const bool viewBuffer = view && hasBuffer;
  const size_t end = std::min(static_cast<size_t>(count), prototypes.size());
  CTileList made;
  for (size_t i = 0; i < end; ++i) {
    const CImageTile& prototype = *prototypes[i];
    using Buffer = typename Tile::BufferType;
    int64_t rowStride = Buffer::OwnRowStride(prototype.GetWidth());
    if (viewBuffer) rowStride = image.GetRowStride();
    if (rowStride < 0 || rowStride > std::numeric_limits<int32_t>::max() || prototype.GetHeight() < 0) break;
    auto tile = std::make_unique<Tile>(&image, static_cast<int32_t>(rowStride), bytesPerPixel);
    tile->CopyPlacement(prototype);
    tile->SetValid(hasBuffer);
    if (viewBuffer) {
      tile->SetData(image.GetBuffer() + int64_t{image.GetRowStride()} * prototype.GetY0() +
                        int64_t{prototype.GetX0()} * bytesPerPixel,
                    false);
    } else if (!view) {
      const int64_t bytes = Buffer::OwnBytes(static_cast<int32_t>(rowStride), prototype.GetHeight());
      auto* data = static_cast<uint8_t*>(vl::os::AllocatePixels(static_cast<size_t>(bytes)));
      if (data == nullptr) break;
      tile->SetData(data, true);
    }
    made.push_back(std::move(tile));
  }
  for (auto& tile : made) tiles.push_back(std::move(tile));
}

}  // namespace VLAPIEX
