// The conversions between RGB and the luminance/chroma working space, defined once for every kernel that crosses
// between the two: the copy processors, the half-size levels, the smoothing and the enhancements.
//
// Integer arithmetic in 32 bits with arithmetic shifts (a negative sum shifts to its floor). The Y weights add up
// to 5498 of 8192, so 16-bit white has Y = 43983; each chroma row of weights adds up to +1, not 0, so a neutral
// grey v has chroma (v + 4096) >> 13. 8-bit values widen by 256, not 257: every 8-bit colour survives
// Widen8To16, RgbToYcc16, Ycc16ToRgb16 and Narrow16To8 applied in turn.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/pixel_formats.h"

namespace VLAPIEX {

struct YccValue {
  int32_t y;
  int32_t c1;
  int32_t c2;
};

struct Rgb16Value {
  int32_t r;
  int32_t g;
  int32_t b;
};

// An 8-bit channel (colour or alpha) as it enters the 16-bit formulas.
constexpr int32_t Widen8To16(int32_t value) { return value * 256; }

// A 16-bit channel narrowed to 8 bits: 0..128 give 0, 65153 and above give 255.
constexpr int32_t Narrow16To8(int32_t value) { return std::min(255, (value + 127) >> 8); }

// The forward weights without limiting. For RGB inside 0..65535 the result always lies inside the working
// ranges; the half-size levels use this form on their means.
constexpr YccValue RgbToYcc16Unclamped(int32_t r, int32_t g, int32_t b) {
  return {(1645 * r + 3226 * g + 627 * b + 4096) >> 13, (2810 * r - 2355 * g - 454 * b + 4096) >> 13,
          (2810 * b - 947 * r - 1862 * g + 4096) >> 13};
}

constexpr int32_t ClampY(int32_t y) { return std::clamp(y, 0, kYccMaxY); }
constexpr int32_t ClampChroma(int32_t c) { return std::clamp(c, kYccMinChroma, kYccMaxChroma); }

constexpr YccValue ClampYcc16(YccValue value) { return {ClampY(value.y), ClampChroma(value.c1), ClampChroma(value.c2)}; }

// 16-bit R, G, B to Y, C1, C2, each limited to its working range.
constexpr YccValue RgbToYcc16(int32_t r, int32_t g, int32_t b) { return ClampYcc16(RgbToYcc16Unclamped(r, g, b)); }

// Y, C1, C2 back to 16-bit R, G, B, each limited to 0..65535. Computed in 64 bits so that values far outside the
// working ranges (a damaged 32-bit tile) cannot overflow; inside them the result is that of 32-bit arithmetic.
constexpr Rgb16Value Ycc16ToRgb16(int32_t y, int32_t c1, int32_t c2) {
  const int64_t x = int64_t{1526} * y;
  const auto limit = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 65535)); };
  return {limit((x + int64_t{2092} * c1 + 512) >> 10), limit((x - int64_t{1066} * c1 - int64_t{516} * c2 + 512) >> 10),
          limit((x + int64_t{2644} * c2 + 512) >> 10)};
}

}  // namespace VLAPIEX
