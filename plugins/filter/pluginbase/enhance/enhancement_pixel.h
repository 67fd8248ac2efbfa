// The per-pixel steps of the enhancement kernels, in the order a kernel applies them: sharpen and soften the
// luminance against its blurred copies, (convert to RGB: processing/ycc_conversion.h), (RGB to 16-bit hue,
// saturation and lightness: processing/hsl16_conversion.h), the colour-tone curves, back to RGB, and the blends with
// the unprocessed pixel.
//
// Everything but the way back from HSL is integer arithmetic whose shifts and roundings the output depends on; the
// way back is double precision and truncated.
#pragma once

#include <algorithm>
#include <cstdint>

#include "enhance/sharpen_curve.h"
#include "processing/hsl16_conversion.h"
#include "processing/ycc_conversion.h"

namespace VLAPIEX {

// The three curves a kernel reads (the filter's spare table is never read).
struct ColorToneTables {
  const int32_t* hue = nullptr;
  const int32_t* saturation = nullptr;
  const int32_t* tone = nullptr;
};

// Y moved by the sharpening response of its difference to the blurred copy b1. The product is shifted
// arithmetically, so a small negative difference still moves the pixel while the same positive one may not.
inline int32_t SharpenLuminance(int32_t y, int32_t b1, int32_t sharpenAmount, const int32_t* curve) {
  const int32_t d = y - b1;
  const int64_t g = (int64_t{d} * sharpenAmount * 20) >> 9;
  const int32_t c = SharpenResponse(curve, g);
  return d >= 0 ? y + c : y - c;
}

// Half the pixel and 127/256 of the blurred copy: a flat area comes out one 256th darker.
inline int32_t SoftenLuminance(int32_t y, int32_t b2) { return (y * 128 + b2 * 127) >> 8; }

// The curves applied to a pixel whose h, s and l lie in 0..65535. The hue wraps at 65535, not 65536.
inline Hsl16 ApplyColorTone(const Hsl16& in, const ColorToneTables& tables) {
  const int64_t l = int64_t{in.lightness} + tables.tone[in.lightness];
  const int64_t s = ((int64_t{tables.saturation[in.hue] >> 3} + 1024) * in.saturation) >> 10;
  int64_t h = int64_t{in.hue} + tables.hue[in.hue];
  if (h > 65535) h -= 65535;
  if (h < 0) h += 65535;
  return {static_cast<int32_t>(h), static_cast<int32_t>(std::clamp<int64_t>(s, 0, 65535)),
          static_cast<int32_t>(std::clamp<int64_t>(l, 0, 65535))};
}

// 16-bit HSL back to 16-bit R, G, B (each truncated from channel x 65535).
inline Rgb16Value Hsl16ToRgb16(const Hsl16& hsl) {
  const RgbFractions rgb = HslToRgbFractions(hsl.hue / 65535.0, hsl.saturation / 65535.0, hsl.lightness / 65535.0);
  return {static_cast<int32_t>(rgb.red * 65535.0), static_cast<int32_t>(rgb.green * 65535.0),
          static_cast<int32_t>(rgb.blue * 65535.0)};
}

// The skin-mask weight (0..4095) of a mask value. An 8-bit 0 still gives 15: the masked effect never vanishes.
inline int32_t SkinWeight16(int32_t m) { return m >> 4; }
inline int32_t SkinWeight8(int32_t m) { return (m * 256 + 255) >> 4; }

// v and the unprocessed o (both at the output depth) mixed by a 12-bit weight.
inline int32_t SkinBlend(int32_t v, int32_t o, int32_t w) { return (v * w + o * (4095 - w) + 2047) >> 12; }

// v and o mixed by the host's 8-bit selection weight, rounded to nearest over 255 so that a pixel outside the
// selection (0) keeps o exactly and one fully inside (255) takes v exactly.
inline int32_t SelectionBlend(int32_t v, int32_t o, int32_t a) { return (v * a + o * (255 - a) + 127) / 255; }

// The transparency of an 8-bit output from T, which carries the 16-bit scale (an 8-bit alpha times 256).
inline int32_t NarrowTransparency(int32_t t) { return std::min((t + 127) >> 8, 255); }

}  // namespace VLAPIEX
