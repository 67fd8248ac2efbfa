// The viewer's zoom arithmetic. A zoom is an integer in 1/1024 of full size (1024 = 100 %); the percent shown and
// compared is int(zoom x 100 / 1024 + 0.5). Below 100 % a requested zoom is snapped so that every whole tile of the
// source's display level 0 scales to a whole multiple of a grid (32 or 16 pixels where the tile sizes allow):
// display tiles then meet without resampling across tile edges. Also the zoom steps of the zoom-in and zoom-out
// commands, the best fit of an image in a pane, the display pyramid level that serves a zoom, and the conversions
// between image and display sizes.
#pragma once

#include <cstdint>

#include "image/image.h"

namespace VLAPIEX {

class CViewZoom {
 public:
  static constexpr int kMinimumPercent = 10;
  static constexpr int kMaximumPercent = 400;

  // The zoom for a percent, snapped to level0's tiles (no snapping at 100 % and above or without an image):
  // z = percent x 1024 / 100; m = the smallest width or height of the tiles outside the last tile row and column
  // (at most 2048), g = the greatest common divisor of those sizes, taken down to 32 or 16 when it is a multiple
  // of them; the result is max(int(m x z / 1024 / g + 0.5), 1) x g x 1024 / m for z > 0.
  static int32_t SnapZoom(int percent, const CImage* level0);
  // The percent of a zoom, rounded half up.
  static int GetZoomPercent(int32_t zoom);

  // The next step up from a percent (5, 25, 50, 100, 200, 400; 400 past the last step) and down (10, 25, 50, 100,
  // 200, 400; 10 below the first).
  static int ZoomInPercent(int percent);
  static int ZoomOutPercent(int percent);

  // The percent at which an image of imageWidth x imageHeight fits a pane of paneWidth x paneHeight with 5 pixels
  // to spare, limited to 10 .. 400; 100 for an empty image.
  static float GetBestFitZoom(int32_t paneWidth, int32_t paneHeight, int32_t imageWidth, int32_t imageHeight);

  // The display pyramid level that serves a zoom: 0 above 50 %, 1 above 25 %, 2 above 12.5 %, else 3.
  static int GetLevelForZoom(int32_t zoom);

  // Image size to display size, int(size x zoom / 1024 + 0.5), and back, int(size / (zoom / 1024) + 0.5).
  static int32_t ImageToDisplay(int32_t size, int32_t zoom);
  static int32_t DisplayToImage(int32_t size, int32_t zoom);
};

}  // namespace VLAPIEX
