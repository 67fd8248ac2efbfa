/*
 * Turns an Exif orientation into a linear map from stored to shown pixels, then finds where each
 * stored row lies in the shown buffer, so rows go straight into the upright picture.
 */
#include "platform/codecs/orientation_map.h"

COrientationMap MapStoredToShown(uint16_t orientation, int storedWidth, int storedHeight) {
  const int right = storedWidth - 1, bottom = storedHeight - 1;
  // Turned a quarter: the stored rows become the shown columns.
  const bool quarter = orientation >= 5 && orientation <= 8;
  COrientationMap map;
  map.shownWidth = quarter ? storedHeight : storedWidth;
  map.shownHeight = quarter ? storedWidth : storedHeight;
  // Orientation 1 and any value outside 2 to 8 keep the identity map. Case 6, stored 4 x 3: stored
  // (0, 0) lands at shown (2, 0), so the first stored row becomes the rightmost shown column.
  switch (orientation) {
    case 2: map.x0 = right; map.xx = -1; break;
    case 3: map.x0 = right; map.xx = -1; map.y0 = bottom; map.yy = -1; break;
    case 4: map.y0 = bottom; map.yy = -1; break;
    case 5: map.xx = 0; map.xy = 1; map.yx = 1; map.yy = 0; break;
    case 6: map.x0 = bottom; map.xx = 0; map.xy = -1; map.yx = 1; map.yy = 0; break;
    case 7: map.x0 = bottom; map.xx = 0; map.xy = -1; map.y0 = right; map.yx = -1; map.yy = 0; break;
    case 8: map.xx = 0; map.xy = 1; map.y0 = right; map.yx = -1; map.yy = 0; break;
    default: break;
  }
  return map;
}

CStoredRowPlace PlaceOfStoredRow(uint8_t* pixels, size_t stride, int pixelBytes, const COrientationMap& map,
                                 int storedY) {
  const auto rowBytes = static_cast<ptrdiff_t>(stride);
  // The first pixel is where stored x = 0 lands; each next stored pixel is yx rows and xx pixels
  // further on.
  return {pixels + (map.y0 + map.yy * storedY) * rowBytes + (map.x0 + map.xy * storedY) * pixelBytes,
          map.yx * rowBytes + map.xx * pixelBytes};
}
