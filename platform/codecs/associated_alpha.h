// Colour stored multiplied by its pixel's alpha (a TIFF's "associated" alpha) and the straight colour the program
// retouches. Straightening divides a colour sample by its alpha, rounded to nearest and clamped to the sample's
// range, alpha 0 giving colour 0; multiplying again rounds to nearest. A stored sample no larger than its alpha comes
// back exactly from the two; a larger one, which multiplied colour cannot hold, comes back as its alpha (the most
// the pixel can show), so that no retouch-free save ever writes a sample brighter than the file's own.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#include "platform/codecs/shared_pixel_buffer.h"

template <typename Sample>
inline Sample StraightSample(Sample colour, Sample alpha) {
  using Wide = std::conditional_t<sizeof(Sample) == 1, uint32_t, uint64_t>;
  constexpr Wide kMax = std::numeric_limits<Sample>::max();
  if (alpha == 0) return 0;
  const Wide straight = (2 * Wide{colour} * kMax + alpha) / (2 * Wide{alpha});
  return static_cast<Sample>(straight > kMax ? kMax : straight);
}

template <typename Sample>
inline Sample MultipliedSample(Sample colour, Sample alpha) {
  using Wide = std::conditional_t<sizeof(Sample) == 1, uint32_t, uint64_t>;
  constexpr Wide kMax = std::numeric_limits<Sample>::max();
  return static_cast<Sample>((2 * Wide{colour} * alpha + kMax) / (2 * kMax));
}

// The three-channel buffer's colour, stored multiplied by the one-channel alpha buffer of the same size and depth,
// made straight in place (on all processors). Nothing happens when the two do not fit together.
void StraightenColours(CSharedPixelBuffer& pixels, const CSharedPixelBuffer& alpha);

// Every sample of the alpha buffer is fully opaque: colour multiplied by it is the colour itself.
bool IsFullyOpaque(const CSharedPixelBuffer& alpha);
