// Packed-pixel colour conversions of the panel.
#include "filterui/controls/packed_pixel_hsl.h"

#include <algorithm>
#include <cmath>

#include "processing/hsl16_conversion.h"

PackedPixelHsl PackedPixelToHsl(uint32_t packedRgb) {
  // Each 8-bit channel is multiplied by 256, so 255 becomes 65280, not 65535.
  const int32_t red = static_cast<int32_t>(packedRgb & 0xFFu) * 256;
  const int32_t green = static_cast<int32_t>((packedRgb >> 8) & 0xFFu) * 256;
  const int32_t blue = static_cast<int32_t>((packedRgb >> 16) & 0xFFu) * 256;
  const VLAPIEX::Hsl16 hsl = VLAPIEX::RgbToHsl16(red, green, blue);
  PackedPixelHsl result;
  result.hue16 = hsl.hue;
  result.saturation16 = hsl.saturation;
  result.lightness16 = hsl.lightness;
  // The 8-bit hue and saturation are the high bytes of the 16-bit values.
  result.hue8 = hsl.hue >> 8;
  result.saturation8 = hsl.saturation >> 8;
  // For red, max + min is 65280 + 0, and 65280 >> 9 = 127.
  result.lightness8 = hsl.maxPlusMin >> 9;
  return result;
}

bool IsSkinHue(uint32_t packedRgb) {
  const int32_t hue8 = PackedPixelToHsl(packedRgb).hue8;
  // Hue8 42 and 213 count as skin; 43 and 212 don't.
  return hue8 < 43 || hue8 > 212;
}

// A null pointer gives false instead of being dereferenced.
bool IsSkinHue(const uint32_t* pixel) { return pixel != nullptr && IsSkinHue(*pixel); }

namespace {

uint32_t HighByte(double channel) {
  // The channel is clamped to 0..1, rounded onto 0..65535, and its high byte kept. For example,
  // 1.0 gives 65535 and then 255, and 0.5 gives 32768 and then 128.
  const long scaled = std::lround(std::clamp(channel, 0.0, 1.0) * 65535.0);
  return static_cast<uint32_t>(scaled) >> 8;
}

}  // namespace

COLORREF HslToPackedRgb(int32_t hue16, int32_t saturation16, int32_t lightness16) {
  // Inputs are clamped to 0..65535 before scaling, so out-of-range values act as the nearest end.
  const double h = std::clamp(hue16, 0, 65535) / 65535.0;
  const double s = std::clamp(saturation16, 0, 65535) / 65535.0;
  const double l = std::clamp(lightness16, 0, 65535) / 65535.0;
  const VLAPIEX::RgbFractions rgb = VLAPIEX::HslToRgbFractions(h, s, l);
  // Red goes in the low byte and blue in bits 16..23, the same layout PackedPixelToHsl unpacks.
  return HighByte(rgb.red) | HighByte(rgb.green) << 8 | HighByte(rgb.blue) << 16;
}
