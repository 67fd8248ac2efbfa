// Small 8-bit view images of a rectangle of a picture for the filter window and the standalone program: the
// rectangle is copied into a one-tile image and, when it is larger than the asked size on both sides, scaled down
// bilinearly to fit it.
#pragma once

#include <cstdint>

#include "app/image_data_provider.h"
#include "image/image.h"

namespace VLAPIEX {

// A new RGB8 (RGBA8 for four-channel pictures) view image of the rectangle, scaled down so that its longer side
// is about size when size is below both sides; null for no picture, an empty rectangle, size below 16 or a
// rectangle larger than the picture. The picture must hold 8-bit pixels in plain tiles. The caller owns it.
CImage* MakeViewImage(CImage* image, const ImageRect& rect, int32_t size);
// Copy the rectangle's pixels of the picture (3 or 4 bytes each, in their stored order) into the top-left of a
// destination with exactly one tile; nothing otherwise.
void CopyRegionToImageRGB8(CImage* image, CImage* destination, const ImageRect& rect);
void CopyRegionToImageRGBA8(CImage* image, CImage* destination, const ImageRect& rect);
// The scale (1/1024 units, even) that MakeViewImage reduces a width x height rectangle by for a size.
int32_t ViewImageScale(int32_t width, int32_t height, int32_t size);

}  // namespace VLAPIEX
