// PNG pictures with an alpha channel, coded by libpng for the program and the host: FreeImage's writer drops an
// 8-bit alpha channel that is opaque everywhere (it takes such a picture for plain RGB) and has no grey with alpha
// at all, so that a photo's alpha channel, or its greyscale, would not come back.
#pragma once

#include <FreeImage.h>

#include "platform/codecs/pixel_bytes.h"

// Codes a bitmap of colour with alpha (32-bit blue-green-red-alpha or 64-bit RGBA16, lines bottom first, as the
// writers build them) as a PNG of 8 or 16-bit colour with alpha, or with `grey` as grey with alpha (the grey of
// grey_value.h), into `encoded`: only the picture's own chunks (header, data, end); whatever else the file says
// is added by the writer that keeps it. False for another bitmap or when libpng fails (no memory).
bool EncodePngWithAlpha(FIBITMAP* bitmap, bool grey, CPixelBytes& encoded);
