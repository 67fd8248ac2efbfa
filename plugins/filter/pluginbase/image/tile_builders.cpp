// The tile builders of the base image, one per typed-tile format.
#include "image/image.h"
#include "image/image_tile_info.h"

namespace VLAPIEX {

namespace {
// PlainTile pairs a format's Info with the plain tile buffer, so every builder below makes tiles
// whose pixels sit in an ordinary buffer and not in a cell table.
template <class Info>
using PlainTile = CImageTileInfo<Info, CImageTileBuffer<Info>>;
}  // namespace

// Expands to one CImage member per format that hands the tile list, prototypes, count and view
// flag unchanged to BuildTypedTiles. The format's tile type is thus fixed at compile time.
#define VL_DEFINE_TILE_BUILDER(Name, Info)                                                     \
  void CImage::Name(CTileList& tiles, const CTileList& prototypes, int count, bool view) {    \
    BuildTypedTiles<PlainTile<Info>>(*this, tiles, prototypes, count, view);                  \
  }

// Each name must match a CImage member declared with this signature, or the definition does not
// compile.
VL_DEFINE_TILE_BUILDER(CreateTilesM8, M8_Info)
VL_DEFINE_TILE_BUILDER(CreateTilesM16, M16_Info)
VL_DEFINE_TILE_BUILDER(CreateTilesY16, Y_16Info)
VL_DEFINE_TILE_BUILDER(CreateTilesRGB8, RRGGBB8Info)
VL_DEFINE_TILE_BUILDER(CreateTilesMergedRGB8, MERGEDRGB8Info)
VL_DEFINE_TILE_BUILDER(CreateTilesRGBA8, RRGGBBAA8Info)
VL_DEFINE_TILE_BUILDER(CreateTilesMergedRGBA8, MERGEDRGBA8Info)
VL_DEFINE_TILE_BUILDER(CreateTilesRGB16, RRGGBB16Info)
VL_DEFINE_TILE_BUILDER(CreateTilesRGBA16, RRGGBBAA16Info)
VL_DEFINE_TILE_BUILDER(CreateTilesHSL16, HSL16Info)
VL_DEFINE_TILE_BUILDER(CreateTilesYCC16, YCC16Info)
VL_DEFINE_TILE_BUILDER(CreateTilesYCCT16, YCCT16Info)

#undef VL_DEFINE_TILE_BUILDER

}  // namespace VLAPIEX
