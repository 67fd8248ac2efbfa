/*
 * Tests the preferences dialog: background colour names by band, the tabs and bar buttons it
 * builds, how check buttons, drop-downs and the theme drive the live preferences and the dialog's
 * follow-up, and what Reset, OK, Cancel and the close box leave in the preferences and the
 * preferences file. Helpers collect every value by code, push each preference off its default, and
 * find the control bound to a preference by walking the control tree. The scripted tests queue
 * Step callbacks that run inside DoModal on the headless backend; the picture test writes captures
 * of each tab and the About dialog in both themes.
 */
#include "filterui/appdialogs/vl_preferences_dialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/testing/settings_root.h"
#include "controls/component_test_support.h"
#include "controls/dialog_test_support.h"
#include "controls/recording_draw_test_support.h"
#include "filterui/appdialogs/about_dialog.h"
#include "platform/gfx/golden_image.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/window_paint.h"
#include "retouch/engine/testing/memory_application.h"
#include "retouch/engine/testing/synthetic_portrait.h"

namespace {

using controls_testing::ScopedApplication;
using vl::ui::HeadlessBackend;

// Every preference's plain value by code.
std::map<FourCharCode, int32_t> Values(CApplication& application) {
  // Keyed by code, so two maps compare equal only when every preference has the same value.
  std::map<FourCharCode, int32_t> values;
  for (const CSDKValue& preference : *application.GetPreferences()) values[preference.GetCode()] = preference.GetValue();
  return values;
}

// Moves the preferences away from their defaults, every listed one included.
void ChangeEverything(CApplication& application, int32_t step) {
  for (CSDKValue& preference : *application.GetPreferences()) {
    // Some preferences span the whole int32 range: the arithmetic is wider.
    const int64_t range = int64_t{preference.GetMax()} - preference.GetMin();
    // A preference with a single allowed value cannot move and is left alone.
    if (range <= 0) continue;
    // Steps forward from the default and wraps within min to max, so the result always differs
    // from the default: with min 0, max 100, default 50 and step 1 the value becomes 51; with
    // default 100 it wraps to 0.
    const int64_t offset = (int64_t{preference.GetDefault()} - preference.GetMin() + step) % (range + 1);
    preference.SetValue(static_cast<int32_t>(preference.GetMin() + offset));
  }
}

TEST(VLPreferencesDialogTest, BackgroundColourNames) {
  struct Case {
    int32_t percent;
    std::u16string name;
  };
  // Cases sit on both sides of each bound of BackgroundColourName: 5 and 6, 20 and 21, and so on
  // up to 95 and 96.
  const Case cases[] = {{0, u"Black"},           {5, u"Black"},           {6, u"Very Dark Gray"},
                        {20, u"Very Dark Gray"}, {21, u"Dark Gray"},      {40, u"Dark Gray"},
                        {41, u"Medium Gray"},    {60, u"Medium Gray"},    {61, u"Light Gray"},
                        {80, u"Light Gray"},     {81, u"Very Light Gray"}, {95, u"Very Light Gray"},
                        {96, u"White"},          {100, u"White"}};
  for (const Case& c : cases) EXPECT_EQ(CVLPreferencesDialog::BackgroundColourName(c.percent), c.name) << c.percent;
}

TEST(VLPreferencesDialogTest, TheBatchTabOnlyInTheStandaloneProgram) {
  ScopedApplication application;
  // Both variants from one application; only the tab count and the last tab depend on the flag.
  for (const bool batch : {true, false}) {
    CVLPreferencesDialog dialog(&application.Get(), nullptr, batch);
    dialog.BuildContent();
    ASSERT_NE(dialog.GetTabBar(), nullptr);
    // Without the batch tab only the first three names are compared.
    const std::u16string expected[] = {u"Skin Tones Mask", u"Interface", u"Performance", u"Batch Settings"};
    ASSERT_EQ(dialog.GetTabBar()->GetTabCount(), batch ? 4 : 3);
    for (int tab = 0; tab < dialog.GetTabBar()->GetTabCount(); ++tab) {
      EXPECT_EQ(static_cast<const char16_t*>(dialog.GetTabBar()->GetTabText(tab, false)), expected[tab]);
    }
    // OK, Cancel and Reset, in this order.
    ASSERT_EQ(dialog.GetButtons().size(), 3u);
    EXPECT_EQ(dialog.GetButtons()[2]->GetText(), u"Reset");
    EXPECT_EQ(dialog.GetButtons()[2]->GetWidth(), 90);
  }
}

// The first control of that class bound to the preference among the descendants.
template <class Control>
Control* FindBound(CGenericControl* control, CSDKValue* preference) {
  // Depth-first over the children in order; a child is tested before its own descendants, so the
  // first match in tree order wins.
  for (CGenericControl* child = control->GetFirstChild(); child; child = child->GetNextSibling()) {
    // The definition is compared by address, so the control must be bound to that very preference
    // object.
    if (auto* bound = dynamic_cast<Control*>(child); bound && bound->GetDefinition() == preference) return bound;
    if (Control* found = FindBound<Control>(child, preference)) return found;
  }
  return nullptr;
}

TEST(VLPreferencesDialogTest, ChecksFlipTheirPreferenceAndTheDialogFollowsEachChange) {
  ScopedApplication application;
  CVLPreferencesDialog dialog(&application.Get(), nullptr, true);
  dialog.BuildContent();
  // "Always Show Mask Preview" is checked exactly while prMe is 0; each click flips the value.
  CPrefCheckButton* always = FindBound<CPrefCheckButton>(&dialog, &application.Preference("prMe"));
  ASSERT_NE(always, nullptr);
  EXPECT_NE(dynamic_cast<CPrefRevCheckButton*>(always), nullptr);
  struct Step {
    int32_t before;
    bool checked;
    int32_t after;
  };
  // Each step sets the value, checks the reversed button, clicks and reads the result: 1 shows
  // unchecked and becomes 0, 0 shows checked and becomes 1, and -1 shows checked and becomes 1.
  const Step steps[] = {{1, false, 0}, {0, true, 1}, {-1, true, 1}};
  for (const Step& step : steps) {
    application.Preference("prMe").SetValue(step.before);
    EXPECT_EQ(always->IsChecked(), step.checked) << step.before;
    always->OnClick(POINT{});
    EXPECT_EQ(application.Preference("prMe").GetValue(), step.after) << step.before;
  }
  CPrefCheckButton* faces = FindBound<CPrefCheckButton>(&dialog, &application.Preference("prFD"));
  ASSERT_NE(faces, nullptr);
  // Checked means the value is 1, so prFD starts at 1 here; one click turns it to 0.
  EXPECT_TRUE(faces->IsChecked());
  faces->OnClick(POINT{});
  EXPECT_EQ(application.Preference("prFD").GetValue(), 0);
  EXPECT_FALSE(faces->IsChecked());

  // The theme decides whether brightness can be set; the label names the background, both after a change.
  struct Change {
    int32_t theme;
    int32_t background;
    bool brightness;
    std::u16string name;
  };
  // Theme 1 with 21 percent gives a disabled slider and Dark Gray; theme 0 with 96 enables it and
  // names White; theme 1 with 5 gives Black.
  const Change changes[] = {{1, 21, false, u"Dark Gray"}, {0, 96, true, u"White"}, {1, 5, false, u"Black"}};
  for (const Change& change : changes) {
    application.Preference("prTm").SetValue(change.theme);
    application.Preference("prPb").SetValue(change.background);
    faces->OnClick(POINT{});  // any control's change reaches the dialog
    EXPECT_EQ(dialog.GetBrightnessSlider()->IsEnabled(), change.brightness) << change.theme;
    EXPECT_EQ(dialog.GetBackgroundColourLabel()->GetText(), change.name) << change.background;
  }
}

// The check image fills the button's face inside its 3-pixel inset: no further margin shrinks it.
TEST(VLPreferencesDialogTest, CheckButtonsDrawTheirImageWithoutMargin) {
  ScopedApplication application;
  CVLPreferencesDialog dialog(&application.Get(), nullptr, true);
  dialog.BuildContent();
  // The four CPrefCheckButton preferences of the mask tab; each is set to the value that shows
  // checked, 0 for the reversed prMe and 1 for the rest.
  for (FourCharCode code : {FourCC("prSe"), FourCC("prCw"), FourCC("prFD"), FourCC("prMe")}) {
    SCOPED_TRACE(code);
    CSDKValue& preference = *application.Get().GetPreferences()->FindByKey(code);
    CPrefCheckButton* button = FindBound<CPrefCheckButton>(&dialog, &preference);
    ASSERT_NE(button, nullptr);
    preference.SetValue(dynamic_cast<CPrefRevCheckButton*>(button) != nullptr ? 0 : 1);
    ASSERT_TRUE(button->IsChecked());
    controls_testing::RecordingDraw draw;
    button->Paint(draw);
    // Exactly one themed image is drawn, the check image, with the zero margin AddCheckRow sets.
    ASSERT_EQ(draw.themedImages.size(), 1u);
    EXPECT_EQ(draw.themedImages[0].id, 10004);
    EXPECT_EQ(draw.themedImages[0].margin, 0);
  }
}

// Picks the item of the given value from every list that opens.
class CPickingPresenter final : public CValueMenuPresenter {
 public:
  explicit CPickingPresenter(int value) : value_(value) {}
  // Records the offered entries and returns one more than the value to pick; the test then reads
  // the preference as that value.
  int Show(CGenericControl*, POINT, const std::vector<ValueMenuEntry>& entries) override {
    shown = entries;
    return value_ + 1;
  }
  std::vector<ValueMenuEntry> shown;

 private:
  int value_;
};

TEST(VLPreferencesDialogTest, ChoosingATheme) {
  ScopedApplication application;
  CVLPreferencesDialog dialog(&application.Get(), nullptr, false);
  dialog.BuildContent();
  CFilterDropDown* theme = FindBound<CFilterDropDown>(&dialog, &application.Preference("prTm"));
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(theme->GetText(), u"Select Theme");
  // Gives the drop-down a 230 by 32 rectangle so the click at (150, 16) lands inside it.
  theme->SetRect(RECT{0, 0, 230, 32});
  struct Case {
    int32_t choice;
    bool brightness;
  };
  for (const Case& c : {Case{1, false}, Case{0, true}}) {
    CPickingPresenter presenter(c.choice);
    // Installed only around the click and removed after, so no later menu reaches a presenter that
    // ends with this loop pass.
    SetValueMenuPresenter(&presenter);
    theme->OnClick(POINT{150, 16});
    SetValueMenuPresenter(nullptr);
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[0].text, u"Black");
    EXPECT_EQ(presenter.shown[1].text, u"Silver");
    // Choice 1 sets prTm to 1 and disables brightness; choice 0 sets it back and enables it,
    // through the dialog's follow-up.
    EXPECT_EQ(application.Preference("prTm").GetValue(), c.choice);
    EXPECT_EQ(dialog.GetBrightnessSlider()->IsEnabled(), c.brightness) << c.choice;
  }
  // The thread count offers "Auto" and 1 to 8.
  CFilterDropDown* threads = FindBound<CFilterDropDown>(&dialog, &application.Preference("prTc"));
  ASSERT_NE(threads, nullptr);
  EXPECT_EQ(threads->GetItemCount(), 9);
}

TEST(VLPreferencesDialogTest, ResetThenCancelLeavesEveryPreferenceAsItWas) {
  ScopedApplication application;
  // Step 1 before opening puts non-default values into the snapshot; step 2 after opening makes
  // every value differ from it, so Cancel must undo both step 2 and the reset.
  ChangeEverything(application.Get(), 1);
  const std::map<FourCharCode, int32_t> before = Values(application.Get());
  CVLPreferencesDialog dialog(&application.Get(), nullptr, true);
  dialog.BuildContent();
  ChangeEverything(application.Get(), 2);
  dialog.ResetToDefaults();
  for (const FourCharCode code : CVLPreferencesDialog::kResetCodes) {
    const CSDKValue* preference = application.Get().GetPreferences()->FindByKey(code);
    ASSERT_NE(preference, nullptr);
    EXPECT_EQ(preference->GetValue(), preference->GetDefault());
  }
  // Preferences outside the list keep what they had.
  EXPECT_NE(application.Preference("prWw").GetValue(), application.Preference("prWw").GetDefault());
  EXPECT_TRUE(dialog.CanAcceptCancel(false));
  // Map equality covers every preference, listed or not.
  EXPECT_EQ(Values(application.Get()), before);
}

TEST(VLPreferencesDialogTest, ResetThenOkWritesTheDefaultsOfAllEighteen) {
  vl::testing::ScopedSettingsRoot settings;
  ScopedApplication application;
  ChangeEverything(application.Get(), 1);
  // The file first holds the step-1 values, so defaults found later can only come from the write
  // on OK.
  ASSERT_TRUE(application.Get().SavePreferences());
  CVLPreferencesDialog dialog(&application.Get(), nullptr, true);
  dialog.BuildContent();
  dialog.ResetToDefaults();
  EXPECT_TRUE(dialog.CanAcceptOk());

  CApplication reread;
  DefinePreferenceTable(*reread.GetPreferences());
  // Step 3 moves the fresh table's values off their defaults before loading, so the listed
  // preferences can match only when the file gave them their defaults.
  ChangeEverything(reread, 3);
  reread.LoadPreferences();
  EXPECT_EQ(Values(reread), Values(application.Get()));
  // Those the dialog does not show, among them the thumbnail and language preferences.
  for (const FourCharCode code : {FourCC("prTx"), FourCC("prTi"), FourCC("prTs"), FourCC("prLn"), FourCC("prBf"),
                                   FourCC("prBb"), FourCC("prTb")}) {
    const CSDKValue* preference = reread.GetPreferences()->FindByKey(code);
    EXPECT_EQ(preference->GetValue(), preference->GetDefault()) << code;
  }
}

// The window behind the dialog: records that it was told of new preferences.
class CWindowBehind : public CGenericDialog {
 public:
  void BuildContent() override {}
  void OnPreferencesChanged() override { ++told; }
  int told = 0;
};

TEST(VLPreferencesDialogTest, OkEstimatesTheSkinToneAgainAndTellsTheWindow) {
  vl::testing::ScopedSettingsRoot settings;
  vl::testing::CMemoryApplication application;
  // A synthetic portrait with its images acquired gives DetectFaces a picture to work on.
  application.SetPicture(vl::testing::SyntheticPortrait(512, 384), 256);
  ASSERT_TRUE(application.Function()->AcquireImages(false, true));
  CWindowBehind window;
  application.SetWindow(&window);
  // Face detection off: the skin tone is still estimated again, from the whole picture.
  application.GetPreferences()->FindByKey(FourCC("prFD"))->SetValue(0);
  // A marker result planted in the engine; inequality after OK shows the estimate was made again.
  const AutoSkinToneResult marker{7, 7, 7, 7, 20};
  application.Engine()->autoSkinResults[kAutoSkinToneLayer] = marker;

  CVLPreferencesDialog dialog(&application, application.Function(), false);
  dialog.BuildContent();
  EXPECT_TRUE(dialog.CanAcceptOk());
  ASSERT_EQ(application.Engine()->autoSkinResults.count(kAutoSkinToneLayer), 1u);
  EXPECT_NE(application.Engine()->autoSkinResults[kAutoSkinToneLayer], marker);
  // With face detection off, no faces are recorded.
  EXPECT_TRUE(application.Function()->GetFaceMap().empty());
  dialog.OnEndOk();
  // OnEndOk tells the window behind exactly once.
  EXPECT_EQ(window.told, 1);
  application.SetWindow(nullptr);
}

class VLPreferencesDialogRunTest : public controls_testing::ScriptedDialogTest {};

TEST_F(VLPreferencesDialogRunTest, CancelButtonAndCloseBoxRestoreOkButtonKeeps) {
  vl::testing::ScopedSettingsRoot settings;
  ScopedApplication application;
  struct Case {
    const char* name;
    int ending;  // 0 OK button, 1 Cancel button, 2 the window's close box
    bool kept;
  };
  const Case cases[] = {{"OK", 0, true}, {"Cancel", 1, false}, {"close box", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each pass starts from 80; the first step sets 33 while the dialog runs, the second ends it,
    // and only OK keeps 33.
    application.Preference("prBl").SetValue(80);
    CVLPreferencesDialog dialog(&application.Get(), nullptr, true);
    // Steps are queued before DoModal and run in order inside its modal loop.
    Step(10, [&] { application.Preference("prBl").SetValue(33); });
    Step(10, [&] {
      if (c.ending == 0) HeadlessBackend::Click(dialog.GetOkButton()->GetHwnd());
      if (c.ending == 1) HeadlessBackend::Click(dialog.GetCancelButton()->GetHwnd());
      if (c.ending == 2) vl::ui::PostMessage(dialog.GetDialogHwnd(), vl::ui::WM_CLOSE, 0, 0);
    });
    // DoModal returns true only for OK; the Cancel button and the close box both restore 80.
    EXPECT_EQ(dialog.DoModal(static_cast<CGenericDialog*>(nullptr), u"Preferences", false), c.ending == 0);
    // Every queued step must have run, or the ending was never exercised.
    EXPECT_TRUE(Backend().ScriptDone());
    EXPECT_EQ(application.Preference("prBl").GetValue(), c.kept ? 33 : 80);
  }
}

// The body keeps one pixel above its tab bar.
TEST_F(VLPreferencesDialogRunTest, TheTabBarSitsOnePixelBelowTheBodysTop) {
  ScopedApplication application;
  CVLPreferencesDialog dialog(&application.Get(), nullptr, true);
  // Stays -1 if the step never runs, so the check below fails instead of passing by chance.
  int gap = -1;
  Step(10, [&] {
    CTabBar* bar = dialog.GetTabBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetParent(), nullptr);
    // Measured inside the running dialog, after CreateWindows has laid the body out.
    gap = bar->GetRect().top - bar->GetParent()->GetRect().top;
    dialog.EndWithCancel();
  });
  dialog.DoModal(static_cast<CGenericDialog*>(nullptr), u"Preferences", false);
  EXPECT_EQ(gap, 1);
}

// Pictures of every tab of the preferences and of the About dialog in both themes, for a person to look at.
class AppDialogsPictureTest : public controls_testing::ScriptedDialogTest {
 protected:
  vl::gfx::Surface Capture(CGenericDialog& dialog, const char16_t* title, std::function<void()> before) {
    vl::gfx::Surface shot;
    Step(10, [&] {
      // The caller's setup runs inside the open dialog, where the tab bar and windows exist.
      if (before) before();
      vl::ui::Message message;
      while (vl::ui::PeekMessage(message, true)) vl::ui::DispatchMessage(message);
      // Messages are drained before and after invalidating, so the repaint is done before the
      // capture.
      dialog.Invalidate(true, false);
      while (vl::ui::PeekMessage(message, true)) vl::ui::DispatchMessage(message);
      shot = vl::ui::CaptureWindow(dialog.GetDialogHwnd());
      // Ends the dialog from inside so the DoModal below returns with the shot taken.
      dialog.EndWithCancel();
    });
    dialog.DoModal(static_cast<CGenericDialog*>(nullptr), title, false);
    return shot;
  }
};

TEST_F(AppDialogsPictureTest, EveryTabAndTheAboutDialogInBothThemes) {
  const char* themes[] = {"dark", "light"};
  const char* tabs[] = {"mask", "interface", "performance", "batch"};
  for (int theme = 0; theme < 2; ++theme) {
    ScopedApplication application;
    application.Preference("prTm").SetValue(theme);
    for (int tab = 0; tab < 4; ++tab) {
      // A fresh dialog for each tab, since each capture ends its dialog.
      CVLPreferencesDialog dialog(&application.Get(), nullptr, true);
      const vl::gfx::Surface shot = Capture(dialog, u"Preferences", [&] {
        // Selecting a tab shows its page; laying out again, as CreateWindows does, places it.
        dialog.GetTabBar()->SelectTab(tab);
        dialog.LayoutBody(kLayoutOverlay, 2, nullptr, false);
      });
      ASSERT_TRUE(shot.IsValid());
      // The capture is the 480 by 465 client size set in CreateWindows.
      EXPECT_EQ(shot.Width(), 480);
      EXPECT_EQ(shot.Height(), 465);
      vl::gfx::testing::WriteTestOutput(shot, std::string("appdialogs/preferences_") + tabs[tab] + "_" + themes[theme]);
    }
    // The About dialog is captured in the same theme, at 450 by 425.
    CAboutDialog about(&application.Get());
    const vl::gfx::Surface shot = Capture(about, u"About Velourette 3", nullptr);
    ASSERT_TRUE(shot.IsValid());
    EXPECT_EQ(shot.Width(), 450);
    EXPECT_EQ(shot.Height(), 425);
    vl::gfx::testing::WriteTestOutput(shot, std::string("appdialogs/about_") + themes[theme]);
  }
}

}  // namespace
