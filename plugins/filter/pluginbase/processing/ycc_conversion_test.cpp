/*
 * Pins the conversions to exact integers: forward and inverse cases, the half-step rounding of
 * Narrow16To8, where the clamps act, and a round trip of all 16,777,216 8-bit colours through
 * widening, both conversions and narrowing.
 */
#include "processing/ycc_conversion.h"

#include <gtest/gtest.h>

namespace VLAPIEX {
namespace {

TEST(YccConversion, ForwardExamples) {
  struct Case {
    const char* what;
    int32_t r, g, b;
    YccValue expected;
  };
  // Red shows the floor of a negative shift: C2 = (-947 × 65535 + 4096) >> 13 = -62057549 >> 13 =
  // -7576, not -7575. The two greys sit on either side of the chroma step of a neutral grey: (4095
  // + 4096) >> 13 = 0, 8192 >> 13 = 1.
  const Case cases[] = {
      {"16-bit white", 65535, 65535, 65535, {43983, 8, 8}},
      {"8-bit white", Widen8To16(255), Widen8To16(255), Widen8To16(255), {43812, 8, 8}},
      {"black", 0, 0, 0, {0, 0, 0}},
      {"16-bit red", 65535, 0, 0, {13160, 22480, -7576}},
      {"16-bit blue", 0, 0, 65535, {5016, -3632, 22480}},
      {"grey 4095", 4095, 4095, 4095, {4095 * 5498 / 8192, 0, 0}},
      {"grey 4096", 4096, 4096, 4096, {(4096 * 5498 + 4096) >> 13, 1, 1}},
      {"worked example", 51200, 38400, 25600, {27363, 5105, -5866}},
  };
  for (const Case& c : cases) {
    const YccValue ycc = RgbToYcc16(c.r, c.g, c.b);
    EXPECT_EQ(ycc.y, c.expected.y) << c.what;
    EXPECT_EQ(ycc.c1, c.expected.c1) << c.what;
    EXPECT_EQ(ycc.c2, c.expected.c2) << c.what;
  }
}

TEST(YccConversion, InverseExamples) {
  struct Case {
    const char* what;
    YccValue ycc;
    Rgb16Value expected;
  };
  // White comes back with G = (1526 × 43983 - 1582 × 8 + 512) >> 10 = 65533, while R and B reach
  // 65561 and are limited to 65535; the worked example returns 51207, which narrows back to 200.
  const Case cases[] = {
      {"16-bit white", {43983, 8, 8}, {65535, 65533, 65535}},
      {"black", {0, 0, 0}, {0, 0, 0}},
      {"worked example", {27363, 5105, -5866}, {51207, 38419, 25631}},
      {"red limited at 0", {0, -22472, 22480}, {0, 12066, 58044}},
  };
  for (const Case& c : cases) {
    const Rgb16Value rgb = Ycc16ToRgb16(c.ycc.y, c.ycc.c1, c.ycc.c2);
    EXPECT_EQ(rgb.r, c.expected.r) << c.what;
    EXPECT_EQ(rgb.g, c.expected.g) << c.what;
    EXPECT_EQ(rgb.b, c.expected.b) << c.what;
  }
}

TEST(YccConversion, NarrowingRoundsAtHalfAStep) {
  // (value + 127) >> 8: 128 gives 255 >> 8 = 0 and 129 gives 1; 65535 gives 256, which the min
  // holds at 255.
  const int32_t cases[][2] = {{0, 0}, {128, 0}, {129, 1}, {51207, 200}, {65152, 254}, {65153, 255}, {65535, 255}};
  for (const auto& c : cases) EXPECT_EQ(Narrow16To8(c[0]), c[1]) << c[0];
}

TEST(YccConversion, ClampsOnlyValuesOutsideTheWorkingRanges) {
  // Each input lies beyond its range, so each result is the range's limit: 43983 for Y, -22472 and
  // 22480 for chroma.
  const YccValue limited = ClampYcc16({50000, -30000, 30000});
  EXPECT_EQ(limited.y, 43983);
  EXPECT_EQ(limited.c1, -22472);
  EXPECT_EQ(limited.c2, 22480);
  // The clamps never bite on in-range RGB: the extremes of every channel come from the corners of the cube.
  for (int corner = 0; corner < 8; ++corner) {
    // Bits 0, 1 and 2 of corner choose full red, green and blue.
    const int32_t r = corner & 1 ? 65535 : 0, g = corner & 2 ? 65535 : 0, b = corner & 4 ? 65535 : 0;
    const YccValue raw = RgbToYcc16Unclamped(r, g, b);
    const YccValue clamped = RgbToYcc16(r, g, b);
    EXPECT_EQ(raw.y, clamped.y);
    EXPECT_EQ(raw.c1, clamped.c1);
    EXPECT_EQ(raw.c2, clamped.c2);
  }
}

TEST(YccConversion, EveryEightBitColourSurvivesTheRoundTrip) {
  int failures = 0;
  for (int32_t r = 0; r < 256; ++r) {
    for (int32_t g = 0; g < 256; ++g) {
      for (int32_t b = 0; b < 256; ++b) {
        const YccValue ycc = RgbToYcc16(Widen8To16(r), Widen8To16(g), Widen8To16(b));
        const Rgb16Value back = Ycc16ToRgb16(ycc.y, ycc.c1, ycc.c2);
        if (Narrow16To8(back.r) != r || Narrow16To8(back.g) != g || Narrow16To8(back.b) != b) {
          // Only the first four failing colours are printed; the count covers all of them.
          if (++failures < 5) ADD_FAILURE() << r << "," << g << "," << b;
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace VLAPIEX
