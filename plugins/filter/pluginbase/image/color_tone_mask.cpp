// Builds the skin-tone membership tables: one spline bump per table through a few control points, evaluated at
// every 256th value.
#include "image/color_tone_mask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace VLAPIEX {

namespace {

// Truncation toward zero that saturates instead of overflowing: very small latitudes make the curves overshoot.
int32_t TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(std::clamp(std::trunc(value), kMin, kMax));
}

}  // namespace

void CColorToneMask::Reset() { std::memset(tables_, 0, sizeof(tables_)); }

int32_t CColorToneMask::HueHalfWidth(int32_t latitude, int32_t fuzziness) {
  // Single precision with every operation rounded, as the tables were always built.
  const float l = static_cast<float>(latitude);
  const float f = static_cast<float>(fuzziness);
  float narrow = l / 50.0f;
  narrow = narrow * (128.0f - f);
  narrow = narrow * (1.0f / 128.0f);
  float wide = l / 5.0f;
  wide = wide * f;
  wide = wide * (1.0f / 128.0f);
  const float width = narrow + wide;
  return static_cast<int32_t>(width);
}

void CColorToneMask::FillTable(Table table, const double* x, const double* y, int n, bool clampNegative) {
  double d[16];
  SolveSecondDerivatives(x, y, n, 0.0, 0.0, d);
  for (int i = 0; i < kTableSize; ++i) {
    int32_t value = TruncateToInt(Interpolate(x, y, d, n, 256.0 * i));
    if (clampNegative && value < 0) value = 0;
    tables_[table][i] = value;
  }
}

void CColorToneMask::Build(int32_t hue, int32_t saturation, int32_t luminance, int32_t latitude,
                           int32_t fuzziness) {
  SetHue(hue);
  SetSaturation(saturation);
  SetLuminance(luminance);
  SetLatitude(latitude);
  const int32_t w = HueHalfWidth(latitude, fuzziness);
  // With a latitude or half-width below 1 the control points coincide and the curves are not defined.
  if (latitude < 1 || w < 1) {
    Reset();
    return;
  }
  const double p = hue, s = saturation, lum = luminance, l = latitude, hw = w;

  const double hueX[14] = {-196607.0, p - hw - 65536.0, p - 65536.0, p + hw - 65536.0, p - 32768.0,
                           p - hw,    p,                p + hw,      p + 32768.0,      p - hw + 65536.0,
                           p + 65536.0, p + hw + 65536.0, 196607.0,  196608.0};
  const double hueY[14] = {0, 0, 65535, 0, 0, 0, 65535, 0, 0, 0, 65535, 0, 0, 0};
  FillTable(kHueTable, hueX, hueY, 14, true);

  const double bumpY[7] = {0, 0, 0, 65535, 0, 0, 0};
  const double saturationX[7] = {-196607.0, s - 2 * l - 1, s - 2 * l, s, s + 2 * l, s + 2 * l + 1, 196607.0};
  FillTable(kSaturationTable, saturationX, bumpY, 7, false);

  const double luminanceX[7] = {-196607.0, lum - l - 1, lum - l, lum, lum + l, lum + l + 1, 196607.0};
  FillTable(kLuminanceTable, luminanceX, bumpY, 7, false);
}

void CColorToneMask::CopyFrom(const CColorToneMask& other) {
  hue_ = other.GetHue();
  saturation_ = other.GetSaturation();
  luminance_ = other.GetLuminance();
  latitude_ = other.GetLatitude();
  std::memcpy(tables_, other.tables_, sizeof(tables_));
}

}  // namespace VLAPIEX
