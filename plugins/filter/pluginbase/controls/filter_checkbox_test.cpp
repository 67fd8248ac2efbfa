/*
 * Checks clicks on the bound check box and on the preset button, using a new value, dialog and
 * control for each case. A dialog that counts its OnValuesChanged calls shows whether a click
 * reported a change. The preset cases also check that the application's preset selector parameter
 * is written only when the button has a preset.
 */
#include "controls/filter_checkbox.h"

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/values/sdk_value.h"
#include "controls/dialog_test_support.h"

namespace {

class NoticeDialog : public controls_testing::BuiltDialog<NoticeDialog> {
 public:
  int notices = 0;
  // Counts every value-change notice the controls send to their dialog.
  void OnValuesChanged(int, bool, bool) override { ++notices; }
};

TEST(FilterCheckboxTest, ClicksToggleOrSelectAndReportOnlyChanges) {
  struct Case {
    const char* name;
    bool radio;
    int32_t checkedValue;
    int32_t value;
    bool enabled;
    int32_t expected;
    int notices;
  };
  const Case cases[] = {
      {"2 goes to 1", false, 1, 2, true, 1, 1},
      {"1 goes to 0", false, 1, 1, true, 0, 1},
      {"0 goes to 1", false, 1, 0, true, 1, 1},
      {"mixed goes to 1", false, 1, -1, true, 1, 1},
      {"a radio button takes its value", true, 3, 1, true, 3, 1},
      {"a radio button holding its value stays silent", true, 3, 3, true, 3, 0},
      {"a disabled box ignores the click", false, 1, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSDKValue definition(FourCC("vlMk"), u"Use Mask", u"Use Mask", u"", -1, 3, 0, 1, 100, 0, 2, -1, -1, u"", false);
    definition.SetValue(c.value);
    NoticeDialog dialog;
    auto* box = static_cast<CFilterCheckbox*>(dialog.AddChild(new CFilterCheckbox(&dialog, u"Use Mask", &definition)));
    // The first SyncValue may report the starting value. Zeroing the count afterwards leaves only
    // what the click reports.
    box->SyncValue();
    dialog.notices = 0;
    box->SetRadio(c.radio);
    box->SetCheckedValue(c.checkedValue);
    // Enable is set after binding, so the disabled case still holds its bound value, 0, which the
    // click must leave unchanged.
    box->Enable(c.enabled);
    box->OnClick(POINT{3, 3});
    EXPECT_EQ(definition.GetValue(), c.expected);
    EXPECT_EQ(dialog.notices, c.notices);
    EXPECT_EQ(box->IsChecked(), c.expected == c.checkedValue);
    EXPECT_EQ(box->GetHeight(), 16);
    EXPECT_TRUE(box->GetExtraFlag2());
  }
}

TEST(FilterCheckboxTest, APresetButtonSelectsAndAppliesItsPresetOnlyWithOne) {
  struct Case {
    const char* name;
    int32_t preset;
    bool radio;
    int32_t selectionAfter;
    int32_t selectorAfter;
    int notices;
  };
  const Case cases[] = {
      {"with a preset", 5, true, 5, 5, 1},
      {"without a preset it is a plain check box", -1, false, 1, 40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CApplication application;
    // The selector starts at 40, so the case without a preset shows that it was never touched.
    CSDKValue selector(FourCC("stvS"), u"Preset", u"Preset", u"", 0, 40, 40, 0, 0, 0, 0, -1, -1, u"", false);
    application.AddParameter(selector);
    NoticeDialog dialog;
    dialog.SetApplication(&application);
    // With preset 5 as a radio, the click writes 5 here. Without a preset, the plain toggle turns
    // 0 into 1.
    int32_t selection = 0;
    auto* button =
        static_cast<CFilterPresetButton*>(dialog.AddChild(new CFilterPresetButton(&dialog, u"Natural", &selection)));
    EXPECT_EQ(button->GetCheckedValue(), -1);
    EXPECT_EQ(button->GetStyleValue(), 1);
    EXPECT_FALSE(button->IsNotifying());
    button->SetCheckedValue(c.preset);
    button->SetRadio(c.radio);
    button->SetPresetText(u"Soft skin");
    button->SetPresetNote(std::u16string(u"note"));
    button->OnClick(POINT{3, 3});
    EXPECT_EQ(selection, c.selectionAfter);
    // Only a button with a preset sets the selector's common value.
    EXPECT_EQ(application.FindParameter(FourCC("stvS"))->GetCommonValue(), c.selectorAfter);
    EXPECT_EQ(dialog.notices, c.notices);
    EXPECT_EQ(button->GetPresetText(), u"Soft skin");
    EXPECT_EQ(button->GetPresetNote(), u"note");
  }
}

}  // namespace
