// The grey a greyscale photo is written back with, pixel by pixel, from the three channels of the retouched picture.
// The retouch cannot colour a grey photo: of all its steps only the colour tone (warmth and tint) turns or scales a
// pixel's saturation, and a grey pixel has none. Its channels still come back up to a level apart here and there,
// because the luminance/chroma working space gives grey a chroma of a few 16-bit units, which the colour tone
// scales at most two and a half times (the strongest warmth and tint leave a grey portrait within one 8-bit level,
// a 16-bit one within 25 units). Any one channel would carry those ripples into the file; the grey taken is the
// pixel's luminance by the engine's own weights (BT.601's, as 1645, 3226 and 627 of 5498), rounded to nearest, so
// that three equal channels give their value back exactly.
#pragma once

#include <cstdint>
#include <cstring>

template <typename Sample>
inline Sample GreyOf(uint32_t red, uint32_t green, uint32_t blue) {
  return static_cast<Sample>((1645 * red + 3226 * green + 627 * blue + 2749) / 5498);
}

// The grey of one pixel of a three-channel buffer, whose 8-bit pixels are blue-green-red and 16-bit ones
// red-green-blue.
template <typename Sample>
inline Sample GreyOfPixel(const uint8_t* pixel) {
  Sample samples[3];
  std::memcpy(samples, pixel, sizeof(samples));
  if constexpr (sizeof(Sample) == 1) return GreyOf<Sample>(samples[2], samples[1], samples[0]);
  return GreyOf<Sample>(samples[0], samples[1], samples[2]);
}
