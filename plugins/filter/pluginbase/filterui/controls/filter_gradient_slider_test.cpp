// Gradient sliders: the colour beds the mask-colour sliders compute from the session's mask colour.
#include "filterui/controls/filter_gradient_slider.h"

#include <gtest/gtest.h>

#include "app/values/four_char_code.h"
#include "app/values/sdk_value.h"
#include "app/values/sdk_value_list.h"
#include "filterui/controls/packed_pixel_hsl.h"

namespace {

// Exposes the bed update that a paint runs first.
template <class Slider>
class Probe : public Slider {
 public:
  using Slider::Slider;
  using Slider::UpdateColorBed;
};

// Puts one level into each byte of 0x00BBGGRR; for example, 156 gives 0x9C9C9C.
constexpr COLORREF Grey(uint32_t level) { return level | level << 8 | level << 16; }

class GradientSliderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The mask colour's definitions as the filter defines them: hue 0..200 on 7680, the others 0..100 on 57344.
    const auto define = [&](const char (&code)[5], const char16_t* name, int32_t max, int32_t value, int32_t scale) {
      // The arguments include minimum 0, the maximum, step 1 and the scale, so ScaledMaskValue
      // works out to value x scale / 100.
      parameters_.Append(CSDKValue(FourCC(code), name, name, u"", 0, max, value, 1, scale, 0, 2, 3, -1, u"", false));
      // The current value is set on the stored copy found by key, which is the one the sliders
      // reference.
      parameters_.FindByKey(FourCC(code))->SetValue(value);
    };
    define("vlSh", u"Hue", 200, 100, 7680);
    define("vlSs", u"Saturation", 100, 50, 57344);
    define("vlSt", u"Luminance", 100, 70, 57344);
    define("vlSr", u"Latitude", 100, 50, 57344);
    hue_ = parameters_.FindByKey(FourCC("vlSh"));
    saturation_ = parameters_.FindByKey(FourCC("vlSs"));
    luminance_ = parameters_.FindByKey(FourCC("vlSt"));
    latitude_ = parameters_.FindByKey(FourCC("vlSr"));
    // A fatal failure here keeps the test body from running with null references.
    ASSERT_TRUE(hue_ && saturation_ && luminance_ && latitude_);
  }

  template <class Slider>
  std::unique_ptr<Probe<Slider>> Make(CSDKValue* bound) {
    // The slider's own value is `bound`, and all four mask references are set so that SetBedAlong
    // can run.
    auto slider = std::make_unique<Probe<Slider>>(nullptr, bound->GetName().c_str(), bound, 0);
    slider->SetHueValue(hue_);
    slider->SetSaturationValue(saturation_);
    slider->SetLuminanceValue(luminance_);
    slider->SetLatitudeValue(latitude_);
    return slider;
  }

  // The bed from the start of the track to its end.
  static void ExpectBed(CFilterGradientSlider& slider, COLORREF start, COLORREF middle, COLORREF end) {
    ASSERT_TRUE(slider.GetBar() != nullptr);
    EXPECT_EQ(slider.GetBar()->GetBedKind(), 2);
    // SetColorBed stores end, start and middle at bar indices 0, 1 and 2, so the start is read
    // from 1, the middle from 2 and the end from 0.
    EXPECT_EQ(slider.GetBar()->GetBedColor(1), start);
    EXPECT_EQ(slider.GetBar()->GetBedColor(2), middle);
    EXPECT_EQ(slider.GetBar()->GetBedColor(0), end);
  }

  CSDKValueList parameters_;
  CSDKValue* hue_ = nullptr;
  CSDKValue* saturation_ = nullptr;
  CSDKValue* luminance_ = nullptr;
  CSDKValue* latitude_ = nullptr;
};

TEST_F(GradientSliderTest, HueValuesStartJustBelowRed) {
  struct Case {
    int32_t value;
    int32_t hue;
  };
  // With the filter's hue scale (0..200, 7680): 76.8 hue units per step, from 4608 below red.
  const Case cases[] = {{0, 60927}, {18, 62309}, {60, 0}, {100, 3072}, {200, 10752}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(MaskHueOf(*hue_, c.value), c.hue);
  }
  EXPECT_EQ(ScaledMaskValue(*saturation_, 100), 57344);
  // 50 x 57344 / 100 = 28672.
  EXPECT_EQ(ScaledMaskValue(*luminance_, 50), 28672);
}

TEST_F(GradientSliderTest, HueSliderRunsOverTheHueRangeAtTheCurrentSaturationAndLuminance) {
  auto slider = Make<CFilterHueSlider>(hue_);
  saturation_->SetValue(100);
  luminance_->SetValue(50);
  ASSERT_TRUE(slider->UpdateColorBed());
  // The stops are the minimum 0, the middle (0 + 200) / 2 = 100 and the maximum 200, giving hues
  // 60927, 3072 and 10752. Saturation 100 gives 57344 and luminance 50 gives 28672.
  ExpectBed(*slider, HslToPackedRgb(60927, 57344, 28672), HslToPackedRgb(3072, 57344, 28672),
            HslToPackedRgb(10752, 57344, 28672));
  // The first colour lies just below red: red with a little blue, no green.
  const COLORREF start = slider->GetBar()->GetBedColor(1);
  EXPECT_GT(vl::gfx::RedOf(start), vl::gfx::BlueOf(start));
  EXPECT_GT(vl::gfx::BlueOf(start), 0u);
  // Green matches that of pure red at the same saturation and luminance.
  EXPECT_EQ(vl::gfx::GreenOf(start), vl::gfx::GreenOf(HslToPackedRgb(0, 57344, 28672)));

  // Without saturation every colour is the grey of the luminance (70: 40140 of 65535).
  saturation_->SetValue(0);
  luminance_->SetValue(70);
  ASSERT_TRUE(slider->UpdateColorBed());
  // Luminance 70 gives 70 x 57344 / 100 = 40140, which HslToPackedRgb turns into grey level 156 at
  // every stop.
  ExpectBed(*slider, Grey(156), Grey(156), Grey(156));
}

TEST_F(GradientSliderTest, SaturationAndLuminanceSlidersRunOverTheirOwnRanges) {
  // 60 scales to 4608, which is 0 on the shifted scale.
  hue_->SetValue(60);  // red
  saturation_->SetValue(100);
  luminance_->SetValue(50);
  auto saturation = Make<CFilterSaturationSlider>(saturation_);
  ASSERT_TRUE(saturation->UpdateColorBed());
  // Saturation stops are 0, the middle 50 (scaled 28672) and 100 (scaled 57344), at hue 0 and
  // luminance 28672.
  ExpectBed(*saturation, HslToPackedRgb(0, 0, 28672), HslToPackedRgb(0, 28672, 28672),
            HslToPackedRgb(0, 57344, 28672));
  // With zero saturation the start is the grey of luminance 28672, which is level 112.
  EXPECT_EQ(saturation->GetBar()->GetBedColor(1), Grey(112));

  auto luminance = Make<CFilterLuminanceSlider>(luminance_);
  ASSERT_TRUE(luminance->UpdateColorBed());
  // Luminance 0 is black whatever the hue. The stops end at 100, scaled to 57344.
  ExpectBed(*luminance, 0x000000u, HslToPackedRgb(0, 57344, 28672), HslToPackedRgb(0, 57344, 57344));
}

TEST_F(GradientSliderTest, MissingReferencesLeaveTheBedAndAPlainBedIsTwoColours) {
  Probe<CFilterSaturationSlider> unbound(nullptr, u"Saturation", saturation_, 0);
  unbound.SetHueValue(hue_);
  unbound.SetSaturationValue(saturation_);
  const COLORREF before[3] = {unbound.GetBar()->GetBedColor(0), unbound.GetBar()->GetBedColor(1),
                              unbound.GetBar()->GetBedColor(2)};
  // The luminance reference is missing, so SetBedAlong returns false before any colour is
  // computed, and the bed keeps its earlier colours.
  EXPECT_FALSE(unbound.UpdateColorBed());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(unbound.GetBar()->GetBedColor(i), before[i]);
  EXPECT_EQ(unbound.GetLuminanceValue(), nullptr);
  EXPECT_EQ(unbound.GetLatitudeValue(), nullptr);

  CFilterGradientSlider plain(nullptr, u"Latitude", latitude_, 0);
  // The base class keeps the two-colour bed set in its constructor.
  EXPECT_EQ(plain.GetBar()->GetBedKind(), 1);
  plain.SetColorBed(0x0000FFu, 0x00FF00u, 0xFF0000u);
  // Two colours run from the bar's second to its first.
  EXPECT_EQ(plain.GetBar()->GetBedColor(1), 0x0000FFu);
  EXPECT_EQ(plain.GetBar()->GetBedColor(0), 0xFF0000u);
}

}  // namespace
