// A typed image: an image whose tiles are all of one typed-tile class, whatever its type code. The pipeline
// allocates its intermediate images this way (pyramid levels, half-size copies). Made empty, given its format by
// its creator (SetFormat), laid out once (usually RescaleTileLayout from the image it derives from), deleted by
// its owner.
#pragma once

#include "image/image.h"
#include "image/image_tile_info.h"

namespace VLAPIEX {

template <class TileInfo>
class CGenericImage : public CImage {
 public:
  using TileType = TileInfo;

  // The empty image with the pixel size field holding the tile type's bytes per pixel.
  CGenericImage() { SetPixelSize(TileInfo::kBytesPerPixel); }

  bool CreateTiles(CTileList& tiles, const CTileList& prototypes, int count, bool view) override {
    BuildTypedTiles<TileInfo>(*this, tiles, prototypes, count, view);
    return true;
  }

  TileInfo* GetTypedTile(int32_t index) const { return static_cast<TileInfo*>(GetTile(index)); }
};

}  // namespace VLAPIEX
