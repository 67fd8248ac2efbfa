// The display image: a tiled 8-bit RGB or RGBA image whose tiles are display tiles (view_image_tile.h). The viewer
// draws from display images and from display pyramids of them, never from the working images; owners rewrite a
// display image's pixels through processors and then drop the tiles' cached bitmaps (ReleaseTileBitmaps), so that
// the next drawing rebuilds them.
//
// A display image has no whole-image buffer of its own: laid out without the view flag, every tile owns rows padded
// to 4 bytes and starts invalid; with the view flag, tiles carry rectangles only (the viewer's layouts at 100 % and
// above, which draw the tiles of another image stretched into them). The typed-tile builder of CGenericImage is
// exactly that rule, so the tile factory is inherited.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "filterui/view/view_image_tile.h"
#include "image/generic_image.h"
#include "image/image.h"
#include "image/pixel_formats.h"

namespace VLAPIEX {

class CViewImageBase {
 public:
  virtual ~CViewImageBase() = default;
  // Releases the cached bitmaps of every tile whose linear index is not in keep (null keeps none); returns the
  // number of tiles.
  virtual int32_t ReleaseTileBitmaps(const std::vector<int32_t>* keep) = 0;
};

template <class Info>
class CViewImage : public CGenericImage<CViewImageTile<Info>>, public virtual CViewImageBase {
 public:
  // The empty image, described as 8-bit RGB until its owner gives it the format of the image it shows.
  CViewImage() { this->SetFormat(kImageTypeRgb8, 3, 24); }

  int32_t ReleaseTileBitmaps(const std::vector<int32_t>* keep) override {
    const int32_t count = this->GetTileCount();
    for (int32_t i = 0; i < count; ++i) {
      if (keep != nullptr && std::find(keep->begin(), keep->end(), i) != keep->end()) continue;
      this->GetTypedTile(i)->ReleaseBitmaps();
    }
    return count;
  }
};

using CViewImageRGB8 = CViewImage<RRGGBB8Info>;
using CViewImageRGBA8 = CViewImage<RRGGBBAA8Info>;

// A new empty display image of the kind that shows an image of channelCount channels: RGBA for 4, RGB otherwise.
std::unique_ptr<CImage> CreateViewImage(int32_t channelCount);

// A new display image with the pixels of an 8-bit RGB or RGBA image whose tiles are plain 8-bit tiles (a reduced
// copy made for a small view, say), laid out like it. Hosts draw only display tiles, so an image handed to a host
// for drawing goes through this first. Null for any other image or when it cannot be laid out.
std::unique_ptr<CImage> CopyToViewImage(CImage* image);

// The display-image interface of an image, or null when it is not a display image.
CViewImageBase* AsViewImage(CImage* image);

// The colour of pixel (x, y) of a display image (image coordinates, rows as the tiles hold them) as 0xRRGGBB, read
// from the tile that holds it at that tile's row stride. False, with colour unchanged, when the image is not a
// display image or no tile with pixels holds the point.
bool ReadViewImagePixel(const CImage* image, int32_t x, int32_t y, int32_t& colour);

}  // namespace VLAPIEX
