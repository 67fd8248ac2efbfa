// Buffer images: a one-tile image over a scratch buffer that someone else owns. The smoothing sees its per-level
// buffers through them, so that the passes and the doubling read and write level buffers exactly like the tiles of
// the working pyramid. Every use re-points the tile at the buffer with the size of the moment (AttachBuffer), so
// one allocation serves tiles of any size up to the level's largest.
#pragma once

#include <cstdint>

#include "image/generic_image.h"
#include "image/image_tile_info.h"

namespace VLAPIEX {

template <class Info>
class CBufferTile : public CImageTileInfo<Info, CImageTileBuffer<Info>> {
 public:
  CBufferTile(CImage* owner, int32_t rowStride, int32_t bytesPerPixel)
      : CImageTileInfo<Info, CImageTileBuffer<Info>>(owner, rowStride, bytesPerPixel) {}
};

template <class Info>
class CBufferImage : public CGenericImage<CBufferTile<Info>> {
 public:
  using Tile = CBufferTile<Info>;

  // An image of width x height pixels of Info (type code, channel count, pixel size in bytes) with a grid of one
  // tile and no pixels until AttachBuffer.
  CBufferImage(int32_t width, int32_t height) {
    this->SetFormat(Info::kTypeCode, Info::kChannels, Info::kBytesPerPixel);
    this->SetSize(width, height);
    this->SetRowStride(width * Info::kBytesPerPixel);
    this->BuildTileLayout(width > 0 ? width : 1, height > 0 ? height : 1, true);
  }

  Tile* GetBufferTile() const { return this->GetTypedTile(0); }

  // Re-points the tile at buffer (not owned): rectangle (0, 0, width, height), the row bytes, and the image's size.
  // The tile's origin is left as it was; the caller sets it.
  Tile* AttachBuffer(void* buffer, int32_t width, int32_t height, int32_t rowBytes) {
    Tile* tile = GetBufferTile();
    if (tile == nullptr) return nullptr;
    tile->SetData(static_cast<uint8_t*>(buffer), false);
    tile->SetRect(0, 0, width, height);
    tile->SetRowStride(rowBytes);
    this->SetSize(width, height);
    this->SetRowStride(rowBytes);
    return tile;
  }
};

}  // namespace VLAPIEX
