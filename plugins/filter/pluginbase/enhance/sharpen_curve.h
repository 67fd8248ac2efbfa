// The sharpening response: how far a luminance difference, scaled by the sharpness, moves a pixel. A compressive
// curve (2000 x (k / 2000)^(2/3)) so that fine texture gains much and strong edges little. One table for the whole
// process, shared by every sharpening kernel of every pixel format.
#pragma once

#include <algorithm>
#include <cstdint>

namespace VLAPIEX {

inline constexpr int32_t kSharpenCurveSize = 65535;

// The table of kSharpenCurveSize entries, built completely the first time any caller asks for it (even when
// several workers ask at once), read-only afterwards.
const int32_t* SharpenCurve();

// The response for a scaled difference G. |G| reaches far past the table (a strong edge at a high sharpness), so
// the index is bounded to the last entry.
inline int32_t SharpenResponse(const int32_t* curve, int64_t g) {
  const int64_t magnitude = g < 0 ? -g : g;
  return curve[std::min<int64_t>(magnitude, kSharpenCurveSize - 1)];
}

}  // namespace VLAPIEX
