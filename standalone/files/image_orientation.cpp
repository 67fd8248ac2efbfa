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
