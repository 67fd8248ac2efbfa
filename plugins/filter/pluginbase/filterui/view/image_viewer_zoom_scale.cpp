// The zoom bar's mappings and placement.
#include "filterui/view/image_viewer_zoom_scale.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace VLAPIEX {

namespace {

// NaN gives 0, and values past the int limits are clamped before the cast, since a double-to-int
// cast out of range is undefined. The cast truncates toward zero, so 37.5 gives 37.
int Truncate(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

}  // namespace

// On -100..100, value -50 gives 100 - (-50 x 90 / -100) = 55, and value 1 gives 1 x 300 / 100 +
// 100 = 103.
int CImageViewerZoomScale::PercentForSliderValue(int value, int minimum, int maximum) {
  if (value == 0) return 100;
  // A range without room on that side (a zero end) would divide by zero: the end itself is 100 %.
  if (value < 0) {
    if (minimum == 0) return 100;
    return Truncate(static_cast<float>(100.0 - static_cast<double>(value) * 90.0 / minimum));
  }
  if (maximum == 0) return 100;
  return Truncate(static_cast<float>(static_cast<double>(value) * 300.0 / maximum + 100.0));
}

// The inverse on -100..100: 55 gives -(-100 x -45) / 90 = -50, and 350 gives 100 x 250 / 300 =
// 83.33, truncated to 83.
int CImageViewerZoomScale::SliderValueForPercent(int percent, int minimum, int maximum) {
  const float current = static_cast<float>(percent);
  if (current == 100.0f) return 0;
  if (current < 100.0f) {
    const float product = static_cast<float>(minimum) * (current - 100.0f);
    return Truncate(-static_cast<double>(product) / 90.0);
  }
  const float product = static_cast<float>(maximum) * (current - 100.0f);
  return Truncate(static_cast<double>(product) / 300.0);
}

// The sum is formed in long long so it cannot overflow at the int limits. std::max keeps clamp's
// upper bound from falling below its lower one.
int CImageViewerZoomScale::WheelSliderValue(int value, int delta, int minimum, int maximum) {
  if (delta == 0) return value;
  const long long moved = static_cast<long long>(value) + (delta > 0 ? 2 : -2);
  return static_cast<int>(std::clamp<long long>(moved, minimum, std::max(minimum, maximum)));
}

// The best fit is compared exactly, so 37 against 37.5 gives 0.
int CImageViewerZoomScale::ComboValueForZoom(int percent, float bestFit) {
  if (std::find(std::begin(kComboPercents), std::end(kComboPercents), percent) != std::end(kComboPercents)) {
    return percent;
  }
  return static_cast<float>(percent) == bestFit ? kBestFitValue : 0;
}

int CImageViewerZoomScale::PercentForComboValue(int value, float bestFit) {
  return value == kBestFitValue ? Truncate(bestFit) : value;
}

std::u16string CImageViewerZoomScale::ComboText(int percent) {
  const std::string digits = std::to_string(percent);
  std::u16string text(digits.begin(), digits.end());
  text += u'%';
  return text;
}

// For area {0, 10, 500, 50}, the bar's left is (0 + 500 - 300) / 2 = 100 and the client height is
// 40. The 34-pixel buttons sit at y 3..37, and the drop-down at x 198..300.
CImageViewerZoomScale::Layout CImageViewerZoomScale::LayoutBar(const vl::gfx::Rect& area) {
  Layout layout;
  const int left = (area.left + area.right - kBarWidth) / 2;
  layout.bar = {left, area.top, left + kBarWidth, area.bottom};
  const vl::gfx::Rect client{0, 0, kBarWidth, area.bottom - area.top};
  const auto centred = [&](int x0, int width, int height) {
    const int y0 = (client.top + client.bottom - height) / 2;
    return vl::gfx::Rect{x0, y0, x0 + width, y0 + height};
  };
  layout.combo = centred(client.right - kComboWidth, kComboWidth, kButtonSize);
  const int spaceRight = layout.combo.left - kComboGap;
  layout.zoomOut = centred(client.left, kButtonSize, kButtonSize);
  layout.zoomIn = centred(spaceRight - kButtonSize, kButtonSize, kButtonSize);
  layout.slider = {layout.zoomOut.right, client.top, layout.zoomIn.left, client.bottom};
  const int sliderLeft = (layout.slider.Width() - kSliderWidth) / 2;
  layout.sliderBar = {sliderLeft, 0, sliderLeft + kSliderWidth, layout.slider.Height()};
  return layout;
}

}  // namespace VLAPIEX
