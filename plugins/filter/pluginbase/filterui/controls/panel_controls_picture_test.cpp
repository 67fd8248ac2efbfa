// The filter panel's own controls painted on the headless backend in both colour themes at 96 and 144 DPI: the
// mask-colour sliders with their colour beds, the slider with a size text, the image check boxes checked and not,
// the AutoMask and On/Off boxes, the picker buttons and the skin-colour sample box. The pictures are written under
// VL_TEST_OUTPUT/panelcontrols/ for a person to look at.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/values/four_char_code.h"
#include "app/values/sdk_value.h"
#include "controls/component_test_support.h"
#include "controls/testing/golden_themes.h"
#include "filterui/controls/filter_gradient_slider.h"
#include "filterui/controls/filter_slider_with_text.h"
#include "filterui/controls/image_checkbox.h"
#include "filterui/controls/skin_color_sample_box.h"
#include "filterui/controls/testing/rows_drawing_provider.h"
#include "platform/gfx/golden_image.h"

namespace {

// What one paint of a box showed: checked or not, its image id and its fill.
struct Shown {
  bool checked;
  int imageId;
  COLORREF fill;
};

// Keeps what each paint of the box shows.
template <class Box>
class Recording : public Box {
 public:
  template <class Bound>
  Recording(CGenericContainer* parent, const char16_t* text, Bound* bound, std::vector<Shown>* shown)
      : Box(parent, text, bound), shown_(shown) {}
  void PaintImage(ControlDraw& draw, const RECT& box) override {
    shown_->push_back({this->IsChecked(), this->GetImageId(), this->GetTextColor()});
    Box::PaintImage(draw, box);
  }

 private:
  std::vector<Shown>* shown_;
};

struct PaintRecord {
  std::vector<Shown> pickers;
  std::vector<Shown> filledBoxes;
};

vl::gfx::Surface PaintPanelControls(int theme, int dpi, PaintRecord& record) {
  // The values the controls are bound to, at stable addresses.
  std::deque<CSDKValue> definitions;
  const auto define = [&](const char(&code)[5], const char16_t* name, int32_t max, int32_t value,
                          int32_t scale) -> CSDKValue& {
    CSDKValue& made =
        definitions.emplace_back(FourCC(code), name, name, u"", 0, max, value, 1, scale, 0, 2, 3, -1, u"", false);
    made.SetValue(value);
    return made;
  };
  CSDKValue& hue = define("vlSh", u"Hue", 200, 100, 7680);
  CSDKValue& saturation = define("vlSs", u"Saturation", 100, 60, 57344);
  CSDKValue& luminance = define("vlSt", u"Luminance", 100, 55, 57344);
  CSDKValue& latitude = define("vlSr", u"Latitude", 100, 50, 57344);
  CSDKValue& portraitMedium = define("stnP", u"Portrait Size", 100, 50, 128);
  CSDKValue& portraitAuto = define("stnP", u"Portrait Size", 100, 0, 128);
  CSDKValue& autoMaskOn = define("vlMn", u"AutoMask", 2, 1, 100);
  CSDKValue& autoMaskOff = define("vlMn", u"AutoMask", 2, 2, 100);
  CSDKValue& maskOn = define("vlMk", u"Mask", 1, 1, 100);
  CSDKValue& maskOff = define("vlMk", u"Mask", 1, 0, 100);
  int32_t matteBlack = 1;
  int32_t matteWhite = 0;
  int32_t picking = 1;
  int32_t expanding = 0;

  auto build = [&](CGenericDialog& d) {
    const auto place = [&d](auto* control, RECT rect) {
      d.AddChild(control);
      control->SetRect(rect);
      return control;
    };
    d.GetApplication()->SetDataProvider(std::make_unique<panelcontrols_testing::CRowsDrawingProvider>());
    // Left: the three mask-colour sliders over their colour beds.
    CFilterGradientSlider* sliders[] = {
        place(new CFilterHueSlider(&d, hue.GetName().c_str(), &hue, 0), RECT{8, 8, 308, 34}),
        place(new CFilterSaturationSlider(&d, saturation.GetName().c_str(), &saturation, 0), RECT{8, 38, 308, 64}),
        place(new CFilterLuminanceSlider(&d, luminance.GetName().c_str(), &luminance, 0), RECT{8, 68, 308, 94}),
    };
    for (CFilterGradientSlider* slider : sliders) {
      slider->SetHueValue(&hue);
      slider->SetSaturationValue(&saturation);
      slider->SetLuminanceValue(&luminance);
      slider->SetLatitudeValue(&latitude);
    }
    // Right: the slider with its size text, at "Medium" and at "Auto".
    place(new CFilterSliderWithText(&d, u"Portrait Size", &portraitMedium, 0), RECT{324, 8, 624, 52});
    place(new CFilterSliderWithText(&d, u"Portrait Size", &portraitAuto, 0), RECT{324, 56, 624, 100});

    // The matte buttons as the panel makes them: only the chosen matte carries its images.
    auto* black = place(new CImageCheckbox(&d, u"", &matteBlack), RECT{8, 110, 46, 148});
    black->SetImageId(30004);
    black->SetDisabledImageId(20004);
    black->SetTooltip(u"Show Black Matte");
    black->SetTextColor(0x000000u);
    black->SetDrawMode(2);
    auto* white = place(new CImageCheckbox(&d, u"", &matteWhite), RECT{52, 110, 90, 148});
    white->SetTooltip(u"Show White Matte");
    white->SetTextColor(0xFFFFFFu);
    white->SetDrawMode(2);
    // AutoMask on and off, On/Off on and off.
    int left = 100;
    for (CSDKValue* mode : {&autoMaskOn, &autoMaskOff}) {
      auto* box = place(new Recording<CAutoMaskCheckBox>(&d, u"", mode, &record.filledBoxes),
                        RECT{left, 113, left + 90, 145});
      box->SetFrameKind(4);
      box->SetPadding(3);
      box->SetFontKind(7);
      box->SetStyleValue(1);
      left += 96;
    }
    for (CSDKValue* mask : {&maskOn, &maskOff}) {
      auto* box = place(new Recording<COnOffCheckBox>(&d, u"On", mask, &record.filledBoxes),
                        RECT{left, 110, left + 38, 148});
      box->SetFrameKind(3);
      box->SetPadding(3);
      box->SetFontKind(7);
      box->SetStyleValue(1);
      left += 44;
    }
    // Picker buttons: pick checked, expand unchecked.
    auto* pick = place(new Recording<CPickerButton>(&d, u"", &picking, &record.pickers),
                       RECT{left, 110, left + 38, 148});
    pick->SetImageId(10008);
    pick->SetDisabledImageId(20008);
    pick->SetDrawMode(0);
    auto* expand = place(new Recording<CPickerButton>(&d, u"", &expanding, &record.pickers),
                         RECT{left + 44, 110, left + 82, 148});
    expand->SetImageId(10009);
    expand->SetDisabledImageId(20009);
    expand->SetDrawMode(0);

    // Sample boxes: a skin tone, and empty.
    auto* sample = place(new CSkinColorSampleBox(&d, u""), RECT{8, 158, 48, 198});
    sample->SetColor(15, 106, 160);
    sample->SetEmpty(false);
    place(new CSkinColorSampleBox(&d, u""), RECT{56, 158, 96, 198});
  };
  return controls_testing::PaintDialog(theme, dpi, 632, 206, build);
}

TEST(PanelControlsPictureTest, EveryControlInBothThemes) {
  for (const controls_testing::GoldenTheme& c : controls_testing::kGoldenThemes) {
    SCOPED_TRACE(c.suffix);
    PaintRecord record;
    const vl::gfx::Surface shot = PaintPanelControls(c.theme, c.dpi, record);
    ASSERT_TRUE(shot.IsValid());
    EXPECT_EQ(shot.Width(), 632 * c.dpi / 96);
    EXPECT_FALSE(vl::gfx::testing::WriteTestOutput(shot, std::string("panelcontrols/panel_controls_") + c.suffix)
                     .empty());
    // The checked pick button shows its checked image only in the Silver theme; the expand button never does.
    ASSERT_FALSE(record.pickers.empty());
    for (const Shown& picker : record.pickers) {
      EXPECT_EQ(picker.imageId, picker.checked ? (c.theme == 1 ? 11008 : 10008) : 10009);
    }
    // AutoMask and On/Off boxes are filled only while checked.
    ASSERT_FALSE(record.filledBoxes.empty());
    for (const Shown& box : record.filledBoxes) EXPECT_EQ(box.fill != kNoTextColor, box.checked);
  }
}

}  // namespace
