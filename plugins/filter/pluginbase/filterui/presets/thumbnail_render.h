// The rendering of one thumbnail: a value list run through the image engine on a reduced copy of the picture,
// then shrunk into the thumbnail box as rows ready to draw. Runs on any thread: it touches nothing shared but the
// read-only source.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/values/sdk_value_list.h"

namespace VLAPIEX {
class CImage;
}

// An 8-bit RGB picture, rows top first without padding.
struct ThumbnailSource {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// A picture ready to draw: blue, green, red per pixel, rows top first, padded to 4 bytes.
struct ThumbnailPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgrRows;
  int Stride() const { return (width * 3 + 3) & ~3; }
};

// The smallest source the engine's luminance/chroma pyramid can be built on (shorter side).
inline constexpr int kThumbnailSourceMinSide = 64;

// The image reduced so that its longer side is `side` (kept as it is when smaller); null for an image that is not
// 8-bit RGB or RGBA in plain tiles or whose reduced copy is smaller than kThumbnailSourceMinSide.
std::unique_ptr<ThumbnailSource> MakeThumbnailSource(VLAPIEX::CImage* image, int side);
// The source rendered with the values by the image engine and fitted into width x height (aspect kept). False when
// the engine refuses the source or the values, or when stop is set before the end.
bool RenderThumbnail(const ThumbnailSource& source, const CSDKValueList& values, int width, int height,
                     ThumbnailPicture& out, const std::atomic<uint8_t>* stop);
// The picture fitted into width x height by area averaging (never enlarged).
ThumbnailPicture FitThumbnail(const ThumbnailSource& picture, int width, int height);
