#include "enhance/enhancement_pixel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "enhance/sharpen_curve.h"

namespace VLAPIEX {
namespace {

TEST(SharpenCurve, EntriesAndOneTableForEveryCaller) {
  const int32_t* curve = SharpenCurve();
  EXPECT_EQ(curve[0], 0);
  EXPECT_EQ(curve[1], 12);  // 2000 x (1 / 2000)^(2/3) = 12.6
  EXPECT_EQ(curve[2000], 2000);
  EXPECT_EQ(curve[kSharpenCurveSize - 1], 20479);
  // Workers reaching their first sharpened pixel together all get the one complete table.
  std::vector<const int32_t*> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = SharpenCurve(); });
  for (std::thread& thread : threads) thread.join();
  for (const int32_t* table : seen) EXPECT_EQ(table, curve);
}

TEST(SharpenLuminance, DifferencesAgainstTheBlurredCopy) {
  const int32_t* curve = SharpenCurve();
  struct Case {
    int32_t y, b1, amount, expected;
  };
  const Case cases[] = {
      {30000, 30000, 332, 30000},               // no difference, no change
      {30000, 29999, 20, 30000},                // (1 x 20 x 20) >> 9 = 0
      {30000, 30001, 20, 30000 - 12},           // (-400) >> 9 = -1: a small darkening still moves
      {30000, 29000, 64, 30000 + curve[2500]},  // (1000 x 64 x 20) >> 9 = 2500
      {30000, 31000, 64, 30000 - curve[2500]},  // -1280000 >> 9 = -2500
      {43983, 0, 332, 43983 + 20479},           // |G| = 570,404 is bounded to the last entry
      {0, 65535, 332, -20479},                  // and so is a large negative G
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SharpenLuminance(c.y, c.b1, c.amount, curve), c.expected) << c.y << " " << c.b1 << " " << c.amount;
  }
}

TEST(SoftenLuminance, FlatAreaComesOutOne256thDarker) {
  for (int32_t y : {0, 1, 255, 256, 20000, 43983, 64462}) EXPECT_EQ(SoftenLuminance(y, y), (255 * y) >> 8) << y;
  EXPECT_EQ(SoftenLuminance(-100, 0), -50);  // a sharpened negative luminance shifts arithmetically
}

TEST(ApplyColorTone, CurvesWrapHueAndClampSaturationAndLightness) {
  std::vector<int32_t> hue(65536, 0), saturation(65536, 0), tone(65536, 0);
  hue[65000] = 1000;
  hue[10] = -100;
  hue[30000] = 70;
  saturation[30000] = 8192;   // (1024 + 1024) / 1024: doubles
  saturation[20000] = -9000;  // a negative factor ends at 0
  tone[60000] = 9000;
  tone[100] = -300;
  const ColorToneTables tables{hue.data(), saturation.data(), tone.data()};
  struct Case {
    Hsl16 in, expected;
  };
  const Case cases[] = {
      {{65000, 100, 500}, {465, 100, 500}},  // 66000 wraps by 65535, not 65536
      {{10, 100, 500}, {65445, 100, 500}},   // -90 wraps up
      {{30000, 40000, 60000}, {30070, 65535, 65535}},
      {{20000, 40000, 100}, {20000, 0, 0}},
      {{5, 12345, 777}, {5, 12345, 777}},  // flat entries leave the pixel as it is
  };
  for (const Case& c : cases) {
    const Hsl16 out = ApplyColorTone(c.in, tables);
    EXPECT_EQ(out.hue, c.expected.hue) << c.in.hue;
    EXPECT_EQ(out.saturation, c.expected.saturation) << c.in.hue;
    EXPECT_EQ(out.lightness, c.expected.lightness) << c.in.hue;
  }
}

TEST(Hsl16ToRgb16, GreyComesBackAsLightnessAndColoursRoundTrip) {
  for (int32_t l = 0; l <= 65535; ++l) {
    const Rgb16Value rgb = Hsl16ToRgb16({12345, 0, l});
    ASSERT_EQ(rgb.r, l);
    ASSERT_EQ(rgb.g, l);
    ASSERT_EQ(rgb.b, l);
  }
  struct Case {
    int32_t r, g, b;
  };
  for (const Case c : {Case{65535, 0, 0}, Case{0, 65535, 0}, Case{0, 0, 65535}, Case{40000, 30000, 20000},
                       Case{60000, 50000, 40000}, Case{1000, 64000, 33000}, Case{65535, 0, 100}}) {
    const Rgb16Value rgb = Hsl16ToRgb16(RgbToHsl16(c.r, c.g, c.b));
    EXPECT_NEAR(rgb.r, c.r, 8) << c.r << " " << c.g << " " << c.b;
    EXPECT_NEAR(rgb.g, c.g, 8) << c.r << " " << c.g << " " << c.b;
    EXPECT_NEAR(rgb.b, c.b, 8) << c.r << " " << c.g << " " << c.b;
  }
}

TEST(EnhancementBlends, SkinWeightsSelectionAndTransparency) {
  // An 8-bit mask value of 0 still lets 15/4095 of the enhanced pixel through; 255 gives the full weight.
  EXPECT_EQ(SkinWeight8(0), 15);
  EXPECT_EQ(SkinWeight8(255), 4095);
  EXPECT_EQ(SkinWeight16(65535), 4095);
  EXPECT_EQ(SkinWeight16(15), 0);
  struct Blend {
    int32_t v, o, weight, expected;
  };
  for (const Blend b : {Blend{256, 0, 4095, 256}, Blend{256, 0, SkinWeight8(128), 129}, Blend{65535, 0, 0, 0},
                        Blend{0, 65535, 0, 65519}, Blend{200, 100, 2048, 150}}) {
    EXPECT_EQ(SkinBlend(b.v, b.o, b.weight), b.expected) << b.v << " " << b.o << " " << b.weight;
  }
  // Outside the selection the pixel stays exactly as it was, inside it takes the enhanced value exactly.
  for (const Blend b : {Blend{1000, 65535, 0, 65535}, Blend{65535, 1000, 255, 65535}, Blend{256, 7, 255, 256},
                        Blend{200, 100, 128, 150}, Blend{0, 255, 1, 254}}) {
    EXPECT_EQ(SelectionBlend(b.v, b.o, b.weight), b.expected) << b.v << " " << b.o << " " << b.weight;
  }
  for (int32_t a = 0; a < 256; ++a) ASSERT_EQ(NarrowTransparency(a * 256), a);
  EXPECT_EQ(NarrowTransparency(65535), 255);
}

}  // namespace
}  // namespace VLAPIEX
