/*
 * Checks that SkinMembership is the minimum of the three table entries at hand-computed indices.
 * The expected value is read from the same tone mask, so the test holds whatever the tables
 * contain.
 */
#include "retouch/mask/skin_membership.h"

#include <gtest/gtest.h>

namespace VLAPIEX {
namespace {

TEST(SkinMembership, IsTheSmallestOfTheThreeCurves) {
  CColorToneMask toneMask;
  toneMask.Reset();
  toneMask.Build(3072, 28672, 40140, 28672, 128);
  struct Case {
    int32_t r, g, b;
    int hueIndex, saturationIndex, lightnessIndex;
  };
  // The lightness index is (max + min)>>9: grey gives 60000>>9 = 117, pure blue 65535>>9 = 127,
  // and white 131070>>9 = 255.
  const Case cases[] = {
      {30000, 30000, 30000, 0, 0, 117},         // grey: hue[0], saturation[0], luminance[L >> 8]
      {51200, 5120, 2560, 2, 231, 105},         // (max + min) >> 9 = 53760 >> 9
      {65535, 65535, 65535, 0, 0, 255},
      {0, 0, 65535, 170, 255, 127},
  };
  for (const Case& c : cases) {
    const int32_t expected = std::min({toneMask.GetEntry(CColorToneMask::kHueTable, c.hueIndex),
                                       toneMask.GetEntry(CColorToneMask::kSaturationTable, c.saturationIndex),
                                       toneMask.GetEntry(CColorToneMask::kLuminanceTable, c.lightnessIndex)});
    EXPECT_EQ(SkinMembership(toneMask, RgbToHsl16(c.r, c.g, c.b)), expected) << c.r << "," << c.g << "," << c.b;
  }
}

}  // namespace
}  // namespace VLAPIEX
