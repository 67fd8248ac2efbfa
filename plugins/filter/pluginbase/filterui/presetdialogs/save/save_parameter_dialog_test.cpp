/*
 * Tests the Save Settings dialog against the small parameter table of the preset test fixture.
 * Open shows the dialog modeless, and Type writes texts straight into the native edit windows, so
 * each CanAcceptOk has to read them back through its buffers. The tests cover the offered subsets
 * and their check images, the focus on showing, which values reach the saved file, the name rule,
 * the drop-down lists, replacing a name written in other capitals, and the cutting of long texts.
 */
#include "filterui/presetdialogs/save/save_parameter_dialog.h"

#include <gtest/gtest.h>

#include "controls/edit_drop_down.h"
#include "controls/recording_draw_test_support.h"
#include "controls/text_box.h"
#include "filterui/presetdialogs/testing/preset_test_application.h"
#include "platform/ui/window.h"

namespace {

namespace fs = std::filesystem;
using presetdialogs_testing::PresetDialogTest;

class SaveParameterDialogTest : public PresetDialogTest {
 protected:
  // Show is called modeless, so the test keeps control and can call CanAcceptOk directly.
  std::unique_ptr<CSaveParameterDialog> Open(std::u16string name = {}, std::u16string group = {},
                                             std::u16string notes = {}) {
    auto dialog = std::make_unique<CSaveParameterDialog>(&application_, name, group, notes);
    EXPECT_TRUE(dialog->Show(nullptr, u"Save Settings", false));
    return dialog;
  }
  // These texts go only into the windows; nothing reaches the dialog's buffers until CanAcceptOk
  // reads them.
  static void Type(CSaveParameterDialog& dialog, const std::u16string& name, const std::u16string& group,
                   const std::u16string& notes = {}) {
    vl::ui::SetWindowText(dialog.GetNameField()->GetEditBox()->GetHwnd(), name);
    vl::ui::SetWindowText(dialog.GetGroupField()->GetEditBox()->GetHwnd(), group);
    vl::ui::SetWindowText(dialog.GetNotesField()->GetHwnd(), notes);
  }
  static std::vector<std::u16string> Items(CEditDropDown& field) {
    std::vector<std::u16string> items;
    for (int i = 0; i < field.GetItemCount(); ++i) items.push_back(field.GetItemText(i));
    return items;
  }
  // The presets saved so far that are not built in.
  std::vector<const CPreset*> CustomPresets() {
    std::vector<const CPreset*> found;
    for (const CPreset& preset : *application_.GetPresets()) {
      if (!preset.IsBuiltIn()) found.push_back(&preset);
    }
    return found;
  }
};

TEST_F(SaveParameterDialogTest, OffersTheGroupsAPresetHoldsAllChecked) {
  auto dialog = Open();
  std::vector<FourCharCode> codes;
  std::vector<std::u16string> names;
  for (const CSDKValue& subset : dialog->GetSubsets()) {
    codes.push_back(subset.GetCode());
    names.push_back(subset.GetName());
    EXPECT_EQ(subset.GetValue(), 1);
  }
  // Not the output options nor the console's value: their flags exclude them.
  EXPECT_EQ(codes, (std::vector<FourCharCode>{2, 3, 4}));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Detail Smoothing", u"Skin Tones Mask", u"Enhancements"}));
  ASSERT_EQ(dialog->GetSubsetButtons().size(), 3u);
  // Index 2 is the Enhancements button.
  CSaveParamCheckButton& button = *dialog->GetSubsetButtons()[2];
  EXPECT_TRUE(button.IsChecked());
  EXPECT_EQ(button.GetImageId(), 10004);
  // A click unchecks the button, writing 0 into the subset element it is bound to.
  button.OnClick(POINT{0, 0});
  EXPECT_EQ(dialog->GetSubsets()[2].GetValue(), 0);
  EXPECT_EQ(button.GetImageId(), 0) << "unchecked, only the frame shows";
  EXPECT_EQ(button.GetDisabledImageId(), 0);
}

// The check image fills the button's face inside its 3-pixel inset: no further margin shrinks it.
TEST_F(SaveParameterDialogTest, CheckButtonsDrawTheirImageWithoutMargin) {
  auto dialog = Open();
  for (CSaveParamCheckButton* button : dialog->GetSubsetButtons()) {
    controls_testing::RecordingDraw draw;
    button->Paint(draw);
    // Each button paints exactly one themed image, the checked one, because every subset starts
    // checked.
    ASSERT_EQ(draw.themedImages.size(), 1u);
    EXPECT_EQ(draw.themedImages[0].id, 10004);
    EXPECT_EQ(draw.themedImages[0].margin, 0);
  }
}

// The window is active only once it is shown: the name field takes the focus then, ready for typing.
TEST_F(SaveParameterDialogTest, TheNameFieldHasTheFocusWhenTheDialogIsShown) {
  CSaveParameterDialog dialog(&application_, u"Glow");
  bool nameFocused = false;
  // The callback reads the focus while the modal loop is running and then cancels, so DoModal
  // returns false.
  Backend().Step(10, [&] {
    nameFocused = dialog.GetNameField()->GetEditBox()->HasFocus();
    dialog.EndWithCancel();
  });
  EXPECT_FALSE(dialog.DoModal(nullptr, u"Save Settings", true));
  EXPECT_TRUE(nameFocused);
}

TEST_F(SaveParameterDialogTest, TheDocumentHoldsTheValuesOfTheCheckedGroupsOnly) {
  struct Case {
    const char* name;
    std::vector<size_t> unchecked;
    std::vector<FourCharCode> saved;
  };
  // Unchecking index 2, Enhancements, drops only its parameter stUM from the file.
  const Case cases[] = {
      {"all checked", {}, {FourCC("vlSx"), FourCC("vlSh"), FourCC("stUM")}},
      {"without Enhancements", {2}, {FourCC("vlSx"), FourCC("vlSh")}},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = Open();
    for (size_t index : c.unchecked) dialog->GetSubsetButtons()[index]->OnClick(POINT{0, 0});
    // The names run "Preset A", "Preset B", so the second save does not replace the first.
    const std::u16string name = u"Preset " + std::u16string(1, static_cast<char16_t>(u'A' + number++));
    Type(*dialog, name, u"Mine", u"Notes");
    ASSERT_TRUE(dialog->CanAcceptOk());
    // The newest save is taken to be the last custom preset in the list.
    const CPreset* saved = CustomPresets().back();
    EXPECT_EQ(saved->GetName(), name);
    EXPECT_EQ(saved->GetGroup(), u"Mine");
    EXPECT_EQ(saved->GetDescription(), u"Notes");
    EXPECT_EQ(application_.GetSession()->GetCurrentPresetId(), saved->GetId());
    // What the file holds, read back through the parameter table (the selector and level-1 values included).
    CPreset reread(&application_);
    reread.SetFilePath(saved->GetFilePath());
    std::vector<FourCharCode> codes;
    // If loading fails, codes stays empty and the comparison below fails.
    if (CPresetFile().Load(reread, false)) {
      for (const CSDKValueData& value : reread) codes.push_back(value.GetCode());
    }
    EXPECT_EQ(codes, c.saved);
  }
  // A preset without a value could never be read again: with every group unchecked OK is refused.
  const size_t before = CustomPresets().size();
  auto dialog = Open();
  // With every subset unchecked no value qualifies, so CanAcceptOk refuses and the preset count
  // stays the same.
  for (CSaveParamCheckButton* subset : dialog->GetSubsetButtons()) subset->OnClick(POINT{0, 0});
  Type(*dialog, u"Nothing", u"Mine", u"");
  EXPECT_FALSE(dialog->CanAcceptOk());
  EXPECT_EQ(CustomPresets().size(), before);
}

TEST_F(SaveParameterDialogTest, ANameIsNeededAndAGroupIsNot) {
  struct Case {
    const char* name;
    std::u16string presetName;
    std::u16string group;
    bool saved;
    const char* file;
  };
  // Three blanks count as no name after trimming. The saved case's file name is the empty group,
  // an underscore and the name.
  const Case cases[] = {
      {"no name", u"", u"Mine", false, ""},
      {"only blanks", u"   ", u"Mine", false, ""},
      {"no name, no group", u"", u"", false, ""},
      {"a name without a group", u"Soft", u"", true, "_Soft.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing the current preset id before and after shows whether this case saved anything.
    const int64_t current = application_.GetSession()->GetCurrentPresetId();
    auto dialog = Open();
    Type(*dialog, c.presetName, c.group);
    EXPECT_EQ(dialog->CanAcceptOk(), c.saved);
    // Expecting a count of 1 works because the only saving case comes last.
    EXPECT_EQ(CustomPresets().size(), c.saved ? 1u : 0u);
    EXPECT_EQ(application_.GetSession()->GetCurrentPresetId() != current, c.saved);
    if (c.saved) {
      EXPECT_TRUE(fs::exists(SettingsFolder() / c.file));
    }
  }
  // No case may open a message box: a refusal is silent, and only a failed write warns.
  EXPECT_TRUE(Backend().MessageBoxes().empty()) << "a refusal shows no message";
}

TEST_F(SaveParameterDialogTest, ListsOfferExistingNamesAndCustomGroups) {
  Save(u"Soft", u"Mine");
  Save(u"Glow", u"");
  Save(u"alpha", u"Studio");
  Save(u"Soft2", u"Mine");
  auto dialog = Open(u"Glow", u"", u"Warm");
  // The empty group of Glow is skipped, and Mine appears once although two presets use it.
  EXPECT_EQ(Items(*dialog->GetGroupField()), (std::vector<std::u16string>{u"Mine", u"Studio"}));
  const std::vector<std::u16string> names = Items(*dialog->GetNameField());
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  for (const CPreset& preset : *application_.GetPresets()) {
    // Each preset name, built-in ones too, appears exactly once in the name list.
    EXPECT_EQ(std::count(names.begin(), names.end(), preset.GetName()), 1) << vl::text::Utf16ToUtf8(preset.GetName());
  }
  EXPECT_TRUE(CSaveParameterDialog::ListContains(dialog->GetNameField(), u"alpha"));
  EXPECT_FALSE(CSaveParameterDialog::ListContains(dialog->GetNameField(), u"Alpha"));
  // The opener's texts fill the fields.
  EXPECT_EQ(dialog->GetNameField()->GetFieldText(), u"Glow");
  EXPECT_EQ(vl::ui::GetWindowText(dialog->GetNotesField()->GetHwnd()), u"Warm");
}

TEST_F(SaveParameterDialogTest, SavingOverAPresetInOtherCapitalsReplacesItAndItsFile) {
  CPreset& old = Save(u"Soft", u"Mine");
  const int64_t oldId = old.GetId();
  const fs::path oldFile = Path(old.GetFilePath());
  auto dialog = Open();
  Type(*dialog, u"SOFT", u"Studio", u"New notes");
  ASSERT_TRUE(dialog->CanAcceptOk());
  ASSERT_EQ(CustomPresets().size(), 1u);
  const CPreset& saved = *CustomPresets().front();
  EXPECT_EQ(saved.GetName(), u"SOFT");
  EXPECT_EQ(saved.GetGroup(), u"Studio");
  // The replacement is a new preset with a new id, and it becomes the current one.
  EXPECT_NE(saved.GetId(), oldId);
  EXPECT_EQ(application_.GetSession()->GetCurrentPresetId(), saved.GetId());
  EXPECT_TRUE(fs::exists(SettingsFolder() / "Studio_SOFT.xml"));
  // The old file named after group Mine goes away, while the new one takes the new group and
  // capitals.
  EXPECT_FALSE(fs::exists(oldFile));
}

TEST_F(SaveParameterDialogTest, LongTextsAreCut) {
  struct Case {
    std::u16string name;
    std::u16string group;
    size_t nameLength;
    size_t groupLength;
  };
  // The file name joins group and name: each case keeps it within what a file system takes.
  const Case cases[] = {
      {std::u16string(250, u'n'), u"Mine", 198, 4},
      {u"Soft", std::u16string(250, u'g'), 4, 198},
  };
  for (const Case& c : cases) {
    auto dialog = Open();
    Type(*dialog, c.name, c.group, std::u16string(600, u'd'));
    ASSERT_TRUE(dialog->CanAcceptOk());
    const CPreset& saved = *CustomPresets().back();
    EXPECT_EQ(saved.GetName().size(), c.nameLength);
    EXPECT_EQ(saved.GetGroup().size(), c.groupLength);
    EXPECT_EQ(saved.GetDescription().size(), 498u);
  }
}

// A picture of the dialog with its second group unchecked, in both colour themes, for a person to look at.
TEST_F(SaveParameterDialogTest, PictureInBothThemes) {
  Save(u"Glow", u"Studio", u"Strong smoothing with a warm tone");
  application_.LoadPresets(true);
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    CSaveParameterDialog save(&application_, u"Glow", u"Studio", u"Strong smoothing with a warm tone");
    // Index 1 is Skin Tones Mask, so the picture shows one empty frame among checked ones.
    Picture(save, "save_settings", theme, [&] { save.GetSubsetButtons()[1]->OnClick(POINT{0, 0}); });
    EXPECT_EQ(save.GetNameField()->GetFieldText(), u"Glow");
  }
}

}  // namespace
