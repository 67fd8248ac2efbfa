// The 16-bit HSL conversion of every colour computation in hue, saturation and lightness: the skin-colour
// membership, the skin-tone estimate, the mask display and the enhancements' colour-tone curves all convert through
// this one function, so a pixel gets the same hue and saturation wherever it is judged. All arithmetic is 32-bit
// integer; 65536 hue units are a full turn (0 red, 21845 green, 43690 blue).
#pragma once

#include <algorithm>
#include <cstdint>

namespace VLAPIEX {

struct Hsl16 {
  int32_t hue = 0;
  int32_t saturation = 0;
  int32_t lightness = 0;
  // max + min of the channels, 0..131070, from RgbToHsl16 (the skin tables index lightness by its top bits); values
  // made otherwise, such as the colour-tone curves' results, leave it 0.
  int32_t maxPlusMin = 0;
};

// r, g, b on 0..65535 (8-bit channels multiplied by 256): every product below stays inside 32 bits
// (65535 x 32768 < 2^31), and the divisions are 32-bit ones, which cost the kernels far less than 64-bit ones.
constexpr Hsl16 RgbToHsl16(int32_t r, int32_t g, int32_t b) {
  const int32_t high = std::max({r, g, b});
  const int32_t low = std::min({r, g, b});
  Hsl16 hsl;
  hsl.maxPlusMin = high + low;
  hsl.lightness = hsl.maxPlusMin >> 1;
  const int32_t d = high - low;
  const int32_t l = hsl.lightness;
  if (l != 0 && d != 0) {
    // The unsigned test takes L = 1..32767 as the lower half; d x 32768 stays below 2^31.
    hsl.saturation = static_cast<uint32_t>(l - 1) <= 32766u ? d * 32768 / l : d * 32768 / (65535 - l);
  }
  if (d != 0) {
    if (high == r) {
      hsl.hue = (g - b) * 10922 / d;
      if (g < b) hsl.hue += 65535;
    } else if (high == g) {
      hsl.hue = (b - r) * 10922 / d + 21845;
    } else {
      hsl.hue = (r - g) * 10922 / d + 43690;
    }
  }
  if (static_cast<uint32_t>(hsl.hue) > 65535u) hsl.hue = 65535;
  if (static_cast<uint32_t>(hsl.saturation) > 65535u) hsl.saturation = 65535;
  return hsl;
}

// The way back, for display and for the colour-tone curves' results: the common HSL-to-RGB conversion (as CSS
// colours use it) from hue, saturation and lightness as fractions of 1 to red, green and blue as fractions of 1.
// Callers scale the channels themselves (the curves truncate, the panel's colour beds round).
struct RgbFractions {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
};

namespace detail {
inline double HueToChannel(double p, double q, double t) {
  if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
  if (t < 1.0 / 2.0) return q;
  if (t < 2.0 / 3.0) return p + (q - p) * 6.0 * (2.0 / 3.0 - t);
  return p;
}
}  // namespace detail

inline RgbFractions HslToRgbFractions(double hue, double saturation, double lightness) {
  if (saturation <= 0.0) return {lightness, lightness, lightness};
  const double q = lightness < 0.5 ? lightness * (1.0 + saturation) : lightness + saturation - lightness * saturation;
  const double p = 2.0 * lightness - q;
  double tR = hue + 1.0 / 3.0;
  if (tR > 1.0) tR -= 1.0;
  double tB = hue - 1.0 / 3.0;
  if (tB < 0.0) tB += 1.0;
  return {detail::HueToChannel(p, q, tR), detail::HueToChannel(p, q, hue), detail::HueToChannel(p, q, tB)};
}

}  // namespace VLAPIEX
