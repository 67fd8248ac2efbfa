/*
 * Exercises CColorToneMask with gtest through Build, Reset, CopyFrom and HueHalfWidth. Each test
 * builds its own mask and checks table entries against pinned values, value ranges, the
 * empty-table case and the stored settings. Several tests loop over small tables of structs and
 * stream the table and index into the failure message. The pinned integers depend on the spline's
 * fixed double-precision operation order and the truncation to integers, so a change to that
 * arithmetic shows up here first.
 */
#include "image/color_tone_mask.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace VLAPIEX {
namespace {

using M = CColorToneMask;

// With hue 3072 = 256 * 12, the peak falls on entry 12, so it is 65535, and entries 11 and 13
// match each other. The half-width 5734 wraps the bump below 0 to 3072 - 5734 + 65536 = 62874
// (entry 245.6), so entries 230..245 are 0 and entry 246 is not. Saturation 28672 = 256 * 112
// peaks at entry 112. Luminance 40140 / 256 = 156.8 lies between entries, so neither 156 nor 157
// reaches 65535.
TEST(ColorToneMask, DefaultsOfThePipeline) {
  CColorToneMask mask;
  mask.Reset();
  mask.Build(3072, 28672, 40140, 28672, 128);
  EXPECT_EQ(M::HueHalfWidth(28672, 128), 5734);
  struct Case {
    M::Table table;
    int first, last;  // entries first..last all hold value
    int32_t value;
  };
  const Case cases[] = {
      {M::kHueTable, 12, 12, 65535},       {M::kHueTable, 11, 11, 65309},       {M::kHueTable, 13, 13, 65309},
      {M::kHueTable, 0, 0, 40071},         {M::kHueTable, 230, 245, 0},         {M::kHueTable, 246, 246, 1422},
      {M::kSaturationTable, 112, 112, 65535}, {M::kSaturationTable, 0, 0, 32767}, {M::kSaturationTable, 255, 255, 19510},
      {M::kLuminanceTable, 0, 7, 0},       {M::kLuminanceTable, 156, 156, 65525}, {M::kLuminanceTable, 157, 157, 65534},
      {M::kLuminanceTable, 255, 255, 2738},
  };
  // Every entry from first to last is checked, so a range case such as 230..245 pins each of those
  // entries.
  for (const Case& c : cases) {
    for (int i = c.first; i <= c.last; ++i) EXPECT_EQ(mask.GetEntry(c.table, i), c.value) << c.table << "[" << i << "]";
  }
  // Build stores the four settings as given, next to the tables it fills.
  EXPECT_EQ(mask.GetHue(), 3072);
  EXPECT_EQ(mask.GetSaturation(), 28672);
  EXPECT_EQ(mask.GetLuminance(), 40140);
  EXPECT_EQ(mask.GetLatitude(), 28672);
}

// Fuzziness widens the hue bump, and doubling the latitude doubles the width (28672 → 5734, 57344
// → 11468). Latitude 0 gives 0, which Build treats as undefined.
TEST(ColorToneMask, HueHalfWidthFollowsFuzziness) {
  struct Case {
    int32_t latitude, fuzziness, width;
  };
  const Case cases[] = {{28672, 0, 573}, {28672, 64, 3153}, {28672, 128, 5734}, {57344, 128, 11468},
                        {573, 0, 11},     {0, 128, 0}};
  for (const Case& c : cases) EXPECT_EQ(M::HueHalfWidth(c.latitude, c.fuzziness), c.width) << c.latitude;
}

// A peak placed exactly at 256 * i must land on entry i at full strength in all three tables.
TEST(ColorToneMask, PeakOnATableEntryIsExact) {
  CColorToneMask mask;
  mask.Build(256 * 40, 256 * 100, 256 * 150, 20000, 50);
  EXPECT_EQ(mask.GetEntry(M::kHueTable, 40), 65535);
  EXPECT_EQ(mask.GetEntry(M::kSaturationTable, 100), 65535);
  EXPECT_EQ(mask.GetEntry(M::kLuminanceTable, 150), 65535);
}

// Uses the widest bump (latitude 57344, fuzziness 128) at both ends of the hue circle and
// mid-circle, where the wrapped curve could dip below 0. ASSERT stops the test at the first bad
// entry.
TEST(ColorToneMask, HueCurvesNeverGoNegative) {
  CColorToneMask mask;
  for (int32_t hue : {0, 1000, 32768, 65535}) {
    mask.Build(hue, 30000, 30000, 57344, 128);
    for (int i = 0; i < M::kTableSize; ++i) ASSERT_GE(mask.GetEntry(M::kHueTable, i), 0) << hue << "[" << i << "]";
  }
}

// The bump spans 2688 ± 12 = 2676..2700, which contains no multiple of 256. No hue entry samples
// it, so the whole hue table is 0.
TEST(ColorToneMask, NarrowHueBumpCanMissEveryEntry) {
  CColorToneMask mask;
  mask.Build(256 * 10 + 128, 30000, 30000, 600, 0);  // half-width 12, between entries 10 and 11
  for (int i = 0; i < M::kTableSize; ++i) EXPECT_EQ(mask.GetEntry(M::kHueTable, i), 0) << i;
}

// Even at the smallest latitude the user can set, the saturation and luminance curves keep within
// 0..65535.
TEST(ColorToneMask, SaturationAndLuminanceStayInRangeFromTheSmallestUserLatitude) {
  CColorToneMask mask;
  mask.Build(3072, 28672, 40140, 573, 128);
  for (int table : {M::kSaturationTable, M::kLuminanceTable}) {
    for (int i = 0; i < M::kTableSize; ++i) {
      EXPECT_GE(mask.GetEntry(static_cast<M::Table>(table), i), 0);
      EXPECT_LE(mask.GetEntry(static_cast<M::Table>(table), i), 65535);
    }
  }
}

// Each case first builds with working settings, so the check proves that an undefined build clears
// earlier non-zero tables. A zero-initialised mask would not prove that. {49, 0} has a positive
// latitude, so its empty tables come from a hue half-width below 1.
TEST(ColorToneMask, UndefinedCurvesGiveEmptyTables) {
  // Latitude 0 (the user's setting allows it) or a hue half-width below 1 makes control points coincide.
  struct Case {
    int32_t latitude, fuzziness;
  };
  const Case cases[] = {{0, 0}, {0, 128}, {49, 0}, {-100, 64}};
  for (const Case& c : cases) {
    CColorToneMask mask;
    mask.Build(3072, 28672, 40140, 28672, 128);
    mask.Build(3072, 28672, 40140, c.latitude, c.fuzziness);
    for (int table = 0; table < 3; ++table) {
      for (int i = 0; i < M::kTableSize; ++i) {
        ASSERT_EQ(mask.GetEntry(static_cast<M::Table>(table), i), 0) << c.latitude << "/" << c.fuzziness;
      }
    }
    // The latitude is stored even when the tables come out empty.
    EXPECT_EQ(mask.GetLatitude(), c.latitude);
  }
}

// The stored entries are not clamped to 65535 for latitudes below the user's range. An overshoot
// stays a larger int32 value rather than wrapping.
TEST(ColorToneMask, OvershootOfTinyLatitudesIsStoredWithoutWrapping) {
  CColorToneMask mask;
  mask.Build(3072, 28672, 40140, 50, 128);  // positive but far below what the user can set
  int32_t highest = 0;
  for (int i = 0; i < M::kTableSize; ++i) highest = std::max(highest, mask.GetEntry(M::kSaturationTable, i));
  EXPECT_GT(highest, 65535);
}

TEST(ColorToneMask, CopyReproducesValuesAndTables) {
  CColorToneMask original;
  original.Build(40000, 20000, 30000, 10000, 70);
  CColorToneMask copy;
  // The target holds zeroed tables before the copy, so every matching entry comes from CopyFrom.
  copy.Reset();
  copy.CopyFrom(original);
  EXPECT_EQ(copy.GetHue(), 40000);
  EXPECT_EQ(copy.GetSaturation(), 20000);
  EXPECT_EQ(copy.GetLuminance(), 30000);
  EXPECT_EQ(copy.GetLatitude(), 10000);
  for (int table = 0; table < 3; ++table) {
    for (int i = 0; i < M::kTableSize; ++i) {
      ASSERT_EQ(copy.GetEntry(static_cast<M::Table>(table), i), original.GetEntry(static_cast<M::Table>(table), i));
    }
  }
}

// Reset clears only the tables. The pointer getter then writes straight into the stored latitude
// field.
TEST(ColorToneMask, ResetKeepsTheValues) {
  CColorToneMask mask;
  mask.Build(40000, 20000, 30000, 10000, 70);
  mask.Reset();
  EXPECT_EQ(mask.GetHue(), 40000);
  for (int i = 0; i < M::kTableSize; ++i) EXPECT_EQ(mask.GetEntry(M::kSaturationTable, i), 0);
  *mask.GetLatitudePointer() = 5;
  EXPECT_EQ(mask.GetLatitude(), 5);
}

}  // namespace
}  // namespace VLAPIEX
