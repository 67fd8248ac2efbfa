// Every control of the filter panel as a table of what it is bound to or what it does (value code or command,
// images, label and suffix, kind, context menu, immediate refresh, the rule that enables it), each row checked by
// using the control as a person does on the headless window system (clicks, keys, the value box, the context
// menu, the drop-down lists) and then looking at what the values, the preview and the window show.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/history.h"
#include "app/preset.h"
#include "app/preset_codes.h"
#include "controls/filter_checkbox.h"
#include "controls/filter_drop_down.h"
#include "controls/filter_label.h"
#include "controls/filter_param_group.h"
#include "controls/generic_button.h"
#include "controls/tree_control.h"
#include "controls/tree_item.h"
#include "filterui/controls/context_menu_providers.h"
#include "filterui/controls/filter_gradient_slider.h"
#include "filterui/controls/filter_slider_with_text.h"
#include "filterui/controls/image_checkbox.h"
#include "filterui/presets/filter_preset_drop_down.h"
#include "filterui/presets/undo_redo_drop_down.h"
#include "filterui/viewer/image_viewer.h"
#include "filterui/viewer/image_vl_view.h"
#include "filterui/window/product_services.h"
#include "filterui/window/testing/panel_window_fixture.h"
#include "platform/gfx/image_decode.h"
#include "platform/text/utf.h"
#include "platform/ui/input.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_paint.h"
#include "resources/resource_table.h"
#include "retouch/table/parameter_codes.h"

namespace {

using panel_testing::PanelWindow;
using vl::ui::HeadlessBackend;

enum class SliderKind { kPlain, kSizeText, kHue, kSaturation, kLuminance };
enum class Menu { k1237, k1239, k1240 };
enum class EnabledWhile { kAlways, kMaskOn, kEnhancementsOn };

// A slider of the panel, in the order the panel makes them.
struct SliderRow {
  FourCharCode code;
  const char16_t* label;
  SliderKind kind;
  bool percent;
  Menu menu;
  // The preview and the history list follow its changes at once instead of after the usual 50 ms.
  bool immediate;
  EnabledWhile enabledWhile;
};

constexpr SliderRow kSliders[] = {
    {FourCC("stvN"), u"Fine", SliderKind::kPlain, false, Menu::k1239, false, EnabledWhile::kAlways},
    {FourCC("stvO"), u"Medium", SliderKind::kPlain, false, Menu::k1239, false, EnabledWhile::kAlways},
    {FourCC("stvP"), u"Large", SliderKind::kPlain, false, Menu::k1239, false, EnabledWhile::kAlways},
    {FourCC("stvB"), u"Threshold", SliderKind::kPlain, false, Menu::k1240, false, EnabledWhile::kAlways},
    {FourCC("stnS"), u"SMOOTHING", SliderKind::kPlain, true, Menu::k1240, false, EnabledWhile::kAlways},
    {FourCC("stnP"), u"Portrait Size", SliderKind::kSizeText, false, Menu::k1240, false, EnabledWhile::kAlways},
    {FourCC("vlSx"), u"Feathering", SliderKind::kPlain, false, Menu::k1239, true, EnabledWhile::kMaskOn},
    {FourCC("vlSo"), u"Opacity", SliderKind::kPlain, true, Menu::k1237, true, EnabledWhile::kMaskOn},
    {FourCC("vlHw"), u"Fuzziness", SliderKind::kPlain, true, Menu::k1237, true, EnabledWhile::kMaskOn},
    {FourCC("vlSh"), u"Hue", SliderKind::kHue, false, Menu::k1239, true, EnabledWhile::kMaskOn},
    {FourCC("vlSs"), u"Saturation", SliderKind::kSaturation, false, Menu::k1239, true, EnabledWhile::kMaskOn},
    {FourCC("vlSt"), u"Luminance", SliderKind::kLuminance, false, Menu::k1239, true, EnabledWhile::kMaskOn},
    {FourCC("vlSr"), u"Latitude", SliderKind::kPlain, false, Menu::k1239, true, EnabledWhile::kMaskOn},
    {FourCC("stUM"), u"Use Mask", SliderKind::kPlain, true, Menu::k1239, false, EnabledWhile::kEnhancementsOn},
    {FourCC("stvM"), u"Sharpness", SliderKind::kPlain, false, Menu::k1239, false, EnabledWhile::kEnhancementsOn},
    {FourCC("rgBl"), u"Softness", SliderKind::kPlain, false, Menu::k1239, false, EnabledWhile::kEnhancementsOn},
    {FourCC("st4V"), u"Warmth", SliderKind::kPlain, false, Menu::k1239, false, EnabledWhile::kEnhancementsOn},
    {FourCC("vlHu"), u"Tint", SliderKind::kPlain, false, Menu::k1239, false, EnabledWhile::kEnhancementsOn},
    {FourCC("st4X"), u"Brightness", SliderKind::kPlain, false, Menu::k1239, false, EnabledWhile::kEnhancementsOn},
    {FourCC("st4W"), u"Contrast", SliderKind::kPlain, false, Menu::k1239, false, EnabledWhile::kEnhancementsOn},
};

std::string Name(FourCharCode code) {
  return {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
          static_cast<char>(code)};
}

bool IsKind(CFilterSlider* slider, SliderKind kind) {
  switch (kind) {
    case SliderKind::kPlain:
      return typeid(*slider) == typeid(CFilterSlider);
    case SliderKind::kSizeText:
      return dynamic_cast<CFilterSliderWithText*>(slider) != nullptr;
    case SliderKind::kHue:
      return dynamic_cast<CFilterHueSlider*>(slider) != nullptr;
    case SliderKind::kSaturation:
      return dynamic_cast<CFilterSaturationSlider*>(slider) != nullptr;
    case SliderKind::kLuminance:
      return dynamic_cast<CFilterLuminanceSlider*>(slider) != nullptr;
  }
  return false;
}

bool HasMenu(CGenericControl* control, Menu menu) {
  CContextMenuProvider* provider = control->GetContextMenuProvider();
  switch (menu) {
    case Menu::k1237:
      return dynamic_cast<C1237ContextMenuProvider*>(provider) != nullptr;
    case Menu::k1239:
      return dynamic_cast<C1239ContextMenuProvider*>(provider) != nullptr;
    case Menu::k1240:
      return dynamic_cast<C1240ContextMenuProvider*>(provider) != nullptr;
  }
  return false;
}

// Pixels of the rectangle that stand out from its top-left pixel (text, an image).
int InkIn(const vl::gfx::Surface& surface, const RECT& rect) {
  const uint32_t ground = surface.PixelAt(rect.left, rect.top);
  int ink = 0;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      const uint32_t pixel = surface.PixelAt(x, y);
      for (int shift : {0, 8, 16}) {
        if (std::abs(int(pixel >> shift & 0xFF) - int(ground >> shift & 0xFF)) > 48) {
          ++ink;
          break;
        }
      }
    }
  }
  return ink;
}

// What the steps that use one slider share.
struct SliderUse {
  CFilterSlider* slider = nullptr;
  CSDKValue* definition = nullptr;
  int32_t middle = 0;
  int rowsBefore = 0;
};

// What the steps that use one matte button share.
struct MatteUse {
  CGenericButton* button = nullptr;
  CGenericButton* other = nullptr;
  vl::gfx::Surface shot;
};

class PanelControlsTest : public panel_testing::PanelWindowTest {
 protected:
  static CGenericControl* WithTooltip(PanelWindow& window, std::u16string_view tooltip) {
    for (int index = 0; index < window.Controls().Count(); ++index) {
      CGenericControl* control = window.Controls().At(index);
      if (control->GetTooltip(POINT{0, 0}) == tooltip) return control;
    }
    return nullptr;
  }
  static CGenericButton* WithImage(PanelWindow& window, int imageId) {
    for (int index = 0; index < window.Controls().Count(); ++index) {
      auto* button = dynamic_cast<CGenericButton*>(window.Controls().At(index));
      if (button && button->GetImageId() == imageId) return button;
    }
    return nullptr;
  }
  // The section a control lies in, opened (the others fold to make room).
  static void OpenSectionOf(CGenericControl* control) {
    for (CGenericContainer* parent = control->GetParent(); parent; parent = parent->GetParent()) {
      auto* group = dynamic_cast<CFilterParamGroup*>(parent);
      if (group && group->IsCollapsible() && !group->GetText().empty()) {
        if (!group->IsExpanded()) group->SetExpanded(true);
        return;
      }
    }
  }
  // A click on the item at that position of the one menu or list open.
  static void ChooseFromOpenMenu(int position) {
    ASSERT_EQ(vl::ui::TrackedMenuWindows().size(), 1u) << "one menu open";
    const vl::ui::WindowHandle menu = vl::ui::TrackedMenuWindows().at(0);
    const vl::ui::Rect item = vl::ui::TrackedMenuItemRect(menu, position);
    ASSERT_GT(item.Width(), 0) << "no item " << position;
    HeadlessBackend::Click(menu, vl::ui::Point{item.left + 10, (item.top + item.bottom) / 2});
  }
  // The rows of the history list as the window last filled it.
  static int HistoryRows(PanelWindow& window) {
    return window.undoRedoDropDown_->GetTree()->Root().GetChildCount();
  }
  // Selects the whole text of the focused slider's value box and types the number, as a person does: the first
  // digit, the sign, then the other digits at the end.
  static void TypeIntoValueBox(int32_t value) {
    HeadlessBackend::KeyPress(vl::ui::VK_END);
    vl::ui::InjectKey(vl::ui::VK_SHIFT, true);
    HeadlessBackend::KeyPress(vl::ui::VK_HOME);
    vl::ui::InjectKey(vl::ui::VK_SHIFT, false);
    const std::string digits = std::to_string(std::abs(static_cast<long long>(value)));
    HeadlessBackend::KeyPress(static_cast<uint32_t>(digits[0]));
    if (value < 0) HeadlessBackend::KeyPress(vl::ui::VK_SUBTRACT);
    HeadlessBackend::KeyPress(vl::ui::VK_END);
    for (size_t index = 1; index < digits.size(); ++index) {
      HeadlessBackend::KeyPress(static_cast<uint32_t>(digits[index]));
    }
    HeadlessBackend::KeyPress(vl::ui::VK_RETURN);
  }
  // The offset of a slider's value box (its middle) and of a point on its track.
  static POINT ValueBoxOf(CFilterSlider* slider) {
    const RECT rect = slider->GetScreenRect();
    return POINT{rect.Width() - 39, rect.Height() / 2};
  }
  static POINT TrackOf(CFilterSlider* slider) { return POINT{100, slider->GetScreenRect().Height() / 2}; }
  // The preset row's text, without the indent of a row under its group.
  static std::u16string ShownPreset(PanelWindow& window) {
    const std::u16string shown = window.presetDropDown_->GetSelectionButton()->GetText();
    const size_t start = shown.find_first_not_of(u' ');
    return start == std::u16string::npos ? std::u16string() : shown.substr(start);
  }
  // The session holds every value the preset holds.
  void ExpectPresetValues(FourCharCode preset) {
    const CPreset* found = application_.FindPresetById(preset);
    ASSERT_NE(found, nullptr);
    ASSERT_GT(found->size(), 0u);
    for (const CSDKValueData& value : *found) {
      EXPECT_EQ(Value(value.GetCode()), value.GetValue()) << Name(value.GetCode());
    }
  }
};

TEST_F(PanelControlsTest, EverySliderShowsItsLabelAndSuffixAndCarriesItsMenu) {
  PanelWindow window(&application_);
  Step(200, [&] {
    std::vector<FourCharCode> order, expected;
    for (CGenericControl* control : window.GetPanelControls()) {
      if (auto* slider = dynamic_cast<CFilterSlider*>(control)) order.push_back(slider->GetDefinition()->GetCode());
    }
    for (const SliderRow& row : kSliders) expected.push_back(row.code);
    EXPECT_EQ(order, expected);
    for (const SliderRow& row : kSliders) {
      SCOPED_TRACE(Name(row.code));
      CFilterSlider* slider = window.SliderOf(row.code);
      ASSERT_NE(slider, nullptr);
      EXPECT_EQ(*slider->GetCaptionLabel()->GetText(), row.label);
      CLabel* percent = slider->GetPercentLabel();
      EXPECT_EQ(percent != nullptr && *percent->GetText() == u"%", row.percent);
      EXPECT_TRUE(IsKind(slider, row.kind));
      EXPECT_TRUE(HasMenu(slider, row.menu));
      // A range below zero shows the sign of a positive value.
      CSDKValue* definition = application_.FindParameter(row.code);
      slider->SetValue(1);
      EXPECT_EQ(slider->GetEditBox()->ValueText(), definition->GetMin() < 0 ? u"+1" : u"1");
    }
  });
  RunWith(window);
}

// Each slider takes the keys, its value box and its context menu, and the history list follows at once for the
// mask sliders and 50 ms later for the others. The "%" shows on the screen beside exactly the sliders that have it.
TEST_F(PanelControlsTest, EverySliderTakesKeysValueBoxAndMenuAndRefreshesAsItsRowSays) {
  SetValue(FourCC("vlMk"), 1);
  SetValue(FourCC("vlEe"), 1);
  PanelWindow window(&application_);
  for (const SliderRow& row : kSliders) {
    // What the steps of this row share; they run after the loop, inside the window's loop.
    auto use = std::make_shared<SliderUse>();
    use->definition = application_.FindParameter(row.code);
    use->middle = (use->definition->GetMin() + use->definition->GetMax()) / 2;
    Step(600, [&, row, use] {
      use->slider = window.SliderOf(row.code);
      ASSERT_NE(use->slider, nullptr);
      OpenSectionOf(use->slider);
    });
    Step(400, [&, row, use] {
      SCOPED_TRACE(Name(row.code));
      ASSERT_TRUE(use->slider->IsVisible());
      const vl::gfx::Surface shot = vl::ui::CaptureWindow(window.GetDialogHwnd());
      const vl::ui::Point corner = PointOf(use->slider, POINT{0, 0});
      const RECT rect = use->slider->GetScreenRect();
      const RECT percentColumn{corner.x + rect.Width() - 12, corner.y + 2, corner.x + rect.Width(),
                               corner.y + rect.Height() - 2};
      EXPECT_EQ(InkIn(shot, percentColumn) > 4, row.percent);
      use->definition->SetCommonValue(use->middle);
      ClickOn(use->slider, ValueBoxOf(use->slider));
    });
    Step(10, [&, use] {
      use->rowsBefore = HistoryRows(window);
      HeadlessBackend::KeyPress(vl::ui::VK_UP);
    });
    Step(10, [&, row, use] {
      SCOPED_TRACE(Name(row.code));
      EXPECT_EQ(use->definition->GetCommonValue(), use->middle + 1);
      EXPECT_EQ(HistoryRows(window), row.immediate ? use->rowsBefore + 1 : use->rowsBefore);
    });
    Step(100, [&, row, use] {
      SCOPED_TRACE(Name(row.code));
      EXPECT_EQ(HistoryRows(window), use->rowsBefore + 1);
      ClickOn(use->slider, ValueBoxOf(use->slider));
      TypeIntoValueBox(use->definition->GetMax());
    });
    Step(10, [&, row, use] {
      SCOPED_TRACE(Name(row.code));
      EXPECT_EQ(use->definition->GetCommonValue(), use->definition->GetMax()) << "the maximum typed";
      ClickOn(use->slider, ValueBoxOf(use->slider));
      TypeIntoValueBox(use->definition->GetMin());
    });
    Step(10, [&, row, use] {
      SCOPED_TRACE(Name(row.code));
      EXPECT_EQ(use->definition->GetCommonValue(), use->definition->GetMin()) << "the minimum typed";
      ClickOn(use->slider, ValueBoxOf(use->slider));
      TypeIntoValueBox(use->definition->GetMax() + 1);
    });
    Step(10, [&, row, use] {
      SCOPED_TRACE(Name(row.code));
      EXPECT_LE(use->definition->GetCommonValue(), use->definition->GetMax()) << "beyond the maximum";
      use->definition->SetCommonValue(use->middle);
      use->slider->Invalidate(true, false);
      ClickOn(use->slider, TrackOf(use->slider), vl::ui::MouseButton::kRight);
    });
    // The fourth item: "Set to zero (0)" where the menu has it, else "Increase by 10".
    Step(10, [] { ChooseFromOpenMenu(3); });
    Step(10, [&, row, use] {
      SCOPED_TRACE(Name(row.code));
      const int32_t zero = std::max(use->definition->GetMin(), 0);
      EXPECT_EQ(use->definition->GetCommonValue(),
                row.menu == Menu::k1240 ? std::min(use->middle + 10, use->definition->GetMax()) : zero);
    });
  }
  RunWith(window);
}

// The mask and enhancement switches enable their sections' controls; a click on a disabled slider changes nothing.
TEST_F(PanelControlsTest, TheSwitchesEnableTheirSections) {
  SetValue(FourCC("vlMk"), 1);
  SetValue(FourCC("vlEe"), 1);
  PanelWindow window(&application_);
  COnOffCheckBox* maskSwitch = nullptr;
  COnOffCheckBox* enhancementSwitch = nullptr;
  int32_t hueBefore = 0;
  const auto check = [&](bool maskOn, bool enhancementsOn) {
    EXPECT_EQ(Value(FourCC("vlMk")), maskOn ? 1 : 0);
    EXPECT_EQ(Value(FourCC("vlEe")), enhancementsOn ? 1 : 0);
    EXPECT_EQ(maskSwitch->GetText(), maskOn ? u"On" : u"Off");
    EXPECT_EQ(enhancementSwitch->GetText(), enhancementsOn ? u"On" : u"Off");
    for (const SliderRow& row : kSliders) {
      const bool enabled = row.enabledWhile == EnabledWhile::kAlways ||
                           (row.enabledWhile == EnabledWhile::kMaskOn ? maskOn : enhancementsOn);
      EXPECT_EQ(window.SliderOf(row.code)->IsEnabled(), enabled) << Name(row.code);
    }
    for (CGenericControl* control : {window.autoMaskCheckBox_, static_cast<CGenericControl*>(window.whiteMatteButton_),
                                     static_cast<CGenericControl*>(window.blackMatteButton_),
                                     static_cast<CGenericControl*>(window.pickButton_),
                                     static_cast<CGenericControl*>(window.expandButton_)}) {
      EXPECT_EQ(control->IsEnabled(), maskOn) << vl::text::Utf16ToUtf8(control->GetTooltip(POINT{}));
    }
    EXPECT_EQ(window.enhancementDropDown_->IsEnabled(), enhancementsOn);
    // The switches themselves stay usable.
    EXPECT_TRUE(maskSwitch->IsEnabled());
    EXPECT_TRUE(enhancementSwitch->IsEnabled());
  };
  Step(200, [&] {
    for (int index = 0; index < window.Controls().Count(); ++index) {
      auto* box = dynamic_cast<COnOffCheckBox*>(window.Controls().At(index));
      if (!box) continue;
      (box->GetDefinition()->GetCode() == FourCC("vlMk") ? maskSwitch : enhancementSwitch) = box;
    }
    ASSERT_NE(maskSwitch, nullptr);
    ASSERT_NE(enhancementSwitch, nullptr);
    OpenSectionOf(maskSwitch);
  });
  Step(400, [&] {
    check(true, true);
    ClickOn(maskSwitch);
  });
  Step(10, [&] {
    check(false, true);
    hueBefore = Value(FourCC("vlSh"));
    CFilterSlider* hue = window.SliderOf(FourCC("vlSh"));
    ClickOn(hue, TrackOf(hue));
  });
  Step(10, [&] {
    EXPECT_EQ(Value(FourCC("vlSh")), hueBefore) << "a click on a disabled slider";
    OpenSectionOf(enhancementSwitch);
  });
  Step(400, [&] { ClickOn(enhancementSwitch); });
  Step(10, [&] {
    check(false, false);
    ClickOn(enhancementSwitch);
  });
  Step(10, [&] {
    check(false, true);
    OpenSectionOf(maskSwitch);
  });
  Step(400, [&] { ClickOn(maskSwitch); });
  Step(10, [&] { check(true, true); });
  RunWith(window);
}

// NORMAL, MEDIUM and STRONG apply their built-in smoothing presets: the values, the selection, which button shows
// checked and the preset drop-down's text.
TEST_F(PanelControlsTest, TheSmoothingPresetButtonsApplyTheirPresets) {
  struct Case {
    const char16_t* text;
    FourCharCode preset;
  };
  // Each click moves the values away from the last preset.
  const Case cases[] = {{u"STRONG", FourCC("setE")}, {u"MEDIUM", FourCC("setC")}, {u"NORMAL", FourCC("setB")}};
  PanelWindow window(&application_);
  std::vector<CFilterPresetButton*> buttons;
  Step(200, [&] {
    for (const Case& c : cases) {
      CFilterPresetButton* found = nullptr;
      for (CGenericControl* control : window.GetPanelControls()) {
        auto* button = dynamic_cast<CFilterPresetButton*>(control);
        if (button && button->GetText() == c.text) found = button;
      }
      ASSERT_NE(found, nullptr) << vl::text::Utf16ToUtf8(c.text);
      buttons.push_back(found);
    }
    OpenSectionOf(buttons[0]);
  });
  for (size_t index = 0; index < std::size(cases); ++index) {
    Step(400, [&, index] { ClickOn(buttons[index]); });
    Step(10, [&, index] {
      const Case& c = cases[index];
      SCOPED_TRACE(vl::text::Utf16ToUtf8(c.text));
      ExpectPresetValues(c.preset);
      EXPECT_EQ(Value(FourCC("stvS")), static_cast<int32_t>(c.preset));
      for (size_t other = 0; other < buttons.size(); ++other) EXPECT_EQ(buttons[other]->IsChecked(), other == index);
      EXPECT_EQ(ShownPreset(window), application_.FindPresetById(c.preset)->GetName());
    });
  }
  // An edit away from every built-in smoothing: no button checked, the selection "Custom".
  Step(10, [&] {
    CFilterSlider* fine = window.SliderOf(FourCC("stvN"));
    ClickOn(fine, ValueBoxOf(fine));
    HeadlessBackend::KeyPress(vl::ui::VK_UP);
  });
  Step(10, [&] {
    for (CFilterPresetButton* button : buttons) EXPECT_FALSE(button->IsChecked());
    EXPECT_EQ(Value(FourCC("stvS")), static_cast<int32_t>(FourCC("setF")));
    EXPECT_EQ(ShownPreset(window), u"Custom");
  });
  RunWith(window);
}

// The enhancement drop-down lists the four built-in enhancement presets, each applied when chosen; "Custom" shows
// while the values match none of them and is never offered.
TEST_F(PanelControlsTest, TheEnhancementDropDownOffersItsFourPresetsAndNeverCustom) {
  struct Case {
    int position;
    const char16_t* text;
    FourCharCode preset;
  };
  const Case cases[] = {{3, u"Low Key", FourCC("setL")},
                        {2, u"High Key", FourCC("setJ")},
                        {1, u"Tones", FourCC("setH")},
                        {0, u"Glamour", FourCC("setG")}};
  SetValue(FourCC("vlEe"), 1);
  SetValue(FourCC("st4V"), 33);
  PanelWindow window(&application_);
  CFilterDropDown* dropDown = nullptr;
  Step(200, [&] {
    dropDown = dynamic_cast<CFilterDropDown*>(window.enhancementDropDown_);
    ASSERT_NE(dropDown, nullptr);
    EXPECT_EQ(dropDown->GetBox()->GetSelectedText(), u"Custom");
    OpenSectionOf(dropDown);
  });
  for (const Case& c : cases) {
    Step(400, [&] { ClickOn(dropDown); });
    Step(10, [c] {
      ASSERT_EQ(vl::ui::TrackedMenuWindows().size(), 1u);
      EXPECT_EQ(vl::ui::TrackedMenuItemRect(vl::ui::TrackedMenuWindows().at(0), 4).Width(), 0) << "a fifth item";
      ChooseFromOpenMenu(c.position);
    });
    Step(10, [&, c] {
      SCOPED_TRACE(vl::text::Utf16ToUtf8(c.text));
      ExpectPresetValues(c.preset);
      EXPECT_EQ(Value(FourCC("stvS")), static_cast<int32_t>(c.preset));
      EXPECT_EQ(dropDown->GetBox()->GetSelectedText(), c.text);
    });
  }
  // An edit away from every enhancement preset shows "Custom" again.
  Step(10, [&] {
    CFilterSlider* warmth = window.SliderOf(FourCC("st4V"));
    ClickOn(warmth, ValueBoxOf(warmth));
    HeadlessBackend::KeyPress(vl::ui::VK_UP);
  });
  Step(10, [&] { EXPECT_EQ(dropDown->GetBox()->GetSelectedText(), u"Custom"); });
  RunWith(window);
}

// A built-in smoothing or enhancement preset shows as chosen only while every value it holds is as it holds it,
// but the enhancements' switches, which choosing the preset sets and the panel shows apart from the preset.
TEST_F(PanelControlsTest, ABuiltInPresetMatchesOnlyWhileEveryValueItHoldsMatches) {
  const FourCharCode presets[] = {
      PresetCode::kSmoothingNormal, PresetCode::kSmoothingMedium, PresetCode::kSmoothingHigh, PresetCode::kGlamour,
      PresetCode::kTones,           PresetCode::kHighKey,         PresetCode::kLowKey};
  PanelWindow window(&application_);
  Step(200, [&] {
    for (FourCharCode id : presets) {
      SCOPED_TRACE(Name(id));
      const CPreset* preset = application_.FindPresetById(id);
      ASSERT_NE(preset, nullptr);
      for (const CSDKValueData& held : *preset) SetValue(held.GetCode(), held.GetValue());
      EXPECT_TRUE(window.MatchesBuiltInPreset(id));
      for (const CSDKValueData& held : *preset) {
        const FourCharCode code = held.GetCode();
        if (code == ParameterCode::kEnhancementsOn || code == ParameterCode::kEnhancementsOnMaskOnly) continue;
        const int32_t other =
            held.GetValue() < application_.FindParameter(code)->GetMax() ? held.GetValue() + 1 : held.GetValue() - 1;
        SetValue(code, other);
        EXPECT_FALSE(window.MatchesBuiltInPreset(id)) << Name(code);
        SetValue(code, held.GetValue());
      }
    }
  });
  RunWith(window);
}

// The preset drop-down lists the presets by group; the row chosen is applied and shown.
TEST_F(PanelControlsTest, ThePresetDropDownAppliesTheChosenRow) {
  const FourCharCode chosen = FourCC("setC");
  PanelWindow window(&application_);
  CFilterPresetDropDown* dropDown = nullptr;
  Step(300, [&] {
    dropDown = window.presetDropDown_;
    ASSERT_NE(dropDown, nullptr);
    ClickOn(dropDown->GetSelectionButton());
  });
  Step(300, [&] {
    ASSERT_TRUE(dropDown->IsOpen());
    CTreeControl* tree = dropDown->GetTree();
    const std::u16string name = application_.FindPresetById(chosen)->GetName();
    const auto row = std::find_if(tree->Rows().begin(), tree->Rows().end(),
                                  [&](const TreeRow& r) { return r.item->GetText() == name; });
    ASSERT_NE(row, tree->Rows().end());
    ClickOn(tree, POINT{40, (row->top + row->bottom) / 2});
  });
  Step(300, [&] {
    EXPECT_FALSE(dropDown->IsOpen());
    ExpectPresetValues(chosen);
    EXPECT_EQ(Value(FourCC("stvS")), static_cast<int32_t>(chosen));
    EXPECT_EQ(ShownPreset(window), application_.FindPresetById(chosen)->GetName());
    // Its smoothing preset button shows checked.
    EXPECT_EQ(window.GetSmoothingPresetCode(), static_cast<int32_t>(chosen));
  });
  RunWith(window);
}

// Ctrl+S saves the settings as a preset that becomes the selection; a change made after it is the next undo step,
// named by that change and not by the preset saved.
TEST_F(PanelControlsTest, AChangeAfterSaveSettingsIsNamedByItself) {
  PanelWindow window(&application_);
  Step(200, [&] {
    vl::ui::InjectKey(vl::ui::VK_CONTROL, true);
    HeadlessBackend::KeyPress('S');
    vl::ui::InjectKey(vl::ui::VK_CONTROL, false);
  });
  Step(100, [&] {
    ASSERT_NE(vl::ui::GetActiveWindow(), window.GetDialogHwnd()) << "no save dialog in front";
    auto* save = reinterpret_cast<CGenericDialog*>(vl::ui::GetWindowUserData(vl::ui::GetActiveWindow()));
    ASSERT_NE(save, nullptr);
    vl::ui::SetWindowText(vl::ui::GetFocus(), u"Mine");
    save->EndWithOk();
  });
  Step(100, [&] {
    const CPreset* saved = application_.FindPresetById(Value(FourCC("stvS")));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetName(), u"Mine");
    SetValue(FourCC("vlSo"), Value(FourCC("vlSo")) - 10);
    window.NotifyValuesChanged();
    const std::vector<CHistoryEntry>& states = application_.GetSession()->GetHistory()->Items();
    ASSERT_FALSE(states.empty());
    ASSERT_EQ(states.back().changedValues.size(), 1u);
    EXPECT_EQ(states.back().changedValues[0].GetCode(), FourCC("vlSo"));
  });
  RunWith(window);
}

// AutoMask switches between the automatic skin colour and the colour set by hand; Pick Mask Color and Expand Mask
// Color make a click into the preview take or widen the mask colour, the readout showing the colour clicked.
TEST_F(PanelControlsTest, AutoMaskAndThePickersSetTheMaskColour) {
  SetValue(FourCC("vlMk"), 1);
  SetPreference("prMe", 0);
  SetPreference("prSe", 0);
  SetPreference("prMl", 30);
  PanelWindow window(&application_);
  CGenericButton* autoMask = nullptr;
  CGenericButton* pick = nullptr;
  CGenericButton* expand = nullptr;
  CImageVLView* viewer = nullptr;
  int32_t latitude = 0;
  // A point on the cheek of the portrait, in the viewer's client pixels.
  const auto cheek = [&] {
    const VLAPIEX::CImage* picture = viewer->GetBeforePyramid()->GetLevel(0);
    return viewer->ImageToClient(POINT{picture->GetWidth() / 2, picture->GetHeight() * 3 / 10}, false);
  };
  Step(300, [&] {
    autoMask = dynamic_cast<CGenericButton*>(WithTooltip(window, u"Mask"));
    pick = dynamic_cast<CGenericButton*>(WithTooltip(window, u"Pick Mask Color"));
    expand = dynamic_cast<CGenericButton*>(WithTooltip(window, u"Expand Mask Color"));
    viewer = window.previewPane_.viewer;
    ASSERT_NE(autoMask, nullptr);
    ASSERT_NE(pick, nullptr);
    ASSERT_NE(expand, nullptr);
    EXPECT_EQ(pick->GetImageId(), 10008);
    EXPECT_EQ(pick->GetDisabledImageId(), 20008);
    EXPECT_EQ(expand->GetImageId(), 10009);
    EXPECT_EQ(expand->GetDisabledImageId(), 20009);
    OpenSectionOf(autoMask);
  });
  // The values open away from the automatic colour, so the mask opens as set by hand.
  Step(400, [&] {
    EXPECT_EQ(Value(FourCC("vlMn")), 2);
    EXPECT_EQ(autoMask->GetText(), u"AutoMask Off");
    ClickOn(autoMask);
  });
  Step(10, [&] {
    EXPECT_EQ(Value(FourCC("vlMn")), 1);
    EXPECT_EQ(autoMask->GetText(), u"AutoMask On");
    EXPECT_EQ(Value(FourCC("vlSh")), application_.Function()->GetAutoSkinHue(-1)) << "the automatic colour";
    ClickOn(autoMask);
  });
  Step(10, [&] {
    EXPECT_EQ(Value(FourCC("vlMn")), 2);
    EXPECT_EQ(autoMask->GetText(), u"AutoMask Off");
    SetValue(FourCC("vlSh"), Value(FourCC("vlSh")) + 7);
    ClickOn(autoMask);
  });
  Step(10, [&] {
    EXPECT_EQ(Value(FourCC("vlMn")), 1);
    EXPECT_EQ(Value(FourCC("vlSh")), application_.Function()->GetAutoSkinHue(-1)) << "the automatic colour again";
    ClickOn(pick);
  });
  Step(10, [&] {
    EXPECT_EQ(viewer->GetPickerMode(), 1);
    EXPECT_TRUE(window.IsCommandChecked(CVelouretteFilterMob::kCommandPickMenu));
    EXPECT_TRUE(window.colourValuesGroup_->IsExpanded());
    int32_t colour = 0;
    ASSERT_TRUE(viewer->SampleColour(cheek(), colour));
    // The sample is 0xRRGGBB, the skin test takes red in the lowest byte.
    const auto packed = static_cast<int32_t>((colour >> 16 & 0xFF) | (colour & 0xFF00) | (colour & 0xFF) << 16);
    ASSERT_TRUE(window.IsSkinHue(packed));
    ClickOn(viewer, cheek());
  });
  Step(10, [&] {
    // The colour clicked, in the readout and in the mask colour alike; a pick starts from the default latitude.
    const auto shown = [&](size_t label) {
      return std::stoi(vl::text::Utf16ToUtf8(window.valueLabels_[label]->GetText()));
    };
    EXPECT_EQ(shown(0), Value(FourCC("vlSh")));
    EXPECT_EQ(shown(1), Value(FourCC("vlSs")));
    EXPECT_EQ(shown(2), Value(FourCC("vlSt")));
    EXPECT_EQ(Value(FourCC("vlSr")), 30);
    EXPECT_EQ(Value(FourCC("vlMn")), 2) << "a colour set by hand";
    latitude = Value(FourCC("vlSr"));
    ClickOn(expand);
  });
  Step(10, [&] {
    EXPECT_EQ(viewer->GetPickerMode(), 2);
    EXPECT_FALSE(window.IsCommandChecked(CVelouretteFilterMob::kCommandPickMenu));
    EXPECT_TRUE(window.IsCommandChecked(CVelouretteFilterMob::kCommandExpandMenu));
    // A darker skin colour further down the face widens the range.
    const int32_t tenth = viewer->ImageToDisplay(viewer->GetBeforePyramid()->GetLevel(0)->GetHeight() / 10);
    const POINT chin{cheek().x, cheek().y + tenth};
    ClickOn(viewer, chin);
  });
  Step(10, [&] { EXPECT_GT(Value(FourCC("vlSr")), latitude); });
  RunWith(window);
}

// The matte buttons show the skin mask over the picture: the black matte darkens what lies outside the mask and
// brightens nothing, the white matte the other way round; a second click takes the matte away.
TEST_F(PanelControlsTest, TheMatteButtonsShowTheMaskOnTheirMatte) {
  struct Case {
    const char16_t* tooltip;
    int matte;  // vlSa: 1 white, 2 black
    int imageOn;
  };
  const Case cases[] = {{u"Show Black Matte", 2, 30004}, {u"Show White Matte", 1, 31004}};
  SetValue(FourCC("vlMk"), 1);
  SetPreference("prPs", 2);  // before on the left, after on the right, the same part of the picture in both
  PanelWindow window(&application_);
  CImageVLView* viewer = nullptr;
  for (const Case& c : cases) {
    auto use = std::make_shared<MatteUse>();
    Step(200, [&, c, use] {
      viewer = window.previewPane_.viewer;
      use->button = dynamic_cast<CGenericButton*>(WithTooltip(window, c.tooltip));
      ASSERT_NE(use->button, nullptr);
      use->other = use->button == window.whiteMatteButton_ ? window.blackMatteButton_ : window.whiteMatteButton_;
      EXPECT_EQ(use->button->GetImageId(), 0);
      OpenSectionOf(use->button);
    });
    Step(400, [&, use] { ClickOn(use->button); });
    Step(10, [&, c, use] {
      SCOPED_TRACE(vl::text::Utf16ToUtf8(c.tooltip));
      EXPECT_EQ(Value(FourCC("vlSa")), c.matte);
      EXPECT_EQ(use->button->GetImageId(), c.imageOn);
      EXPECT_EQ(use->button->GetDisabledImageId(), 20004);
      EXPECT_EQ(use->other->GetImageId(), 0);
    });
    // The preview complete and the panes' labels faded.
    Step(3000, [&] {
      viewer->GetController()->Run(true, CThreadController::kNoKey);
      window.Invalidate(true, true);
    });
    Step(10, [&, use] { use->shot = vl::ui::CaptureWindow(window.GetDialogHwnd()); });
    Step(10, [&, c, use] {
      SCOPED_TRACE(vl::text::Utf16ToUtf8(c.tooltip));
      EXPECT_EQ(viewer->GetCurrentEngine()->GetValues().FindByKey(FourCC("vlSa"))->GetValue(), c.matte);
      const RECT first = viewer->GetFirstPaneRect();
      const RECT second = viewer->GetSecondPaneRect();
      const vl::ui::Point before = PointOf(viewer, POINT{first.left, first.top});
      const vl::ui::Point after = PointOf(viewer, POINT{second.left, second.top});
      const int width = std::min(first.right - first.left, second.right - second.left);
      const int height = std::min(first.bottom - first.top, second.bottom - second.top);
      ASSERT_GT(width, 100);
      int towardsMatte = 0, awayFromMatte = 0, pixels = 0;
      for (int y = 4; y < height - 4; ++y) {
        for (int x = 4; x < width - 4; ++x) {
          const uint32_t source = use->shot.PixelAt(before.x + x, before.y + y);
          const uint32_t shown = use->shot.PixelAt(after.x + x, after.y + y);
          int lowest = 0, highest = 0;
          for (int shift : {0, 8, 16}) {
            const int difference = static_cast<int>(shown >> shift & 0xFF) - static_cast<int>(source >> shift & 0xFF);
            lowest = std::min(lowest, difference);
            highest = std::max(highest, difference);
          }
          ++pixels;
          const bool darker = lowest < -16, brighter = highest > 16;
          if (c.matte == 2 ? darker : brighter) ++towardsMatte;
          if (c.matte == 2 ? brighter : darker) ++awayFromMatte;
        }
      }
      EXPECT_GT(towardsMatte, pixels / 10);
      EXPECT_LT(awayFromMatte, pixels / 1000 + 1);
      ClickOn(use->button);
    });
    Step(10, [&, use] {
      EXPECT_EQ(Value(FourCC("vlSa")), 0);
      EXPECT_EQ(use->button->GetImageId(), 0);
      EXPECT_EQ(use->button->GetDisabledImageId(), 0);
    });
  }
  RunWith(window);
}

// How an image or a pair of panes is laid out: one pane, one above the other, or side by side.
enum class Panes { kOne, kAbove, kBeside };

// The panes a layout icon draws: light faces inside dark outlines, each found by a flood fill, and where the
// second lies.
Panes PanesOfIcon(const vl::gfx::Surface& icon) {
  const int width = icon.Width(), height = icon.Height();
  const auto isFace = [&](int x, int y) {
    const uint32_t pixel = icon.PixelAt(x, y);
    return (pixel >> 24) >= 128 && (pixel >> 16 & 0xFF) > 128;
  };
  std::vector<bool> seen(static_cast<size_t>(width) * height, false);
  std::vector<RECT> faces;
  for (int start = 0; start < width * height; ++start) {
    if (seen[start] || !isFace(start % width, start / width)) continue;
    RECT box{width, height, 0, 0};
    std::vector<int> pending{start};
    seen[start] = true;
    while (!pending.empty()) {
      const int x = pending.back() % width, y = pending.back() / width;
      pending.pop_back();
      box = RECT{std::min<int>(box.left, x), std::min<int>(box.top, y), std::max<int>(box.right, x + 1),
                 std::max<int>(box.bottom, y + 1)};
      for (const auto& [nx, ny] :
           {std::pair{x - 1, y}, std::pair{x + 1, y}, std::pair{x, y - 1}, std::pair{x, y + 1}}) {
        if (nx < 0 || ny < 0 || nx >= width || ny >= height || seen[ny * width + nx] || !isFace(nx, ny)) continue;
        seen[ny * width + nx] = true;
        pending.push_back(ny * width + nx);
      }
    }
    faces.push_back(box);
  }
  if (faces.size() != 2) return Panes::kOne;
  return faces[0].bottom <= faces[1].top ? Panes::kAbove : Panes::kBeside;
}

Panes PanesOfViewer(CImageViewer* viewer) {
  const RECT first = viewer->GetFirstPaneRect(), second = viewer->GetSecondPaneRect();
  if (first.bottom <= second.top) return Panes::kAbove;
  if (first.right <= second.left) return Panes::kBeside;
  return Panes::kOne;
}

// The layout buttons lay the preview's panes out as their icons draw them; the layout chosen is checked in the
// preview's menu and kept in the preferences.
TEST_F(PanelControlsTest, TheLayoutButtonsLayOutThePanesAsTheirIconsDraw) {
  struct Case {
    const char16_t* tooltip;
    int image;
    int mode;
    Panes panes;
  };
  const Case cases[] = {{u"Split Preview Window Horizontally", 10012, 1, Panes::kAbove},
                        {u"Split Preview Window Vertically", 10011, 2, Panes::kBeside},
                        {u"Full Window Preview", 10010, 0, Panes::kOne}};
  PanelWindow window(&application_);
  for (const Case& c : cases) {
    Step(300, [&, c] {
      CGenericControl* button = WithTooltip(window, c.tooltip);
      ASSERT_NE(button, nullptr);
      ClickOn(button);
    });
    Step(10, [&, c] {
      SCOPED_TRACE(vl::text::Utf16ToUtf8(c.tooltip));
      auto* button = dynamic_cast<CGenericButton*>(WithTooltip(window, c.tooltip));
      EXPECT_EQ(button->GetImageId(), c.image);
      const vl::resources::Resource* icon = vl::resources::FindResource("PNG", button->GetImageId());
      ASSERT_NE(icon, nullptr);
      EXPECT_EQ(PanesOfIcon(vl::gfx::DecodePng(icon->bytes)), c.panes);
      EXPECT_EQ(PanesOfViewer(window.previewPane_.viewer), c.panes);
      EXPECT_EQ(window.previewPane_.viewer->GetSplitMode(), c.mode);
      for (int mode = 0; mode < 3; ++mode) {
        EXPECT_EQ(window.previewPane_.layoutButtons[static_cast<size_t>(mode)]->IsChecked(), mode == c.mode);
        EXPECT_EQ(window.IsCommandChecked(CGenericFilterMob::kCommandFullWindow + mode), mode == c.mode);
      }
    });
  }
  RunWith(window);
  EXPECT_EQ(application_.GetPreferences()->GetPreference(FourCC("prPs")), 0);
}

// The zoom bar's buttons step the preview's zoom; its list sets one of its percentages.
TEST_F(PanelControlsTest, TheZoomBarStepsAndSetsThePreviewsZoom) {
  PanelWindow window(&application_);
  int zoom = 0;
  Step(300, [&] {
    zoom = window.previewPane_.viewer->GetZoomPercent();
    CGenericButton* zoomIn = WithImage(window, 2206);
    ASSERT_NE(zoomIn, nullptr);
    ClickOn(zoomIn);
  });
  Step(10, [&] {
    EXPECT_GT(window.previewPane_.viewer->GetZoomPercent(), zoom);
    zoom = window.previewPane_.viewer->GetZoomPercent();
    CGenericButton* zoomOut = WithImage(window, 2207);
    ASSERT_NE(zoomOut, nullptr);
    ClickOn(zoomOut);
  });
  Step(10, [&] {
    EXPECT_LT(window.previewPane_.viewer->GetZoomPercent(), zoom);
    CGenericControl* list = nullptr;
    for (int index = 0; index < window.Controls().Count(); ++index) {
      auto* dropDown = dynamic_cast<CFilterDropDown*>(window.Controls().At(index));
      if (dropDown && dropDown->GetParent() == window.previewPane_.zoomBar) list = dropDown;
    }
    ASSERT_NE(list, nullptr);
    ClickOn(list);
  });
  // "Best Fit", "10%", "25%", "50%", "100%", ...
  Step(10, [] { ChooseFromOpenMenu(4); });
  Step(10, [&] { EXPECT_EQ(window.previewPane_.viewer->GetZoomPercent(), 100); });
  RunWith(window);
}

// The history control's Undo and Redo buttons step the values back and forth.
TEST_F(PanelControlsTest, TheUndoAndRedoButtonsStepThroughTheHistory) {
  PanelWindow window(&application_);
  CFilterSlider* fine = nullptr;
  int32_t before = 0;
  Step(300, [&] {
    fine = window.SliderOf(FourCC("stvN"));
    OpenSectionOf(fine);
  });
  Step(400, [&] {
    before = Value(FourCC("stvN"));
    ClickOn(fine, ValueBoxOf(fine));
    HeadlessBackend::KeyPress(vl::ui::VK_UP);
  });
  Step(100, [&] {
    EXPECT_EQ(Value(FourCC("stvN")), before + 1);
    CGenericButton* undo = WithImage(window, CUndoRedoDropDown::kUndoImage);
    ASSERT_NE(undo, nullptr);
    ClickOn(undo);
  });
  Step(100, [&] {
    EXPECT_EQ(Value(FourCC("stvN")), before);
    CGenericButton* redo = WithImage(window, CUndoRedoDropDown::kRedoImage);
    ASSERT_NE(redo, nullptr);
    ClickOn(redo);
  });
  Step(100, [&] { EXPECT_EQ(Value(FourCC("stvN")), before + 1); });
  RunWith(window);
}

// About, Save Settings and Manage Presets open their dialogs; each reports how it ended.
TEST_F(PanelControlsTest, TheDialogButtonsOpenTheirDialogs) {
  struct Case {
    const char16_t* tooltip;
    int image;
    int usageGroup;
    const char16_t* event;
    const char16_t* key;
    const char16_t* value;
  };
  // The product's dialogs, as the deliverables install them; the window comes from the test.
  class DialogServices final : public CProductFilterServices {
   public:
    DialogServices() : CProductFilterServices(false) {}

   protected:
    std::unique_ptr<CFilterWindowHost> MakeWindowHost(CApplication&) override { return nullptr; }
  } services;
  VLAPIEX::CScopedFilterFunctionServices installed(&services);
  const Case cases[] = {{u"About", 10003, 3, u"vl_abt", u"btn", u"info"},
                        {u"Save Settings", 10018, 2, u"vl_pr_sv", u"dlg", u"cncl"},
                        {u"Manage Presets", 10020, 2, u"vl_pr_mn", u"dlg", u"cncl"}};
  PanelWindow window(&application_);
  for (const Case& c : cases) {
    Step(300, [&, c] {
      auto* button = dynamic_cast<CGenericButton*>(WithTooltip(window, c.tooltip));
      ASSERT_NE(button, nullptr) << vl::text::Utf16ToUtf8(c.tooltip);
      EXPECT_EQ(button->GetImageId(), c.image);
      Uploader().group = c.usageGroup;
      Uploader().events.clear();
      ClickOn(button);
    });
    // The dialog runs its own loop in front of the window until Escape.
    Step(300, [&] {
      EXPECT_NE(vl::ui::GetActiveWindow(), window.GetDialogHwnd()) << "no dialog in front";
      HeadlessBackend::KeyPress(vl::ui::VK_ESCAPE);
    });
    Step(300, [&, c] {
      SCOPED_TRACE(vl::text::Utf16ToUtf8(c.tooltip));
      const auto& events = Uploader().events;
      const auto found = std::find_if(events.begin(), events.end(), [&](const auto& e) { return e.first == c.event; });
      ASSERT_NE(found, events.end());
      EXPECT_EQ(found->second.at(c.key), c.value);
      Uploader().group = 0;
    });
  }
  RunWith(window);
}

// OK and Cancel end the window with their answers.
TEST_F(PanelControlsTest, OkAndCancelEndTheWindowWithTheirAnswers) {
  struct Case {
    const char16_t* text;
    int result;
  };
  for (const Case& c : {Case{u"OK", 1}, Case{u"Cancel", 2}}) {
    PanelWindow window(&application_);
    Step(300, [&] {
      for (CGenericControl* button : window.GetButtons()) {
        if (button->GetText() == c.text) ClickOn(button);
      }
    });
    // Should the click go astray, the window still ends.
    Step(300, [&] { window.EndWithOk(); });
    window.DoModal(nullptr, u"Velourette 3", true);
    Backend().ClearScript();
    EXPECT_EQ(window.GetResult(), c.result) << vl::text::Utf16ToUtf8(c.text);
  }
}

}  // namespace
