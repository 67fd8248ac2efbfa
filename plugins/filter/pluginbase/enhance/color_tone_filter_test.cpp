/*
 * Pins the integers in CColorToneFilter's tables by comparing them with ReferenceSpline, a
 * separately written clamped cubic spline. Built allocates a filter and fills all its curves,
 * deriving the hue and saturation sector values from tint and warmth the same way the cache does.
 * The tests cover empty and zeroed state, and setters that only swap pointers. They also cover
 * exact sampling at every fourth hue with floor means between samples, doubling of positive
 * saturation, and the tone curve's lift and contrast spread. Finally, they check the bound that no
 * lightness leaves 0..65535 or more than doubles, even for extreme amounts.
 */
#include "enhance/color_tone_filter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace VLAPIEX {
namespace {

// A second, 1-based writing of the cubic spline with prescribed end slopes, to pin sampled table entries.
struct ReferenceSpline {
  // x holds the knots and y their values; after construction, d holds the second derivative at
  // each knot.
  std::vector<double> x, y, d;

  // a1 and an are the prescribed first derivatives at the first and last knot.
  ReferenceSpline(std::vector<double> xs, std::vector<double> ys, double a1, double an)
      : x(std::move(xs)), y(std::move(ys)), d(x.size()) {
    const size_t n = x.size();
    std::vector<double> u(n);
    // These two starting values impose slope a1 at x[0] in the tridiagonal forward sweep.
    d[0] = -0.5;
    u[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - a1);
    for (size_t i = 1; i + 1 < n; ++i) {
      const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
      const double p = sig * d[i - 1] + 2.0;
      d[i] = (sig - 1.0) / p;
      u[i] = (6.0 * ((y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1])) /
                  (x[i + 1] - x[i - 1]) -
              sig * u[i - 1]) /
             p;
    }
    // qn and un impose slope an at the last knot.
    const double qn = 0.5;
    const double un = (3.0 / (x[n - 1] - x[n - 2])) * (an - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
    d[n - 1] = (un - qn * u[n - 2]) / (qn * d[n - 2] + 1.0);
    // Back-substitution runs k from n - 2 down to 0. The postfix decrement keeps the unsigned
    // size_t from wrapping below zero.
    for (size_t k = n - 1; k-- > 0;) d[k] = d[k] * d[k + 1] + u[k];
  }

  // Bisection finds lo and hi with x[lo] <= v < x[hi]; values outside the knots use the end
  // interval.
  double operator()(double v) const {
    size_t lo = 0, hi = x.size() - 1;
    while (hi - lo > 1) {
      const size_t k = (hi + lo) >> 1;
      (x[k] > v ? hi : lo) = k;
    }
    const double h = x[hi] - x[lo], a = (x[hi] - v) / h, b = (v - x[lo]) / h;
    return a * y[lo] + b * y[hi] + ((a * a * a - a) * d[lo] + (b * b * b - b) * d[hi]) * (h * h) / 6.0;
  }
};

// Same 24 knots as the filter. The y values repeat HueKnotValues, but with V made 1-based to match
// the sector names v1..v7.
ReferenceSpline HueReference(const std::vector<int32_t>& v) {
  const double degrees[] = {-40,   -10, 19.9,  20.1,  50,  79.9,  80.1,  110, 139.9, 140.1, 170, 199.9,
                            200.1, 230, 269.9, 270.1, 300, 329.9, 330.1, 360, 389.9, 390.1, 420, 449.9};
  std::vector<double> x;
  for (double g : degrees) x.push_back(g * 65536 / 360);
  const auto V = [&](int i) { return v[i - 1]; };
  const std::vector<double> y = {double(V(7)),
                                 double((V(1) + V(7)) >> 1),
                                 double(V(1)),
                                 double(V(1)),
                                 double(V(2)),
                                 double(V(3)),
                                 double(V(3)),
                                 double((V(3) + V(4)) >> 1),
                                 double(V(4)),
                                 double(V(4)),
                                 double((V(4) + V(5)) >> 1),
                                 double(V(5)),
                                 double(V(5)),
                                 double((V(5) + V(6)) >> 1),
                                 double(V(6)),
                                 double(V(6)),
                                 double((V(6) + V(7)) >> 1),
                                 double(V(7)),
                                 double(V(7)),
                                 double((V(1) + V(7)) >> 1),
                                 double(V(1)),
                                 double(V(1)),
                                 double((V(1) + V(3)) >> 1),
                                 double(V(3))};
  // Zero end slopes, as FillHueTable passes 0.0, 0.0.
  return ReferenceSpline(x, y, 0, 0);
}

struct Built {
  CColorToneFilter filter;
  // Arguments run tint, warmth, contrast, brightness. Warmth 40 gives m = 5120 and saturation
  // values 85, 85, 128, 64, 0, 0, 64; tint 30 gives hue values 20, 30, 20, 15, 0, 0, 15.
  Built(int32_t tint, int32_t warmth, int32_t contrast, int32_t brightness) {
    EXPECT_TRUE(filter.Allocate());
    EXPECT_TRUE(filter.BuildToneCurves(contrast, brightness));
    const int32_t t = tint, m = warmth * 128;
    EXPECT_TRUE(filter.BuildHueCurves(2 * t / 3, t, 2 * t / 3, t / 2, 0, 0, t / 2, m / 60, m / 60, m / 40, m / 80, 0, 0,
                                      m / 80));
  }
};

TEST(ColorToneFilter, NewFilterIsEmptyAndAllocatedTablesAreZero) {
  CColorToneFilter filter;
  EXPECT_EQ(filter.GetHueTable(), nullptr);
  EXPECT_EQ(filter.GetToneTable(), nullptr);
  EXPECT_EQ(filter.GetTint(), 0);
  EXPECT_FALSE(filter.OwnsTables());
  // Without tables nothing is built.
  EXPECT_FALSE(filter.BuildToneCurves(10, 10));
  EXPECT_FALSE(filter.BuildHueCurves(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1));

  // With all amounts 0, every sector value and the tone bump are 0, so all four tables stay zero.
  Built zero(0, 0, 0, 0);
  for (int32_t* table : {zero.filter.GetHueTable(), zero.filter.GetSaturationTable(), zero.filter.GetSpareTable(),
                         zero.filter.GetToneTable()}) {
    ASSERT_NE(table, nullptr);
    for (int32_t v = 0; v < CColorToneFilter::kTableSize; ++v) ASSERT_EQ(table[v], 0) << v;
  }
}

TEST(ColorToneFilter, SettersReplacePointersAndOnlyOwnTablesAreFreed) {
  std::vector<int32_t> foreign(CColorToneFilter::kTableSize, 7);
  {
    CColorToneFilter filter;
    ASSERT_TRUE(filter.Allocate());
    // Setting a table only replaces the pointer; the filter still owns its allocated storage.
    filter.SetHueTable(foreign.data());
    *filter.TintRef() = 5;
    filter.SetWarmth(-3);
    EXPECT_EQ(filter.GetHueTable(), foreign.data());
    EXPECT_EQ(filter.GetTint(), 5);
    EXPECT_EQ(*filter.WarmthRef(), -3);
    // Allocating again starts from zeroed tables of its own.
    filter.GetToneTable()[100] = 9;
    // A second Allocate drops the old storage and the foreign hue pointer alike, and hands out
    // fresh zeroed tables.
    ASSERT_TRUE(filter.Allocate());
    EXPECT_NE(filter.GetHueTable(), foreign.data());
    EXPECT_EQ(filter.GetToneTable()[100], 0);
    filter.SetSpareTable(foreign.data());
    // FreeTables nulls all four pointers, including the foreign spare one, and frees only the
    // allocated storage.
    filter.FreeTables();
    EXPECT_EQ(filter.GetSpareTable(), nullptr);
    EXPECT_FALSE(filter.OwnsTables());
  }
  // The destructor and FreeTables left the foreign table alone (the sanitizer build would catch a free).
  EXPECT_EQ(foreign[0], 7);
}

TEST(ColorToneFilter, HueCurvesMatchTheSplineAtEveryFourthHueAndMeanBetween) {
  struct Case {
    int32_t tint, warmth;
  };
  for (const Case c : {Case{30, 0}, Case{-40, 40}, Case{7, -13}, Case{40, -40}}) {
    Built built(c.tint, c.warmth, 0, 0);
    const int32_t t = c.tint, m = c.warmth * 128;
    const ReferenceSpline hue = HueReference({2 * t / 3, t, 2 * t / 3, t / 2, 0, 0, t / 2});
    const ReferenceSpline saturation = HueReference({m / 60, m / 60, m / 40, m / 80, 0, 0, m / 80});
    const int32_t* H = built.filter.GetHueTable();
    const int32_t* S = built.filter.GetSaturationTable();
    for (int32_t v = 0; v <= 65532; v += 4) {
      // static_cast truncates toward zero, matching Truncate for values within int32 range.
      ASSERT_EQ(H[v], static_cast<int32_t>(64 * hue(v))) << v;
      const double s = saturation(v);
      // Positive saturation changes count double, negative ones single.
      ASSERT_EQ(S[v], static_cast<int32_t>(s > 0 ? 64 * s * 2 : 64 * s)) << v;
      if (v >= 4) {
        for (int32_t k = v - 3; k < v; ++k) {
          // An arithmetic shift floors, so negative means round down: (-3 + 0) >> 1 = -2.
          ASSERT_EQ(H[k], (H[v - 4] + H[v]) >> 1) << k;
          ASSERT_EQ(S[k], (S[v - 4] + S[v]) >> 1) << k;
        }
      }
    }
    // No sample exists at 65536, so the last three entries copy the one at 65532.
    for (int32_t k : {65533, 65534, 65535}) {
      EXPECT_EQ(H[k], H[65532]);
      EXPECT_EQ(S[k], S[65532]);
    }
  }
}

TEST(ColorToneFilter, TintTurnsOrangeMostAndWarmthDoublesOnlyRaises) {
  Built tint(30, 0, 0, 0);
  // 50 × 65536 / 360 = 9102, and masking to a multiple of 4 gives 9100, a sampled entry.
  const int32_t at50 = static_cast<int32_t>(50 * 65536 / 360) & ~3;
  const int32_t at235 = static_cast<int32_t>(235 * 65536 / 360) & ~3;
  // The 50-degree knot carries v2 = t, so the entry is near 64 × 30 = 1920.
  EXPECT_NEAR(tint.filter.GetHueTable()[at50], 64 * 30, 64);
  // 235 degrees lies between knots valued 0 (230 and 269.9), so only spline wobble remains.
  EXPECT_LT(std::abs(tint.filter.GetHueTable()[at235]), 64);

  // A constant positive value counts double, a negative one single.
  for (const int32_t value : {10, -10}) {
    CColorToneFilter filter;
    ASSERT_TRUE(filter.Allocate());
    ASSERT_TRUE(filter.BuildHueCurves(value, value, value, value, value, value, value, value, value, value, value,
                                      value, value, value));
    // A constant spline reproduces the constant, so the hue entries are 64 × value. The saturation
    // entries are 128 × 10 for +10 but 64 × -10 for -10; the tolerance of 1 allows for truncation.
    for (int32_t v : {0, 4000, 30000, 65535}) {
      EXPECT_NEAR(filter.GetHueTable()[v], 64 * value, 1) << v;
      EXPECT_NEAR(filter.GetSaturationTable()[v], value > 0 ? 128 * value : 64 * value, 1) << v;
    }
  }
}

TEST(ColorToneFilter, ToneCurveLiftsMidTonesAndSpreadsQuarterTones) {
  struct Case {
    int32_t contrast, brightness;
    int32_t quarter, mid, threeQuarter;  // expected entries at 16382, 32766, 49150 (within 2)
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0},
      // 20 x 65535 / 1280 = 1023.98: the quarter tone goes down by 1023, the three-quarter tone up.
      {20, 0, -1023, 0, 1023},
      {-20, 0, 1023, 0, -1023},
      // (20 x 65535) / 144 x 0.5 = 4551.04 at the middle.
      {0, 20, -1, 4551, -1},
  };
  for (const Case& c : cases) {
    Built built(0, 0, c.contrast, c.brightness);
    const int32_t* T = built.filter.GetToneTable();
    EXPECT_NEAR(T[32766], c.mid, 2) << c.contrast << " " << c.brightness;
    if (c.brightness == 0) {
      EXPECT_NEAR(T[16382], c.quarter, 2) << c.contrast;
      EXPECT_NEAR(T[49150], c.threeQuarter, 2) << c.contrast;
    } else {
      // A nonzero brightness lifts the quarter tones along with the bump, so they are only checked
      // to be positive.
      EXPECT_GT(T[16382], 0);
      EXPECT_GT(T[49150], 0);
    }
    EXPECT_EQ(T[0], 0);
    // White is always pinned to 0, whatever the amounts.
    EXPECT_EQ(T[65535], 0);
    // Odd entries are the floor mean of their even neighbours, which are the sampled ones.
    for (int32_t v = 1; v < 65534; v += 2) ASSERT_EQ(T[v], (T[v - 1] + T[v + 1]) >> 1) << v;
  }
}

TEST(ColorToneFilter, ToneShiftStaysInsideTheSquareAndAtMostDoubles) {
  struct Case {
    int32_t contrast, brightness;
  };
  // Slider extremes (contrast 240, brightness 80 at full scale) and amounts far beyond them.
  for (const Case c : {Case{240, 80}, Case{-120, -80}, Case{240, -80}, Case{-120, 80}, Case{1 << 30, 1 << 30},
                       Case{-(1 << 30), -(1 << 30)}, Case{INT32_MIN, INT32_MAX}}) {
    Built built(0, 0, c.contrast, c.brightness);
    const int32_t* T = built.filter.GetToneTable();
    EXPECT_EQ(T[65535], 0);
    for (int32_t v = 0; v < 65536; ++v) {
      const int64_t moved = int64_t{v} + T[v];
      ASSERT_GE(moved, 0) << v;
      ASSERT_LE(moved, 65535) << v;
      // At most doubling: v = 100 may move to 200 at most, and black cannot move at all.
      ASSERT_LE(moved, 2 * int64_t{v}) << v;
    }
  }
}

}  // namespace
}  // namespace VLAPIEX
