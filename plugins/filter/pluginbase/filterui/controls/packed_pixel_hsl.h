// Hue, saturation and lightness of a packed pixel (red in bits 0..7, green 8..15, blue 16..23), as the panel's
// colour readout and the mask-colour picking judge a pixel, and the skin-hue test both use. The 16-bit values
// come from the one HSL conversion the mask kernels use, so a pixel picked in the preview gets the hue the mask
// gives it. Also the standard HSL to RGB conversion with which the colour beds paint.
#pragma once

#include <cstdint>

#include "controls/generic_control.h"

struct PackedPixelHsl {
  // 0..65535.
  int32_t hue16 = 0;
  int32_t saturation16 = 0;
  int32_t lightness16 = 0;
  // 0..255: the high bytes of the 16-bit values; lightness8 is (max + min) >> 9 over the 16-bit channels.
  int32_t hue8 = 0;
  int32_t saturation8 = 0;
  int32_t lightness8 = 0;
};

PackedPixelHsl PackedPixelToHsl(uint32_t packedRgb);

// A hue within about 60 degrees of red: the 8-bit hue below 43 or above 212. Grey (hue 0) counts as skin.
bool IsSkinHue(uint32_t packedRgb);
// The same for the pixel at an address (the readout's and the preview's form); false for none.
bool IsSkinHue(const uint32_t* pixel);

// The colour of hue, saturation and lightness given as fractions of 65535, packed 0x00BBGGRR: each channel
// scaled to 0..65535 and its high byte kept.
COLORREF HslToPackedRgb(int32_t hue16, int32_t saturation16, int32_t lightness16);
