// Decoding of the image resources the toolkit draws: PNG files and Windows bitmaps (with or without the file
// header). Bad or truncated data gives an invalid result, never a crash.
#pragma once

#include <cstdint>
#include <span>

#include "platform/gfx/surface.h"

namespace vl::gfx {

// Whether the bytes are a PNG whose chunks all lie inside the data (each at most 2^31 - 1 bytes long), beginning
// with an image header of 1 to 16384 pixels a side and ending with the end chunk. DecodePng decodes nothing else.
bool CheckPngChunks(std::span<const std::uint8_t> bytes);

// A PNG as ARGB32 (premultiplied), or RGB24 when it has no transparency.
Surface DecodePng(std::span<const std::uint8_t> bytes);

struct DecodedBitmap {
  Surface surface;
  // Bits per pixel of the file: 1, 4, 8 or 24 give an RGB24 surface; 32 gives an ARGB32 surface holding the
  // file's bytes as they are (blue, green, red, alpha, not premultiplied): callers premultiply before drawing.
  int bitsPerPixel = 0;
};

// Uncompressed 1, 4, 8, 24 and 32 bits per pixel (32 also with the standard bit-field masks), bottom-up or
// top-down.
DecodedBitmap DecodeBmp(std::span<const std::uint8_t> bytes);

}  // namespace vl::gfx
