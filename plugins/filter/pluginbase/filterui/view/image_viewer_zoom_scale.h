// The zoom bar's arithmetic, kept apart from its controls: the slider's signed position (minimum .. 0 .. maximum)
// against the zoom percent (10 % .. 100 % .. 400 %), the wheel step of the slider, the value the zoom drop-down
// marks and the percent its items ask for, its closed text, and where the bar and its children go.
#pragma once

#include <string>

#include "platform/gfx/geometry.h"

namespace VLAPIEX {

class CImageViewerZoomScale {
 public:
  // The bar's own width and the fixed sizes of its children.
  static constexpr int kBarWidth = 300;
  static constexpr int kButtonSize = 34;
  static constexpr int kComboWidth = 3 * kButtonSize;
  static constexpr int kSliderWidth = kBarWidth - 5 * kButtonSize - 15;
  static constexpr int kComboGap = 5;
  // The drop-down's item values: "Best Fit", then the fixed percents.
  static constexpr int kBestFitValue = 1;
  static constexpr int kComboPercents[] = {10, 25, 50, 100, 200, 400};

  // The zoom percent a slider value asks for: 100 at 0; below, 100 - value x 90 / minimum; above,
  // value x 300 / maximum + 100; formed in double precision, rounded to single precision, truncated.
  static int PercentForSliderValue(int value, int minimum, int maximum);
  // The slider value that shows a zoom percent: 0 at 100; below, -(minimum x (percent - 100)) / 90; above,
  // maximum x (percent - 100) / 300; products in single precision, quotients in double, truncated.
  static int SliderValueForPercent(int percent, int minimum, int maximum);
  // One wheel event moves the slider by 2 towards the wheel's sign, whatever the delta's size, within the range.
  static int WheelSliderValue(int value, int delta, int minimum, int maximum);

  // The drop-down's value for a zoom: the percent when it is one of the fixed items; else the "Best Fit" value
  // when the percent equals the best fit exactly; else 0 (no item, so the first one is marked).
  static int ComboValueForZoom(int percent, float bestFit);
  // The percent an item asks for: the best fit truncated for "Best Fit", else the item's own value.
  static int PercentForComboValue(int value, float bestFit);
  // The closed drop-down's text: the percent followed by "%".
  static std::u16string ComboText(int percent);

  struct Layout {
    vl::gfx::Rect bar;       // in the parent's coordinates
    vl::gfx::Rect zoomOut;   // the children in the bar's client coordinates
    vl::gfx::Rect slider;
    vl::gfx::Rect zoomIn;
    vl::gfx::Rect combo;
    vl::gfx::Rect sliderBar;  // the slider's track inside the slider, in the slider's coordinates
  };
  // The bar centred horizontally in area at its own width, keeping area's top and bottom; inside it, left to
  // right: the zoom-out button, the slider, the zoom-in button, a 5-pixel gap and the drop-down, the buttons and
  // the drop-down centred vertically, the slider over the full height with its track centred at its own width.
  static Layout LayoutBar(const vl::gfx::Rect& area);
};

}  // namespace VLAPIEX
