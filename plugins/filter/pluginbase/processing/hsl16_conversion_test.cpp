#include "processing/hsl16_conversion.h"

#include <gtest/gtest.h>

namespace VLAPIEX {
namespace {

TEST(Hsl16Conversion, HueSaturationAndLightnessOfSyntheticPixels) {
  struct Case {
    const char* name;
    int32_t r, g, b;
    int32_t hue, saturation, lightness;
  };
  const Case cases[] = {
      {"black", 0, 0, 0, 0, 0, 0},
      {"16-bit white", 65535, 65535, 65535, 0, 0, 65535},
      {"8-bit white", 65280, 65280, 65280, 0, 0, 65280},
      {"grey", 30000, 30000, 30000, 0, 0, 30000},
      // L = 32767 divides by L, L = 32768 by 65535 - L (both 32767 here, the other divisor would give 32768).
      {"L 32767", 49151, 16383, 16383, 0, 32769, 32767},
      {"L 32768", 49152, 16384, 16384, 0, 32769, 32768},
      // 65535 x 32768 / 32767 exceeds the range and is clamped.
      {"red towards blue", 65535, 0, 32768, 60074, 65535, 32767},
      {"red towards green", 65535, 32768, 0, 5461, 65535, 32767},
      {"red and green tie: the red branch", 65535, 65535, 0, 10922, 65535, 32767},
      {"green towards red", 32768, 65535, 0, 16384, 65535, 32767},
      {"green", 0, 65535, 0, 21845, 65535, 32767},
      {"blue towards green", 0, 32768, 65535, 38229, 65535, 32767},
      {"blue", 0, 0, 65535, 43690, 65535, 32767},
      {"8-bit skin (200, 20, 10)", 51200, 5120, 2560, 574, 59294, 26880},
      {"grey 20000", 20000, 20000, 20000, 0, 0, 20000},
      {"red: 65537 capped", 65535, 0, 0, 0, 65535, 32767},
      {"red above blue: -16 wraps by 65535", 65535, 0, 100, 65519, 65535, 32767},
      {"orange, L below half", 40000, 30000, 20000, 5461, 21845, 30000},
      {"L above 32767: divided by 65535 - L", 60000, 50000, 40000, 5461, 42186, 50000},
      {"8-bit skin (200, 150, 120)", 51200, 38400, 30720, 4095, 27307, 40960},
      {"green highest", 10000, 50000, 30000, 27306, 43690, 30000},
      {"blue highest", 20000, 10000, 60000, 45874, 53656, 35000},
      // Red highest with blue above green wraps round to the top of the circle (towards zero).
      {"magenta side of red", 60000, 10000, 20000, 63351, 53656, 35000},
      // Red and green equal: red is tested first ((G - B) / d, not (B - R) / d + 21845 = 10923).
      {"red equals green", 50000, 50000, 10000, 10922, 43690, 30000},
      {"full chroma: 65536 capped", 65534, 0, 0, 0, 65535, 32767},
  };
  for (const Case& c : cases) {
    const Hsl16 hsl = RgbToHsl16(c.r, c.g, c.b);
    EXPECT_EQ(hsl.hue, c.hue) << c.name;
    EXPECT_EQ(hsl.saturation, c.saturation) << c.name;
    EXPECT_EQ(hsl.lightness, c.lightness) << c.name;
  }
}

}  // namespace
}  // namespace VLAPIEX
