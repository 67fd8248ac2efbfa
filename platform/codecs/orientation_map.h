// The Exif orientations (1 to 8, as JPEG, TIFF and PNG files store them) as a map between the stored pixels and the
// picture as shown: the codecs turn a picture upright on its way into memory and back on its way out, without a
// turned copy of it.
#pragma once

#include <cstddef>
#include <cstdint>

// Where a stored pixel lands in the picture as shown: shown x = x0 + xx * x + xy * y and shown y = y0 + yx * x +
// yy * y for the stored pixel (x, y), rows counted from the top. The same map read backwards gives the stored
// picture from the shown one.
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
