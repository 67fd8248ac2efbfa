// Image check boxes: the AutoMask box's modes and texts, the On/Off texts, the picker buttons' images by theme and
// state, and the factories.
#include "filterui/controls/image_checkbox.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/application.h"
#include "app/values/sdk_value.h"
#include "app/values/sdk_value_list.h"
#include "controls/dialog_test_support.h"
#include "controls/filter_param_group.h"

namespace {

// Records the window's notices and the commands that reach it.
class RecordingDialog : public controls_testing::BuiltDialog<RecordingDialog> {
 public:
  // Counts OnValuesChanged calls. It is reset after setup so that only the click's notices are
  // counted.
  int notices = 0;
  // Holds the third argument of each HandleAction, which every test compares with the box's
  // command id.
  std::vector<int> commands;
  void OnValuesChanged(int, bool, bool) override { ++notices; }
  bool HandleAction(CGenericControl*, intptr_t, int kind) override {
    commands.push_back(kind);
    return true;
  }
};

// The mask-mode value that each case binds a fresh box to.
CSDKValue MaskMode() {
  return CSDKValue(FourCC("vlMn"), u"AutoMask", u"AutoMask", u"", 0, 2, 1, 1, 100, 0, 2, -1, -1, u"", false);
}

TEST(ImageCheckboxTest, AutoMaskClicksSwitchBetweenOnAndOff) {
  struct Case {
    const char* name;
    bool radio;
    bool enabled;
    int32_t before;
    int32_t after;
    const char16_t* text;
    int notices;
    size_t commands;
  };
  const Case cases[] = {
      {"off (0) goes on", false, true, 0, 1, u"AutoMask On", 0, 1},
      {"off (2) goes on", false, true, 2, 1, u"AutoMask On", 0, 1},
      {"on goes off as 2", false, true, 1, 2, u"AutoMask Off", 0, 1},
      {"a radio box takes its checked value and reports it", true, true, 2, 1, u"AutoMask On", 1, 1},
      {"a radio box already on stays on and stays silent", true, true, 1, 1, u"AutoMask On", 0, 1},
      {"a disabled box ignores the click", false, false, 1, 1, u"AutoMask On", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh value, dialog and box, so no state carries from one case to the next.
    CSDKValue mode = MaskMode();
    mode.SetValue(c.before);
    RecordingDialog dialog;
    auto* box = static_cast<CAutoMaskCheckBox*>(dialog.AddChild(new CAutoMaskCheckBox(&dialog, u"", &mode)));
    // The commands recorded must all equal this id.
    box->SetCommandId(2110);
    box->SetRadio(c.radio);
    // Any notice from the initial sync is cleared by the reset on the next line.
    box->SyncValue();
    dialog.notices = 0;
    // Enabling comes after the sync and the reset, so only the click itself is measured.
    box->Enable(c.enabled);
    box->OnClick(POINT{3, 3});
    EXPECT_EQ(mode.GetValue(), c.after);
    EXPECT_EQ(box->GetText(), c.text);
    EXPECT_EQ(dialog.notices, c.notices);
    // ASSERT stops this case before the id checks if the wrong number of commands arrived.
    ASSERT_EQ(dialog.commands.size(), c.commands);
    for (int command : dialog.commands) EXPECT_EQ(command, 2110);
  }
}

TEST(ImageCheckboxTest, OnOffTextFollowsTheValue) {
  CSDKValue enabled(FourCC("vlEe"), u"Enhance", u"Enhance", u"", 0, 1, 1, 1, 100, 0, 2, -1, -1, u"", false);
  // With no parent the box stands alone. The value reads as checked, so the text is "On".
  COnOffCheckBox box(nullptr, u"On", &enabled);
  EXPECT_EQ(box.GetText(), u"On");
  box.OnClick(POINT{3, 3});
  // A plain toggle writes 0 for off, unlike the AutoMask box, which writes 2.
  EXPECT_EQ(enabled.GetValue(), 0);
  EXPECT_EQ(box.GetText(), u"Off");
}

TEST(ImageCheckboxTest, PickerImagesByThemeAndState) {
  struct Case {
    int imageId;
    int theme;
    bool checked;
    int shown;
  };
  const Case cases[] = {
      // The Black theme always shows the button's own image.
      {10008, 0, false, 10008}, {10008, 0, true, 10008}, {10009, 0, true, 10009},
      // Silver shows the checked form only while checked, and goes back when unchecked.
      {10008, 1, false, 10008}, {10008, 1, true, 11008}, {10009, 1, true, 11009}, {11009, 1, false, 10009},
      {11008, 0, true, 10008},
      // Ten-thousands and units survive.
      {20008, 1, true, 21008},
  };
  for (const Case& c : cases) {
    // The trace names the id, theme and state of a failing case.
    SCOPED_TRACE(testing::Message() << c.imageId << " theme " << c.theme << " checked " << c.checked);
    EXPECT_EQ(PickerImageId(c.imageId, c.theme, c.checked), c.shown);
  }
}

TEST(ImageCheckboxTest, FactoriesBindAddAndSizeTheBoxes) {
  // The list holds only "vlMk", so lookups of "vlEe" find nothing.
  CSDKValueList values;
  values.Append(CSDKValue(FourCC("vlMk"), u"Mask On", u"Mask On", u"", 0, 1, 1, 1, 100, 0, 2, -1, -1, u"", false));
  CFilterParamGroup group(nullptr, u"");
  // matte 1 makes its box start checked. picking 0 starts unchecked, and a click must write 1 back
  // into the variable.
  int32_t matte = 1;
  int32_t picking = 0;

  CImageCheckbox* matteBox = AddImageCheckbox(&group, u"Show Black Matte", &matte);
  ASSERT_NE(matteBox, nullptr);
  EXPECT_EQ(matteBox->GetHeight(), 26);
  EXPECT_TRUE(matteBox->IsChecked());
  EXPECT_EQ(matteBox->GetParent(), &group);

  CPickerButton* picker = AddPickerButton(&group, u"Pick Mask Color", &picking);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->GetHeight(), 26);
  EXPECT_FALSE(picker->IsChecked());
  picker->OnClick(POINT{3, 3});
  EXPECT_EQ(picking, 1);

  // With null text, the label falls back to the value's name, "Mask On".
  COnOffCheckBox* named = AddOnOffCheckBox(&group, nullptr, FourCC("vlMk"), &values);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->GetHeight(), 26);
  EXPECT_EQ(named->GetDefinition(), values.FindByKey(FourCC("vlMk")));
  // The qualified call bypasses COnOffCheckBox::GetText's "On"/"Off" and reaches the stored label.
  EXPECT_EQ(named->CGenericControl::GetText(), u"Mask On");
  COnOffCheckBox* labelled = AddOnOffCheckBox(&group, u"On", FourCC("vlMk"), &values);
  ASSERT_NE(labelled, nullptr);
  EXPECT_EQ(labelled->CGenericControl::GetText(), u"On");
  // Both failing calls return null and add nothing; the child count of 4 below confirms it.
  EXPECT_EQ(AddOnOffCheckBox(&group, u"On", FourCC("vlEe"), &values), nullptr);
  EXPECT_EQ(AddOnOffCheckBox(&group, u"On", FourCC("vlMk"), nullptr), nullptr);

  // Added in order, after nothing else.
  ASSERT_EQ(group.GetChildCount(), 4);
  // The children appear in the order the factories were called.
  EXPECT_EQ(group.GetChildAt(0), matteBox);
  EXPECT_EQ(group.GetChildAt(1), picker);
  EXPECT_EQ(group.GetChildAt(2), named);
  EXPECT_EQ(group.GetChildAt(3), labelled);
}

}  // namespace
