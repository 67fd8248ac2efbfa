/*
 * Tests the console dialog against a headless window session, a scoped settings folder, saved
 * filter presets and a host that records calls. The tests cover opening on the filter's preset
 * folder with the theme application running, the chooser opening its list, and button enabling
 * driven by selection and checks. They also cover playing presets through the host, including
 * failure, a missing file, and the reload after the filter's window saved things. The last test
 * covers the question asked when the chooser is used while a browsed folder is uncommitted. One
 * test writes a picture for a person to inspect and does not compare it.
 */
#include "console/quillmoren_console_dlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/preset_file.h"
#include "app/testing/settings_root.h"
#include "app/values/four_char_code.h"
#include "console/console_filters.h"
#include "console/testing/filter_presets.h"
#include "console/testing/recording_console_host.h"
#include "controls/filter_label.h"
#include "filterui/presetdialogs/preset_tree.h"
#include "platform/gfx/display.h"
#include "platform/gfx/golden_image.h"
#include "platform/text/utf.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/message_box.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window.h"
#include "platform/ui/window_messages.h"
#include "platform/ui/window_paint.h"

namespace {

namespace fs = std::filesystem;
using console_testing::RecordingConsoleHost;
using vl::text::Utf16ToUtf8;
using vl::text::Utf8ToUtf16;

// The fixture saves the product folders in SetUp and fixes the logical DPI at 96, so the captured
// window has its expected pixel size. TearDown clears the console filter the dialog made current,
// then restores both.
class ConsoleDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    productFolders_ = GetDefaultProductFolders();
    vl::gfx::SetLogicalDpiOverride(96);
    // If a scripted UI step stalls, the backend reports the reason as a test failure.
    session_.Backend().SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
  }
  void TearDown() override {
    SetCurrentConsoleFilter(nullptr);
    SetDefaultProductFolders(productFolders_);
    vl::gfx::SetLogicalDpiOverride(0);
  }

  CPreset& Save(const std::u16string& name, const std::u16string& group) { return filter_.Save(name, group); }
  // A preset saved into a folder that is not the filter's preset folder; returns that folder.
  fs::path SaveInAnotherFolder(const std::u16string& name, const std::u16string& group) {
    const fs::path other = root_.Root() / "other";
    fs::create_directories(other);
    filter_.Application().GetPreferences()->SetPresetFolder(Utf8ToUtf16(other.string()));
    Save(name, group);
    filter_.Application().GetPreferences()->SetPresetFolder(u"");
    return other;
  }
  std::unique_ptr<CQuillmorenConsoleDlg> Open() {
    auto dialog = std::make_unique<CQuillmorenConsoleDlg>(host_);
    // Shown without a modal loop, so the test can drive the dialog directly.
    EXPECT_TRUE(dialog->Show(nullptr, u"Quillmoren Plugin Console", false));
    return dialog;
  }
  // Only the children of each top-level row are searched: preset rows are found and group rows are
  // not, and presets saved with an empty group are still reached through their top-level row.
  static CTreeItem* Row(CQuillmorenConsoleDlg& dialog, const std::u16string& text) {
    for (CTreeItem& group : dialog.GetTree()->Root().Children()) {
      for (CTreeItem& row : group.Children()) {
        if (row.GetText() == text) return &row;
      }
    }
    return nullptr;
  }
  static void Select(CQuillmorenConsoleDlg& dialog, const std::u16string& text) {
    dialog.GetTree()->SelectItem(Row(dialog, text), true, true);
  }
  const std::vector<vl::ui::MessageBoxRequest>& Boxes() { return session_.Backend().MessageBoxes(); }

  vl::testing::ScopedSettingsRoot root_;
  vl::ui::HeadlessSession session_;
  console_testing::FilterPresets filter_;
  RecordingConsoleHost host_;
  std::optional<SettingsProductFolders> productFolders_;
};

TEST_F(ConsoleDialogTest, OpensOnTheFiltersPresetFolderWithTheFilterChosen) {
  Save(u"Soft", u"Mine");
  Save(u"Glow", u"");
  // Remembered so that closing the dialog can be checked to put the running application back.
  CApplication* running = TheApplication;
  {
    auto dialog = Open();
    EXPECT_EQ(dialog->GetChooser()->GetBox()->GetSelectedText(), u"Velourette 3");
    EXPECT_EQ(dialog->GetChooser()->GetText(), u"Plugin:");
    EXPECT_STREQ(dialog->GetCurrentFilterEvent(), kVelouretteEventId);
    EXPECT_EQ(dialog->GetShownFolder(), root_.SettingsFolderText());
    EXPECT_EQ(dialog->GetLocationLabel()->GetText(), root_.SettingsFolderText());
    EXPECT_NE(Row(*dialog, u"Soft"), nullptr);
    EXPECT_NE(Row(*dialog, u"Glow"), nullptr);
    // The tree holds only the presets saved on disk.
    EXPECT_EQ(Row(*dialog, u"Default"), nullptr) << "no built-in preset";
    // The toolkit draws with the theme application's default theme.
    EXPECT_EQ(TheApplication, dialog->GetThemeApplication());
    // 80 is the brightness default that the dialog's theme preferences define.
    EXPECT_EQ(TheApplication->GetPreferences()->FindByKey(FourCC("prBl"))->GetValue(), 80);
  }
  EXPECT_EQ(TheApplication, running);
}

// A picture of the dialog with a preset selected and another checked, for a person to look at.
TEST_F(ConsoleDialogTest, Picture) {
  Save(u"Soft skin", u"");
  Save(u"Glow", u"Studio");
  Save(u"Matte", u"Studio");
  auto dialog = Open();
  Select(*dialog, u"Glow");
  dialog->GetTree()->BuildVisibleRows();
  // The checkbox list is filled by BuildVisibleRows, so it is called first.
  for (CTreeFilterCheckbox* box : dialog->GetTree()->Checkboxes()) {
    if (box->GetItem()->GetText() == u"Matte") box->OnClick(POINT{0, 0});
  }
  vl::ui::ShowWindow(dialog->GetDialogHwnd(), vl::ui::SW_SHOWNOACTIVATE);
  vl::ui::Message message;
  while (vl::ui::PeekMessage(message, true)) vl::ui::DispatchMessage(message);
  // Each control is invalidated and the queue is drained again, so the capture shows painted
  // contents.
  for (int i = 0; i < dialog->Controls().Count(); ++i) dialog->Controls().At(i)->Invalidate(true, false);
  while (vl::ui::PeekMessage(message, true)) vl::ui::DispatchMessage(message);
  const vl::gfx::Surface shot = vl::ui::CaptureWindow(dialog->GetDialogHwnd());
  ASSERT_TRUE(shot.IsValid());
  EXPECT_EQ(shot.Width(), 400);
  EXPECT_EQ(shot.Height(), 535);
  // The image is written for viewing only; no assertion is made on its pixels.
  vl::gfx::testing::WriteTestOutput(shot, "console/console_dialog");
}

// The chooser is a list even with the one filter there is: a click on its box opens it.
TEST_F(ConsoleDialogTest, AClickOnTheChooserOpensItsList) {
  CQuillmorenConsoleDlg dialog(host_);
  size_t listsOpen = 0;
  vl::ui::Rect firstItem;
  // Steps are queued before DoModal and run inside its loop: click the chooser's box, inspect the
  // menu and press Escape, then cancel.
  session_.Backend().Step(10, [&] {
    vl::ui::HeadlessBackend::Click(dialog.GetChooser()->GetHwnd(), vl::ui::Point{200, 10});
  });
  session_.Backend().Step(10, [&] {
    listsOpen = vl::ui::TrackedMenuWindows().size();
    // A non-empty rectangle for item 0 shows that the opened list holds the filter.
    if (listsOpen > 0) firstItem = vl::ui::TrackedMenuItemRect(vl::ui::TrackedMenuWindows().front(), 0);
    vl::ui::HeadlessBackend::KeyPress(vl::ui::VK_ESCAPE);
  });
  session_.Backend().Step(10, [&] { dialog.EndWithCancel(); });
  dialog.DoModal(nullptr, u"Quillmoren Plugin Console", false);
  // Confirms that every queued step ran before the modal loop ended.
  EXPECT_TRUE(session_.Backend().ScriptDone());
  EXPECT_EQ(listsOpen, 1u);
  EXPECT_FALSE(firstItem.IsEmpty()) << "the list holds the filter";
  EXPECT_EQ(dialog.GetChooser()->GetBox()->GetSelectedText(), u"Velourette 3");
}

TEST_F(ConsoleDialogTest, NoSettingsPathBeforeAFilterIsChosen) {
  RecordingConsoleHost host;
  CQuillmorenConsoleDlg dialog(host);
  CGenericFile file;
  // Before Show no filter is current, so no settings path can be built; Show runs SwitchFilter,
  // which makes one.
  EXPECT_FALSE(file.MakePath(u"Settings"));
  EXPECT_TRUE(dialog.Show(nullptr, u"", false));
  EXPECT_TRUE(file.MakePath(u"Settings"));
  EXPECT_EQ(file.GetPath(), root_.SettingsFolderText());
}

TEST_F(ConsoleDialogTest, ButtonsFollowTheSelectionAndTheChecks) {
  Save(u"Soft", u"Mine");
  auto dialog = Open();
  auto states = [&] {
    return std::vector<bool>{dialog->GetRenameButton()->IsEnabled(),   dialog->GetNotesButton()->IsEnabled(),
                             dialog->GetDeleteButton()->IsEnabled(),   dialog->GetExportButton()->IsEnabled(),
                             dialog->GetRunPresetButton()->IsEnabled(), dialog->GetOpenFilterButton()->IsEnabled()};
  };
  // The order is rename, notes, delete, export, run preset, open filter.
  EXPECT_EQ(states(), (std::vector<bool>{false, false, false, false, false, false}));
  dialog->GetTree()->SelectItem(&*dialog->GetTree()->Root().Children().begin(), true, true);
  EXPECT_EQ(states(), (std::vector<bool>{false, false, false, false, false, false})) << "a group row";
  Select(*dialog, u"Soft");
  // A selected preset enables Delete and both run buttons; Export still needs a checked row.
  EXPECT_EQ(states(), (std::vector<bool>{false, false, true, false, true, true}));
  dialog->GetTree()->BuildVisibleRows();
  for (CTreeFilterCheckbox* box : dialog->GetTree()->Checkboxes()) {
    if (box->GetItem()->GetText() == u"Soft") box->OnClick(POINT{0, 0});
  }
  EXPECT_EQ(states(), (std::vector<bool>{false, false, true, true, true, true}));
  // Turning the children off and back on must not enable rename or notes, or lose the enabled
  // buttons.
  dialog->EnableChildren(false);
  dialog->EnableChildren(true);
  EXPECT_EQ(states(), (std::vector<bool>{false, false, true, true, true, true}));
}

TEST_F(ConsoleDialogTest, PresetButtonsPlayTheFiltersEventWithThePresetFile) {
  const CPreset& soft = Save(u"Soft", u"Mine");
  const std::string bytes = console_testing::FilterPresets::DocumentOf(soft);
  auto dialog = Open();
  Select(*dialog, u"Soft");
  dialog->GetRunPresetButton()->OnClick(POINT{0, 0});
  dialog->GetOpenFilterButton()->OnClick(POINT{0, 0});
  const std::string event = kVelouretteEventId;
  // The recording host writes each play as the event, the mode (silent or dialog) and the preset
  // document's bytes.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"play " + event + " silent " + bytes,
                                                   "play " + event + " dialog " + bytes}));
  EXPECT_TRUE(Boxes().empty());

  // A failing play gives a single information box with the console's title.
  host_.failing = {"play"};
  dialog->GetRunPresetButton()->OnClick(POINT{0, 0});
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes().back().text, u"Error running preset!");
  EXPECT_EQ(Boxes().back().title, u"Quillmoren Plugin Console");
  EXPECT_EQ(Boxes().back().type, vl::ui::MB_OK | vl::ui::MB_ICONINFORMATION);

  // A preset whose file went away is not played at all.
  host_.failing.clear();
  host_.calls.clear();
  // With the file gone, RunSelectedPreset stops before the host is called and shows the same error
  // box.
  fs::remove(Utf16ToUtf8(soft.GetFilePath()));
  dialog->GetRunPresetButton()->OnClick(POINT{0, 0});
  EXPECT_TRUE(host_.calls.empty());
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes().back().text, u"Error running preset!");
}

// The filter's window saves its preferences (its size, say) and may save presets while the console waits for it:
// the console shows them afterwards, keeps its selection and the folder it shows, and saving its folder keeps them.
TEST_F(ConsoleDialogTest, WhatTheFiltersWindowSavedIsKept) {
  const fs::path other = SaveInAnotherFolder(u"Theirs", u"Team");
  Save(u"Soft", u"Mine");
  auto dialog = Open();
  Select(*dialog, u"Soft");
  // Runs inside PlayFilterEvent and stands in for the filter's window saving its preferences and a
  // new preset.
  host_.whilePlaying = [&] {
    CApplication& filter = filter_.Application();
    filter.LoadPreferences();
    filter.GetPreferences()->FindByKey(FourCC("prWw"))->SetValue(1400);
    filter.SavePreferences();
    Save(u"Fresh", u"Mine");
  };
  dialog->GetOpenFilterButton()->OnClick(POINT{0, 0});
  EXPECT_NE(Row(*dialog, u"Fresh"), nullptr);
  // After the reload, the new preset shows and the row of the preset that was played is selected
  // again.
  EXPECT_EQ(dialog->GetTree()->GetSelectedItem(), Row(*dialog, u"Soft"));
  EXPECT_TRUE(dialog->GetRunPresetButton()->IsEnabled());

  // A folder shown and not yet kept stays shown.
  host_.whilePlaying = nullptr;
  // A browsed and uncommitted folder must still be shown after the run's reload.
  dialog->ShowFolder(Utf8ToUtf16(other.string()));
  Select(*dialog, u"Theirs");
  dialog->GetRunPresetButton()->OnClick(POINT{0, 0});
  EXPECT_EQ(dialog->GetShownFolder(), Utf8ToUtf16(other.string()));
  EXPECT_EQ(dialog->GetTree()->GetSelectedItem(), Row(*dialog, u"Theirs"));

  // Committing now keeps the 1400 the filter saved, because the dialog reloaded the preferences
  // before saving, and it stores the browsed folder.
  EXPECT_TRUE(dialog->CanAcceptOk());
  CApplication& filter = filter_.Application();
  filter.LoadPreferences();
  EXPECT_EQ(filter.GetPreferences()->FindByKey(FourCC("prWw"))->GetValue(), 1400);
  EXPECT_EQ(filter.GetPreferences()->GetPresetFolder(), Utf8ToUtf16(other.string()));
}

TEST_F(ConsoleDialogTest, UsingTheChooserAfterBrowsingAsksWhetherToKeepTheFolder) {
  const fs::path other = SaveInAnotherFolder(u"Theirs", u"Team");
  Save(u"Mine", u"");
  struct Case {
    const char* name;
    int answer;
    fs::path committed;
  };
  // No keeps the default settings folder as committed; Yes commits the browsed folder.
  const Case cases[] = {{"No returns to the saved folder", vl::ui::IDNO, root_.SettingsFolder()},
                        {"Yes makes it the filter's folder", vl::ui::IDYES, other}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = Open();
    const size_t shown = Boxes().size();
    // With no uncommitted folder, SyncValue switches without asking.
    dialog->GetChooser()->SyncValue();
    EXPECT_EQ(Boxes().size(), shown) << "nothing to ask without a new folder";
    dialog->ShowFolder(Utf8ToUtf16(other.string()));
    EXPECT_NE(Row(*dialog, u"Theirs"), nullptr);
    // The answer is queued before the box that will take it appears.
    session_.Backend().QueueMessageBoxAnswer(c.answer);
    dialog->GetChooser()->SyncValue();
    ASSERT_EQ(Boxes().size(), shown + 1);
    EXPECT_EQ(Boxes().back().text, u"Do you want to save the changes you've made?");
    EXPECT_EQ(Boxes().back().type, vl::ui::MB_YESNO | vl::ui::MB_ICONQUESTION);
    EXPECT_EQ(dialog->GetShownFolder(), Utf8ToUtf16(c.committed.string()));
    filter_.Application().LoadPreferences();
    const std::u16string stored = filter_.Application().GetPreferences()->GetPresetFolder();
    // An empty stored folder stands for the default settings folder.
    EXPECT_EQ(stored.empty() ? root_.SettingsFolderText() : stored, Utf8ToUtf16(c.committed.string()));
    // Theirs is visible only when its folder became the committed one.
    EXPECT_EQ(Row(*dialog, u"Theirs") != nullptr, c.committed == other);
  }
}

}  // namespace
