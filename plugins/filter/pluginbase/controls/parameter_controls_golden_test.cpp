// Sliders, check boxes, preset buttons, drop-downs and labels in their states, in both colour themes at 96 and
// 144 DPI, painted through a dialog on the headless backend and compared with reviewed images.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "app/values/sdk_value.h"
#include "controls/component_test_support.h"
#include "controls/filter_checkbox.h"
#include "controls/filter_drop_down.h"
#include "controls/filter_label.h"
#include "controls/filter_track_bar.h"
#include "platform/gfx/golden_image.h"
#include "platform/ui/window_focus.h"
#include "controls/testing/golden_themes.h"

namespace {

using controls_testing::Place;

struct Definitions {
  CSDKValue& Make(int32_t min, int32_t max, int32_t value, int32_t kind = 0) {
    values.emplace_back(FourCC("vlSa"), u"Amount", u"Amount", u"", min, max, 0, 1, 100, kind, 2, -1, -1, u"", false);
    values.back().SetValue(value);
    return values.back();
  }
  std::deque<CSDKValue> values;
};

TEST(ParameterControlsGoldenTest, EveryFamilyInItsStatesInBothThemes) {
  controls_testing::ExpectGoldenInBothThemes("parameter_controls", [](int theme, int dpi) {
    Definitions definitions;
    CFilterSlider* focused = nullptr;
    // Disabled once the windows exist: showing the dialog enables its controls.
    std::vector<CGenericControl*> disabled;
    auto build = [&](CGenericDialog& d) {
      // Sliders: plain, percent, signed and disabled, "Auto", two gradient beds, and one being edited.
      Place(d, new CFilterSlider(&d, u"Amount", &definitions.Make(0, 100, 30), 0), RECT{6, 6, 306, 32});
      Place(d, new CFilterSlider(&d, u"Detail", &definitions.Make(0, 100, 75), 1), RECT{6, 34, 306, 60});
      disabled.push_back(
          Place(d, new CFilterSlider(&d, u"Warmth", &definitions.Make(-100, 100, -20), 2), RECT{6, 62, 306, 88}));
      auto* automatic = Place(d, new CFilterSlider(&d, u"Radius", &definitions.Make(0, 50, 0), 0), RECT{6, 90, 306, 116});
      automatic->SetShowAuto(true);
      auto* gradient = Place(d, new CFilterSlider(&d, u"Tint", &definitions.Make(-50, 50, 10), 2), RECT{312, 6, 612, 32});
      gradient->GetBar()->SetBedKind(1);
      gradient->GetBar()->SetBedColors(0x0000FFu, 0x00FF00u, 0xFFFFFFu);
      auto* hue = Place(d, new CFilterSlider(&d, u"Hue", &definitions.Make(0, 200, 150), 0), RECT{312, 34, 612, 60});
      hue->GetBar()->SetBedKind(2);
      hue->GetBar()->SetBedColors(0xFF0000u, 0x0000FFu, 0x00FF00u);
      focused = Place(d, new CFilterSlider(&d, u"Edit", &definitions.Make(0, 100, 42), 3), RECT{312, 62, 612, 88});

      // Check boxes: off, on, mixed, disabled on, small font; preset buttons off and on.
      const int32_t boxValues[] = {0, 1, -1, 1, 1};
      for (int i = 0; i < 5; ++i) {
        auto* box = Place(d, new CFilterCheckbox(&d, u"Use Mask", &definitions.Make(-1, 1, boxValues[i])),
                          RECT{6 + i * 120, 122, 120 + i * 120, 140});
        if (i == 3) disabled.push_back(box);
        if (i == 4) box->SetFontKind(7);
      }
      for (int i = 0; i < 4; ++i) {
        auto* preset = Place(d, new CFilterPresetButton(&d, i % 2 ? u"Glamour" : u"Natural", nullptr),
                             RECT{6 + i * 106, 146, 106 + i * 106, 168});
        preset->SetCheckedValue(i % 2 ? 0 : 3);
        preset->SetFrameKind(i < 2 ? 0 : 4);
      }

      // Drop-downs of frame kinds 0, 1 and 4, one disabled; labels, one wrapped and one disabled.
      CSDKValue& choice = definitions.Make(0, 2, 1, kValueKindChoice);
      choice.AddChoice(u"Soft");
      choice.AddChoice(u"Medium");
      choice.AddChoice(u"Strong");
      const int frameKinds[] = {0, 1, 4, 0};
      for (int i = 0; i < 4; ++i) {
        auto* dropDown = Place(d, new CFilterDropDown(&d, u"Mode", &choice, 0), RECT{6 + i * 152, 174, 152 + i * 152, 197});
        dropDown->SetFrameKind(frameKinds[i]);
        dropDown->SetLabelWidth(44);
        dropDown->SetRect(dropDown->GetRect().Offset(0, 1));
        if (i == 3) disabled.push_back(dropDown);
      }
      Place(d, new CFilterLabel(&d, u"Skin areas are found by their colour and smoothed."), RECT{6, 202, 200, 238});
      disabled.push_back(Place(d, new CFilterLabel(&d, u"Disabled label"), RECT{212, 202, 400, 220}));
    };
    auto prepare = [&](CGenericDialog& d) {
      vl::ui::SetActiveWindow(d.GetDialogHwnd());
      vl::ui::SetFocus(focused->GetHwnd());
      for (CGenericControl* control : disabled) control->Enable(false);
    };
    return controls_testing::PaintDialog(theme, dpi, 618, 244, build, prepare);
  });
}

}  // namespace
