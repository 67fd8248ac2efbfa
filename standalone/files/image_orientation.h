// The Exif orientations (1 to 8, as JPEG, TIFF and PNG files store them): how a viewer turns and mirrors the
// stored pixels to show the picture. The program works on the picture as shown and writes it back as stored, so
// that the file's orientation tag still holds for the result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standalone/files/free_image_bitmap.h"

// Turns and mirrors the stored pixels into the picture as shown; false when FreeImage cannot (no memory).
bool TurnUpright(CFreeImageBitmap& bitmap, uint16_t orientation);
// The reverse: the picture as shown back into the stored orientation.
bool TurnToStored(CFreeImageBitmap& bitmap, uint16_t orientation);

// Where a stored pixel lands in the picture as shown, as TurnUpright moves it: shown x = x0 + xx * x + xy * y and
// shown y = y0 + yx * x + yy * y for the stored pixel (x, y), rows counted from the top. The same map read backwards
// gives the stored picture from the shown one.
struct COrientationMap {
  int shownWidth = 0, shownHeight = 0;
  int x0 = 0, xx = 1, xy = 0;
  int y0 = 0, yx = 0, yy = 1;
};
COrientationMap MapStoredToShown(uint16_t orientation, int storedWidth, int storedHeight);

// Where a stored row lies in a buffer of the picture as shown (rows `stride` bytes apart, `pixelBytes` a pixel): its
// first pixel and the byte step from one stored pixel to the next (a quarter turn makes the stored row a shown column).
struct CStoredRowPlace {
  uint8_t* first = nullptr;
  ptrdiff_t step = 0;
};
CStoredRowPlace PlaceOfStoredRow(uint8_t* pixels, size_t stride, int pixelBytes, const COrientationMap& map,
                                 int storedY);
