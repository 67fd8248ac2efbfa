// Building the colour-tone curves. The splines are evaluated in double precision in a fixed order and truncated;
// the stored integers depend on that order, so the expressions below keep it.
#include "enhance/color_tone_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace VLAPIEX {

namespace {

constexpr int kHueKnots = 24;

// Knot positions of both hue curves in degrees. The sectors are not evenly spaced, and the copy beyond 360 degrees
// places V1 at 390 rather than 380: the stored tables depend on exactly these knots.
constexpr double kHueKnotDegrees[kHueKnots] = {-40.0, -10.0, 19.9,  20.1,  50.0,  79.9,  80.1,  110.0,
                                               139.9, 140.1, 170.0, 199.9, 200.1, 230.0, 269.9, 270.1,
                                               300.0, 329.9, 330.1, 360.0, 389.9, 390.1, 420.0, 449.9};

// Truncation toward zero that saturates instead of overflowing, for amounts far outside the sliders' ranges.
int32_t Truncate(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(std::clamp(std::trunc(value), kMin, kMax));
}

// The mean of two entries by an arithmetic shift of their sum (the sum is formed without overflow).
int32_t Mean(int64_t a, int64_t b) { return static_cast<int32_t>((a + b) >> 1); }

// The values of the 24 knots from the seven sector values.
void HueKnotValues(const int32_t (&v)[7], double (&y)[kHueKnots]) {
  const int64_t v1 = v[0], v2 = v[1], v3 = v[2], v4 = v[3], v5 = v[4], v6 = v[5], v7 = v[6];
  const int64_t values[kHueKnots] = {v7, Mean(v1, v7), v1, v1, v2,           v3, v3, Mean(v3, v4), v4,
                                     v4, Mean(v4, v5), v5, v5, Mean(v5, v6), v6, v6, Mean(v6, v7), v7,
                                     v7, Mean(v1, v7), v1, v1, Mean(v1, v3), v3};
  for (int i = 0; i < kHueKnots; ++i) y[i] = static_cast<double>(values[i]);
}

// Samples the spline at every fourth hue and fills the three entries between two samples with their mean.
// Positive values count double in the saturation curve.
void FillHueTable(int32_t* table, const double (&x)[kHueKnots], const double (&y)[kHueKnots], bool doublePositive) {
  double d[kHueKnots];
  CGenericSpline::SolveSecondDerivatives(x, y, kHueKnots, 0.0, 0.0, d);
  for (int32_t v = 0; v <= 65532; v += 4) {
    const double s = CGenericSpline::Interpolate(x, y, d, kHueKnots, static_cast<double>(v));
    table[v] = (doublePositive && s > 0.0) ? Truncate(64.0 * s * 2.0) : Truncate(64.0 * s);
    if (v >= 4) {
      const int32_t mean = Mean(table[v - 4], table[v]);
      table[v - 3] = table[v - 2] = table[v - 1] = mean;
    }
  }
  table[65533] = table[65534] = table[65535] = table[65532];
}

// A shift r at lightness v kept inside the square and to at most doubling: v + r stays in 0..65535 and in 0..2v.
double Limit(double r, double v) {
  r = std::min(r, v);
  if (r < -v) r = -v;
  r = std::min(r, 65535.0 - v);
  if (r < v - 65535.0) r = v - 65535.0;
  return r;
}

}  // namespace

CColorToneFilter::~CColorToneFilter() { FreeTables(); }

bool CColorToneFilter::Allocate() {
  FreeTables();
  storage_.reset(new (std::nothrow) int32_t[static_cast<size_t>(4) * kTableSize]);
  if (!storage_) return false;
  std::memset(storage_.get(), 0, sizeof(int32_t) * 4 * kTableSize);
  for (int i = 0; i < 4; ++i) tables_[i] = storage_.get() + int64_t{i} * kTableSize;
  ownsTables_ = true;
  return true;
}

void CColorToneFilter::FreeTables() {
  if (ownsTables_) {
    storage_.reset();
    for (int32_t*& table : tables_) table = nullptr;
  }
  ownsTables_ = false;
}

bool CColorToneFilter::ShareTables(const CColorToneFilter& built) {
  FreeTables();
  if (!built.ownsTables_ || !built.storage_) return false;
  storage_ = built.storage_;
  for (int i = 0; i < 4; ++i) tables_[i] = built.tables_[i];
  tint_ = built.tint_;
  warmth_ = built.warmth_;
  ownsTables_ = true;
  return true;
}

bool CColorToneFilter::BuildHueCurves(int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5, int32_t v6,
                                      int32_t v7, int32_t u1, int32_t u2, int32_t u3, int32_t u4, int32_t u5,
                                      int32_t u6, int32_t u7) {
  if (tables_[kHue] == nullptr || tables_[kSaturation] == nullptr) return false;
  double x[kHueKnots];
  for (int i = 0; i < kHueKnots; ++i) x[i] = kHueKnotDegrees[i] * 65536.0 / 360.0;
  double y[kHueKnots];
  HueKnotValues({v1, v2, v3, v4, v5, v6, v7}, y);
  FillHueTable(tables_[kHue], x, y, false);
  HueKnotValues({u1, u2, u3, u4, u5, u6, u7}, y);
  FillHueTable(tables_[kSaturation], x, y, true);
  return true;
}

bool CColorToneFilter::BuildToneCurves(int32_t contrast, int32_t brightness) {
  int32_t* tone = tables_[kTone];
  if (tone == nullptr) return false;
  constexpr double kMid = 32767.0, kQ1 = 16383.0, kQ3 = 49151.0;
  // The mid-tone lift in single precision: the integer product converted, then divided and halved.
  const float lift = static_cast<float>(int64_t{brightness} * 65535) / 144.0f * 0.5f;
  const double sM = lift;

  // The bump: flat at the top, zero at black and white.
  const double bx[4] = {0.0, 32766.0, 32768.0, 65535.0};
  const double by[4] = {0.0, sM, sM, 0.0};
  double bd[4];
  SolveSecondDerivatives(bx, by, 4, sM / 32767.0, -sM / 32768.0, bd);
  const double contrastShift = std::trunc(static_cast<double>(int64_t{contrast} * 65535) / 1280.0);
  const double y1 = std::trunc(Limit(Interpolate(bx, by, bd, 4, kQ1), kQ1)) - contrastShift;
  const double y3 = std::trunc(Limit(Interpolate(bx, by, bd, 4, kQ3), kQ3)) + contrastShift;

  const double tx[5] = {0.0, kQ1, kMid, kQ3, 65535.0};
  const double ty[5] = {0.0, y1, sM, y3, 0.0};
  const double startSlope = std::clamp(y1 / kQ1, -1.0, 1.0);
  const double endSlope = std::clamp(-y3 / (65535.0 - kQ3), -1.0, 1.0);
  double td[5];
  SolveSecondDerivatives(tx, ty, 5, startSlope, endSlope, td);
  for (int32_t v = 0; v <= 65534; v += 2) {
    const double value = static_cast<double>(v);
    tone[v] = Truncate(Limit(Interpolate(tx, ty, td, 5, value), value));
    if (v >= 2) tone[v - 1] = Mean(tone[v - 2], tone[v]);
  }
  // Nothing may lift white: its entry keeps the 0 it was allocated with.
  tone[65535] = 0;
  return true;
}

}  // namespace VLAPIEX
