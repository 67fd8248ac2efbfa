// The Exif orientations (1 to 8, as JPEG, TIFF and PNG files store them): how a viewer turns and mirrors the
// stored pixels to show the picture. The program works on the picture as shown and writes it back as stored, so
// that the file's orientation tag still holds for the result.
#pragma once

#include <cstdint>

#include "standalone/files/free_image_bitmap.h"

// Turns and mirrors the stored pixels into the picture as shown; false when FreeImage cannot (no memory).
bool TurnUpright(CFreeImageBitmap& bitmap, uint16_t orientation);
// The reverse: the picture as shown back into the stored orientation.
bool TurnToStored(CFreeImageBitmap& bitmap, uint16_t orientation);
