#include "filterui/view/image_viewer_zoom_scale.h"

#include <gtest/gtest.h>

namespace VLAPIEX {
namespace {

using Scale = CImageViewerZoomScale;

TEST(ImageViewerZoomScale, SliderValuesAndPercents) {
  struct Case {
    int value, percent;
  };
  const Case toPercent[] = {{-100, 10}, {-50, 55}, {-1, 99}, {0, 100}, {1, 103}, {50, 250}, {100, 400}, {-2, 98}};
  for (const Case& c : toPercent) EXPECT_EQ(Scale::PercentForSliderValue(c.value, -100, 100), c.percent) << c.value;
  const Case toValue[] = {{-100, 10}, {-50, 55}, {-1, 99}, {0, 100}, {1, 103}, {100, 400}, {-2, 98}, {83, 350}};
  for (const Case& c : toValue) EXPECT_EQ(Scale::SliderValueForPercent(c.percent, -100, 100), c.value) << c.percent;
  // A range without a side stays at 100 % instead of dividing by zero.
  EXPECT_EQ(Scale::PercentForSliderValue(-5, 0, 100), 100);
  EXPECT_EQ(Scale::PercentForSliderValue(5, -100, 0), 100);
}

TEST(ImageViewerZoomScale, WheelMovesTheSliderByTwo) {
  struct Case {
    int value, delta, moved;
  };
  const Case cases[] = {{0, -120, -2}, {0, -1, -2}, {0, 480, 2}, {0, 0, 0}, {-99, -120, -100}, {99, 120, 100},
                        {-100, -120, -100}};
  for (const Case& c : cases) EXPECT_EQ(Scale::WheelSliderValue(c.value, c.delta, -100, 100), c.moved);
  // From 100 % one event downwards gives 98 %.
  EXPECT_EQ(Scale::PercentForSliderValue(Scale::WheelSliderValue(0, -120, -100, 100), -100, 100), 98);
}

TEST(ImageViewerZoomScale, DropDownValuesAndText) {
  struct Case {
    int percent;
    float bestFit;
    int value;
  };
  const Case cases[] = {{37, 37.5f, 0}, {30, 30.0f, 1}, {50, 50.0f, 50}, {400, 12.0f, 400},
                        {10, 10.0f, 10}, {38, 37.5f, 0}};
  for (const Case& c : cases) EXPECT_EQ(Scale::ComboValueForZoom(c.percent, c.bestFit), c.value) << c.percent;
  // "Best Fit" at 37.5 % asks for 37 %; the fixed items ask for themselves.
  EXPECT_EQ(Scale::PercentForComboValue(Scale::kBestFitValue, 37.5f), 37);
  EXPECT_EQ(Scale::PercentForComboValue(200, 37.5f), 200);
  EXPECT_EQ(Scale::ComboText(37), u"37%");
  EXPECT_EQ(Scale::ComboText(400), u"400%");
}

TEST(ImageViewerZoomScale, Layout) {
  const Scale::Layout layout = Scale::LayoutBar({0, 10, 500, 50});
  EXPECT_EQ(layout.bar, (vl::gfx::Rect{100, 10, 400, 50}));
  // Left to right: zoom-out, slider, zoom-in, a 5-pixel gap, the drop-down.
  EXPECT_EQ(layout.zoomOut, (vl::gfx::Rect{0, 3, 34, 37}));
  EXPECT_EQ(layout.slider, (vl::gfx::Rect{34, 0, 159, 40}));
  EXPECT_EQ(layout.zoomIn, (vl::gfx::Rect{159, 3, 193, 37}));
  EXPECT_EQ(layout.combo, (vl::gfx::Rect{198, 3, 300, 37}));
  EXPECT_EQ(layout.sliderBar, (vl::gfx::Rect{5, 0, 120, 40}));
  EXPECT_EQ(Scale::kSliderWidth, 115);
  // A narrower area still gives the bar its own width, centred (integer halves toward zero).
  EXPECT_EQ(Scale::LayoutBar({-11, 0, 100, 40}).bar.left, -105);
}

}  // namespace
}  // namespace VLAPIEX
