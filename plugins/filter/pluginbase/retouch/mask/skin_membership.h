// The skin membership of a pixel under a skin-colour tone mask: the smallest of the tone mask's hue, saturation
// and lightness curves at the pixel's 16-bit HSL values. The mask kernels, the skin-tone estimate and the mask
// display all judge skin through it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/color_tone_mask.h"
#include "processing/hsl16_conversion.h"

namespace VLAPIEX {

// min(hue[H >> 8], saturation[S >> 8], luminance[(max + min) >> 9]) of the tone mask's tables, 0..65535.
inline int32_t SkinMembership(const CColorToneMask& toneMask, const Hsl16& hsl) {
  const int32_t hue = toneMask.GetEntry(CColorToneMask::kHueTable, hsl.hue >> 8);
  const int32_t saturation = toneMask.GetEntry(CColorToneMask::kSaturationTable, hsl.saturation >> 8);
  const int32_t luminance = toneMask.GetEntry(CColorToneMask::kLuminanceTable, hsl.maxPlusMin >> 9);
  return std::min({hue, saturation, luminance});
}

}  // namespace VLAPIEX
