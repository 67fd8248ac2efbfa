// The display pyramid: a chain of display images, each the one below it halved on the same tile grid, built from
// one source image so that every zoom below 100 % is drawn from the nearest larger level. Level 0 is a display copy
// of the source (tile by tile, same rectangles); UpdateLevels refreshes the levels above a given one by bilinear
// halving, with the only-dirty rule (a level tile is recomputed when the tile below it is valid and it is not).
// A source without a valid tile (a render's destination before the render) is only laid out: its levels stay
// invalid until something is written into them.
//
// The pyramid is the shared pyramid template over display images: its levels are CViewImage objects, so the owner
// can drop their cached bitmaps (AsViewImage(level)->ReleaseTileBitmaps). It belongs to the user-interface thread.
#pragma once

#include <cstdint>
#include <memory>

#include "filterui/view/view_image.h"
#include "image/image.h"
#include "image/image_pyramid.h"
#include "processing/image_pyramid_info.h"

namespace VLAPIEX {

template <class Info>
using CViewImagePyramid = CImagePyramidInfo<CViewImage<Info>>;

// Sets the pyramid up over source with levelCount levels, none of them external, averaging mode, and fills every
// level: level 0 copied from source (each tile taking its source tile's valid flag), the levels above recomputed
// from it. The source is an 8-bit image with the pyramid's channel count in typed tiles (display tiles included);
// a 16-bit RGB or RGBA source is narrowed to 8 bits on the copy, and its levels are then described as the 8-bit
// images they are. Returns false, with the pyramid left empty, for a source without tiles or of another format,
// a level count below 1, or when a level could not get a tile for every source tile.
template <class Info>
bool InitViewImagePyramid(CViewImagePyramid<Info>& pyramid, CImage* source, int levelCount);

// A new display pyramid of the kind that shows source (RGBA for 4 channels, RGB for 3), set up as above; null when
// InitViewImagePyramid refuses the source.
std::unique_ptr<CImagePyramid> CreateViewImagePyramid(CImage* source, int levelCount);

extern template bool InitViewImagePyramid<RRGGBB8Info>(CViewImagePyramid<RRGGBB8Info>&, CImage*, int);
extern template bool InitViewImagePyramid<RRGGBBAA8Info>(CViewImagePyramid<RRGGBBAA8Info>&, CImage*, int);

}  // namespace VLAPIEX
