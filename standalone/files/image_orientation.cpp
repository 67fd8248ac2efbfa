#include "standalone/files/image_orientation.h"

#include <FreeImage.h>

namespace {

// Orientations 2, 4, 5 and 7 are mirror images of 1, 3, 8 and 6: a left-right mirror, then the same turn.
bool IsMirrored(uint16_t orientation) {
  return orientation == 2 || orientation == 4 || orientation == 5 || orientation == 7;
}

// The turn that brings the (unmirrored) stored pixels upright, counter-clockwise as FreeImage turns.
double UprightAngle(uint16_t orientation) {
  switch (orientation) {
    case 3: case 4: return 180;
    case 5: case 8: return 90;
    case 6: case 7: return -90;
    default: return 0;
  }
}

bool Turn(CFreeImageBitmap& bitmap, double angle) {
  if (angle == 0) return true;
  bitmap.Reset(FreeImage_Rotate(bitmap.Get(), angle, nullptr));
  return static_cast<bool>(bitmap);
}

bool Mirror(CFreeImageBitmap& bitmap) {
  if (!FreeImage_FlipHorizontal(bitmap.Get())) return false;
  bitmap.Reset(bitmap.Get());
  return true;
}

}  // namespace

bool TurnUpright(CFreeImageBitmap& bitmap, uint16_t orientation) {
  if (IsMirrored(orientation) && !Mirror(bitmap)) return false;
  return Turn(bitmap, UprightAngle(orientation));
}

bool TurnToStored(CFreeImageBitmap& bitmap, uint16_t orientation) {
  if (!Turn(bitmap, -UprightAngle(orientation))) return false;
  return !IsMirrored(orientation) || Mirror(bitmap);
}

COrientationMap MapStoredToShown(uint16_t orientation, int storedWidth, int storedHeight) {
  const int right = storedWidth - 1, bottom = storedHeight - 1;
  // Turned a quarter: the stored rows become the shown columns.
  const bool quarter = orientation >= 5 && orientation <= 8;
  COrientationMap map;
  map.shownWidth = quarter ? storedHeight : storedWidth;
  map.shownHeight = quarter ? storedWidth : storedHeight;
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
  return {pixels + (map.y0 + map.yy * storedY) * rowBytes + (map.x0 + map.xy * storedY) * pixelBytes,
          map.yx * rowBytes + map.xx * pixelBytes};
}
