// The luminance/chroma working space as the smoothing reads its pixels: Y 0..43983, C1 and C2 -22472..22480, from
// 16-bit R, G, B by the conversion every kernel shares (processing/ycc_conversion.h; 8-bit components count as
// component x 256, so 8-bit white is (43812, 8, 8) and 16-bit white (43983, 8, 8)). The passes convert without
// clamping and clamp only where they store; T, where a format has it, is clamped to 0..65535.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/pixel_formats.h"
#include "processing/ycc_conversion.h"

namespace VLAPIEX {

inline int32_t ClampT(int32_t t) { return std::clamp(t, 0, 65535); }
// Clamp of working-space channel c (0 Y, 1 C1, 2 C2, 3 T).
inline int32_t ClampChannel(int c, int32_t value) {
  return c == 0 ? ClampY(value) : (c == 3 ? ClampT(value) : ClampChroma(value));
}

// The same clamp for values formed in 64 bits.
inline int32_t ClampChannel64(int c, int64_t value) {
  const int64_t low = c == 0 || c == 3 ? 0 : kYccMinChroma;
  const int64_t high = c == 0 ? kYccMaxY : (c == 3 ? 65535 : kYccMaxChroma);
  return static_cast<int32_t>(std::clamp(value, low, high));
}

// What a pixel format means to the smoothing: whether it is RGB (converted on reading) or working space (read as
// stored), the factor that brings its components to 16 bits, and whether it carries a fourth channel.
template <class Info>
struct SmoothPixelTraits {
  static constexpr bool kIsRgb = Info::kTypeCode == kImageTypeRgb8 || Info::kTypeCode == kImageTypeRgb16;
  static constexpr int32_t kRgbScale = sizeof(typename Info::Sample) == 1 ? 256 : 1;
  static constexpr bool kHasFourth = Info::kChannels == 4;
};

// Y, C1, C2 of one pixel from its first three stored channels (logical order R, G, B or Y, C1, C2).
template <class Info>
inline void ToWorkingSpace(int32_t c0, int32_t c1, int32_t c2, int32_t out[3]) {
  if constexpr (SmoothPixelTraits<Info>::kIsRgb) {
    constexpr int32_t k = SmoothPixelTraits<Info>::kRgbScale;
    const YccValue ycc = RgbToYcc16Unclamped(c0 * k, c1 * k, c2 * k);
    out[0] = ycc.y, out[1] = ycc.c1, out[2] = ycc.c2;
  } else {
    out[0] = c0, out[1] = c1, out[2] = c2;
  }
}

}  // namespace VLAPIEX
