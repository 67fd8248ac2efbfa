// Packed-pixel hue, saturation and lightness, the skin-hue test and the HSL to RGB conversion of the colour beds.
#include "filterui/controls/packed_pixel_hsl.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t Packed(uint32_t red, uint32_t green, uint32_t blue) { return red | green << 8 | blue << 16; }

TEST(PackedPixelHslTest, WorkedExamplesAndSkinHueBounds) {
  struct Case {
    const char* name;
    uint32_t pixel;
    int32_t hue16, saturation16, lightness16;
    int32_t hue8, saturation8, lightness8;
    bool skin;
  };
  const Case cases[] = {
      // Red: d x 32768 / L is 65536 and is limited; lightness8 is (max + min) >> 9, not lightness16 >> 8.
      {"red", Packed(255, 0, 0), 0, 65535, 32640, 0, 255, 127, true},
      {"grey", Packed(128, 128, 128), 0, 0, 32768, 0, 0, 128, true},
      {"black", Packed(0, 0, 0), 0, 0, 0, 0, 0, 0, true},
      {"green", Packed(0, 255, 0), 21845, 65535, 32640, 85, 255, 127, false},
      {"blue", Packed(0, 0, 255), 43690, 65535, 32640, 170, 255, 127, false},
      // Green below red wraps by 65535, not 65536.
      {"red with some blue", Packed(255, 0, 30), 64251, 65535, 32640, 250, 255, 127, true},
      {"skin tone", Packed(200, 150, 120), 4095, 27307, 40960, 15, 106, 160, true},
      // The last hues on both sides of red that count as skin, and the first that do not.
      {"hue8 42", Packed(255, 252, 0), 10793, 65535, 32640, 42, 255, 127, true},
      {"hue8 43", Packed(253, 255, 0), 11009, 65535, 32640, 43, 255, 127, false},
      {"hue8 212", Packed(248, 0, 255), 54312, 65535, 32640, 212, 255, 127, false},
      {"hue8 213", Packed(255, 0, 252), 54742, 65535, 32640, 213, 255, 127, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PackedPixelHsl hsl = PackedPixelToHsl(c.pixel);
    EXPECT_EQ(hsl.hue16, c.hue16);
    EXPECT_EQ(hsl.saturation16, c.saturation16);
    EXPECT_EQ(hsl.lightness16, c.lightness16);
    EXPECT_EQ(hsl.hue8, c.hue8);
    EXPECT_EQ(hsl.saturation8, c.saturation8);
    EXPECT_EQ(hsl.lightness8, c.lightness8);
    EXPECT_EQ(IsSkinHue(c.pixel), c.skin);
    EXPECT_EQ(IsSkinHue(&c.pixel), c.skin);
  }
  // The byte above blue is not part of the colour.
  EXPECT_EQ(PackedPixelToHsl(0xFF0000FFu).hue16, 0);
  EXPECT_FALSE(IsSkinHue(nullptr));
}

TEST(PackedPixelHslTest, HslToPackedRgb) {
  struct Case {
    const char* name;
    int32_t hue, saturation, lightness;
    COLORREF expected;
  };
  const Case cases[] = {
      {"red", 0, 65535, 32768, Packed(255, 0, 0)},
      {"green", 21845, 65535, 32768, Packed(0, 255, 0)},
      {"blue", 43690, 65535, 32768, Packed(0, 0, 255)},
      {"white", 12345, 65535, 65535, Packed(255, 255, 255)},
      {"black", 12345, 65535, 0, Packed(0, 0, 0)},
      // No saturation: grey of the lightness whatever the hue.
      {"grey", 40000, 0, 32768, Packed(128, 128, 128)},
      // Just below red (the start of the mask's hue scale): red with some blue.
      {"hue 60927", 60927, 65535, 32768, Packed(255, 0, 108)},
      {"half saturated orange", 5461, 32768, 32768, Packed(192, 127, 64)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HslToPackedRgb(c.hue, c.saturation, c.lightness), c.expected);
  }
  // Back through the packed-pixel conversion, the skin tone keeps its 8-bit hue and saturation.
  const PackedPixelHsl skin = PackedPixelToHsl(Packed(200, 150, 120));
  const PackedPixelHsl again =
      PackedPixelToHsl(HslToPackedRgb(skin.hue16, skin.saturation16, skin.lightness16));
  EXPECT_EQ(again.hue8, skin.hue8);
  EXPECT_EQ(again.saturation8, skin.saturation8);
  EXPECT_EQ(again.lightness8, skin.lightness8);
}

}  // namespace
