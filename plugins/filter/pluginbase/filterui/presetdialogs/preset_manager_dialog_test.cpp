/*
 * Drives the preset manager dialog on a headless UI backend. Each test saves preset files through
 * the PresetDialogTest fixture, opens the dialog, works it through its tree, its buttons or its
 * public actions, and then checks the tree rows, the button states, the files on disk, the message
 * boxes shown and the committed preferences. The helpers flatten the tree into indented row texts,
 * find a row by its text, and click a check box the way a user does. The import test runs the
 * dialog modally instead and scripts each nested dialog with Backend().Step callbacks that are
 * queued before DoModal and then run in order.
 */
#include "filterui/presetdialogs/preset_manager_dialog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "controls/filter_label.h"
#include "controls/text_box.h"
#include "filterui/presetdialogs/preset_manager_import_dialog.h"
#include "filterui/presetdialogs/testing/preset_test_application.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_messages.h"

namespace {

namespace fs = std::filesystem;
using presetdialogs_testing::PresetDialogTest;
using vl::testing::ReadFileBytes;
using vl::ui::HeadlessBackend;

// The text a rename is expected to show when the new name collides with another custom preset or
// its file.
constexpr char16_t kNameTaken[] = u"A preset with the specified name already exists. Please specify a different name.";

// Reads two levels only: each group's text, then its rows prefixed by two spaces. A single vector
// therefore checks both the grouping and the order.
std::vector<std::u16string> RowTexts(CTreeControl& tree) {
  std::vector<std::u16string> texts;
  for (CTreeItem& group : tree.Root().Children()) {
    texts.push_back(group.GetText());
    for (CTreeItem& row : group.Children()) texts.push_back(u"  " + row.GetText());
  }
  return texts;
}

// Checks each group's text before that group's rows, so a group named like a preset is found
// first; returns null when no row matches.
CTreeItem* FindRow(CTreeControl& tree, const std::u16string& text) {
  for (CTreeItem& group : tree.Root().Children()) {
    if (group.GetText() == text) return &group;
    for (CTreeItem& row : group.Children()) {
      if (row.GetText() == text) return &row;
    }
  }
  return nullptr;
}

// Clicks the check box of a row, as the user does.
void ClickBox(CCheckboxTreeControl& tree, const std::u16string& text) {
  // Rebuilds the visible rows first, so Checkboxes() matches the tree as it stands after a refill.
  tree.BuildVisibleRows();
  for (CTreeFilterCheckbox* box : tree.Checkboxes()) {
    if (box->GetItem()->GetText() == text) {
      box->OnClick(POINT{0, 0});
      return;
    }
  }
  // Reached only when no box has the text; the failure is recorded and the test goes on.
  ADD_FAILURE() << "no box for the row";
}

// Gives 0 when stat fails; otherwise the inode tells a file written anew from one left in place.
ino_t Inode(const fs::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

template <typename Dialog>
Dialog* ActiveDialog() {
  // Reads the active window's user data as its CGenericDialog; the dynamic_cast gives null when
  // that dialog is not of the requested type.
  return dynamic_cast<Dialog*>(reinterpret_cast<CGenericDialog*>(vl::ui::GetWindowUserData(vl::ui::GetActiveWindow())));
}

class PresetManagerDialogTest : public PresetDialogTest {
 protected:
  // The dialog, shown modeless over the application's current presets.
  std::unique_ptr<CPresetManagerDialog> Open() {
    auto dialog = std::make_unique<CPresetManagerDialog>(&application_);
    dialog->SetPresetApplication(&application_);
    EXPECT_TRUE(dialog->Show(nullptr, u"Preset Manager", false));
    return dialog;
  }
  // An empty path when there is no custom preset of that name, so fs::exists on the result is
  // false.
  fs::path PresetPath(const std::u16string& name) {
    const CPreset* preset = Find(name);
    return preset ? Path(preset->GetFilePath()) : fs::path();
  }
  // The custom preset of the name.
  CPreset* Find(const std::u16string& name) {
    // Built-ins are skipped, so after a rename to a built-in's name this finds the renamed custom
    // preset.
    for (CPreset& preset : *application_.GetPresets()) {
      if (!preset.IsBuiltIn() && preset.GetName() == name) return &preset;
    }
    return nullptr;
  }
  // Edits a row's name (field 0) or notes (field 1) in place and commits the edit.
  void Edit(CPresetManagerDialog& dialog, const std::u16string& row, int field, const std::u16string& text) {
    CPresetManagerCheckboxTreeControl& tree = *dialog.GetTree();
    tree.SelectItem(FindRow(tree, row), true, true);
    if (field == 0) dialog.BeginRename(); else dialog.BeginNotes();
    // This ASSERT returns only from Edit, so the caller goes on even when the wrong field opened.
    ASSERT_EQ(tree.GetEditField(), field);
    vl::ui::SetWindowText(tree.GetEditBox()->GetHwnd(), text);
    // false commits the edit; the failure cases below call EndEdit(true) to drop an edit that was
    // left open.
    tree.EndEdit(false);
  }
};

// Within Studio, Alpha is listed before Glow even though Glow was saved first, so the row order
// comes from the loaded list and not from the order of saving.
TEST_F(PresetManagerDialogTest, TheTreeListsTheCustomPresetsByGroup) {
  Save(u"Soft", u"", u"Gentle");
  Save(u"Glow", u"Studio");
  Save(u"Alpha", u"Studio");
  Save(u"Own", u"Generic Presets");
  Save(u"Zed", u"Mine");
  application_.LoadPresets(true);
  auto dialog = Open();
  EXPECT_EQ(dialog->GetShownFolder(), Text(SettingsFolder()));
  EXPECT_EQ(dialog->GetLocationLabel()->GetText(), Text(SettingsFolder()));
  // No built-in preset, and no custom one of the built-in group's name.
  EXPECT_EQ(RowTexts(*dialog->GetTree()),
            (std::vector<std::u16string>{u"Custom Presets", u"  Soft", u"Mine", u"  Zed", u"Studio", u"  Alpha",
                                         u"  Glow"}));
  // The second text of a preset row is its notes.
  EXPECT_EQ(FindRow(*dialog->GetTree(), u"Soft")->GetSecondText(), u"Gentle");
}

TEST_F(PresetManagerDialogTest, ButtonsFollowTheSelectionAndTheChecks) {
  Save(u"Soft", u"Mine");
  Save(u"Glow", u"Mine");
  application_.LoadPresets(true);
  auto dialog = Open();
  CPresetManagerCheckboxTreeControl& tree = *dialog->GetTree();
  auto states = [&] {
    return std::vector<bool>{dialog->GetRenameButton()->IsEnabled(), dialog->GetNotesButton()->IsEnabled(),
                             dialog->GetDeleteButton()->IsEnabled(), dialog->GetExportButton()->IsEnabled(),
                             dialog->GetImportButton()->IsEnabled()};
  };
  // The order is rename, notes, delete, export, import. Selecting a preset row enables rename and
  // notes, a check enables export, either one enables delete, and import is always on. After Glow
  // is unchecked, delete stays on because Soft is still selected.
  EXPECT_EQ(states(), (std::vector<bool>{false, false, false, false, true}));
  tree.SelectItem(FindRow(tree, u"Mine"), true, true);
  EXPECT_EQ(states(), (std::vector<bool>{false, false, false, false, true})) << "a group row";
  ClickBox(tree, u"Glow");
  EXPECT_TRUE(dialog->IsAnyChecked());
  EXPECT_EQ(states(), (std::vector<bool>{false, false, true, true, true}));
  tree.SelectItem(FindRow(tree, u"Soft"), true, true);
  EXPECT_EQ(states(), (std::vector<bool>{true, true, true, true, true}));
  ClickBox(tree, u"Glow");
  EXPECT_FALSE(dialog->IsAnyChecked());
  EXPECT_EQ(states(), (std::vector<bool>{true, true, true, false, true}));
  // Re-enabling every child keeps the rules.
  dialog->EnableChildren(false);
  dialog->EnableChildren(true);
  EXPECT_EQ(states(), (std::vector<bool>{true, true, true, false, true}));
  ClickBox(tree, u"Mine");
  EXPECT_TRUE(dialog->IsAnyChecked()) << "a group's box checks its presets";
}

// The "Blocked" case fails because a directory takes the file name it needs, and "a?b" is expected
// to land on the same file as the saved "a:b". A blank name is refused without a message, and a
// built-in's name is allowed because only custom presets count as taken.
TEST_F(PresetManagerDialogTest, RenameRefusesTakenNamesAndKeepsTheFileOnFailure) {
  struct Case {
    const char* name;
    std::u16string newName;
    bool accepted;
    std::u16string message;  // empty: none
  };
  const std::u16string builtInName = application_.GetPresets()->front().GetName();
  const Case cases[] = {
      {"its own name in other capitals", u"SOFT", true, u""},
      {"another custom preset's name in other capitals", u"gLOW", false, kNameTaken},
      {"a built-in preset's name", builtInName, true, u""},
      {"a name whose file is another preset's", u"a?b", false, kNameTaken},
      {"a blank name", u"  ", false, u""},
      {"a file that cannot be written", u"Blocked", false,
       u"The preset file could not be written; the preset keeps its name and notes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh folder, so a rename made in an earlier case cannot leak into
    // the next one.
    fs::remove_all(SettingsFolder());
    fs::create_directories(SettingsFolder() / "_Blocked.xml");
    Save(u"Soft", u"", u"Gentle");
    Save(u"Glow", u"");
    Save(u"a:b", u"");
    const fs::path oldFile = PresetPath(u"Soft");
    const std::string oldBytes = ReadFileBytes(oldFile);
    auto dialog = Open();
    // Taken after Open, so only the boxes raised by the edit are counted.
    const size_t shown = Backend().MessageBoxes().size();
    Edit(*dialog, u"Soft", 0, c.newName);
    CPresetManagerCheckboxTreeControl& tree = *dialog->GetTree();
    if (c.message.empty()) {
      EXPECT_EQ(Backend().MessageBoxes().size(), shown);
    } else {
      ASSERT_EQ(Backend().MessageBoxes().size(), shown + 1);
      EXPECT_EQ(Backend().MessageBoxes().back().text, c.message);
    }
    if (c.accepted) {
      ASSERT_NE(Find(c.newName), nullptr);
      // A preset with no group is stored as "_" plus its name plus ".xml" in the shown folder.
      EXPECT_EQ(PresetPath(c.newName), SettingsFolder() / ("_" + vl::text::Utf16ToUtf8(c.newName) + ".xml"));
      EXPECT_TRUE(fs::exists(PresetPath(c.newName)));
      EXPECT_FALSE(fs::exists(oldFile));
      EXPECT_EQ(tree.GetEditField(), -1);
      // The file holds the new name and the old notes.
      application_.LoadPresets(true);
      ASSERT_NE(Find(c.newName), nullptr);
      EXPECT_EQ(Find(c.newName)->GetDescription(), u"Gentle");
    } else {
      EXPECT_NE(Find(u"Soft"), nullptr);
      EXPECT_EQ(ReadFileBytes(oldFile), oldBytes);
      // On failure the row reverts and the edit stays open; EndEdit(true) closes it before the
      // dialog is destroyed.
      EXPECT_EQ(FindRow(tree, u"Soft"), tree.GetSelectedItem()) << "the row shows the old name again";
      EXPECT_EQ(tree.GetEditField(), 0) << "the edit stays open";
      tree.EndEdit(true);
    }
  }
}

TEST_F(PresetManagerDialogTest, TheSameNameRewritesNothing) {
  Save(u"Soft", u"");
  const fs::path file = PresetPath(u"Soft");
  const ino_t inode = Inode(file);
  auto dialog = Open();
  Edit(*dialog, u"Soft", 0, u"Soft");
  // An unchanged inode shows that committing the unchanged name left the file alone, and the edit
  // still closes.
  EXPECT_EQ(Inode(file), inode);
  EXPECT_EQ(dialog->GetTree()->GetEditField(), -1);
}

TEST_F(PresetManagerDialogTest, NotesAndRenamesStayInTheShownFolder) {
  const fs::path other = root_.Root() / "other";
  WritePresetFile(other, u"Theirs", u"Team");
  Save(u"Mine", u"Team");
  auto dialog = Open();
  // Lists the other folder without committing it, so the edits below must write to that folder's
  // files.
  dialog->ShowFolder(Text(other));
  EXPECT_EQ(RowTexts(*dialog->GetTree()), (std::vector<std::u16string>{u"Team", u"  Theirs"}));
  Edit(*dialog, u"Theirs", 1, u"Warm light");
  Edit(*dialog, u"Theirs", 0, u"Ours");
  EXPECT_FALSE(fs::exists(other / "Team_Theirs.xml"));
  ASSERT_TRUE(fs::exists(other / "Team_Ours.xml"));
  EXPECT_FALSE(fs::exists(SettingsFolder() / "Team_Ours.xml"));
  EXPECT_TRUE(fs::exists(SettingsFolder() / "Team_Mine.xml"));
  // One reread of the file checks that both edits, the notes and then the rename, ended up in it.
  CPreset reread(&application_);
  reread.SetFilePath(Text(other / "Team_Ours.xml"));
  ASSERT_TRUE(CPresetFile().Load(reread, false));
  EXPECT_EQ(reread.GetName(), u"Ours");
  EXPECT_EQ(reread.GetDescription(), u"Warm light");
}

TEST_F(PresetManagerDialogTest, DeleteAsksWithTheNamesAndDeletesOnYes) {
  struct Case {
    const char* name;
    std::vector<std::u16string> checked;
    std::u16string question;
  };
  // The case with the selected P1 and no checks asks about the selected preset. Checks win over
  // the selection: with P3 checked the question names only P3. Past four presets, the first four
  // are listed and then "...". Checking group G checks all six.
  const std::u16string ask = u"Are you sure you want to permanently delete the ";
  const Case cases[] = {
      {"the selected preset", {}, ask + u"preset 'P1'?"},
      {"one checked preset", {u"P3"}, ask + u"checked preset 'P3'?"},
      {"four checked presets", {u"P1", u"P2", u"P3", u"P4"},
       ask + u"4 checked presets?\n\n'P1'\n'P2'\n'P3'\n'P4'"},
      {"six checked presets", {u"G"}, ask + u"6 checked presets?\n\n'P1'\n'P2'\n'P3'\n'P4'\n..."},
  };
  for (const char16_t* name : {u"P1", u"P2", u"P3", u"P4", u"P5", u"P6"}) Save(name, u"G");
  application_.LoadPresets(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = Open();
    CPresetManagerCheckboxTreeControl& tree = *dialog->GetTree();
    tree.SelectItem(FindRow(tree, u"P1"), true, true);
    for (const std::u16string& row : c.checked) ClickBox(tree, row);
    // No is queued, so each case only checks the question; the count below is the list's size with
    // all six presets still there.
    Backend().QueueMessageBoxAnswer(vl::ui::IDNO);
    dialog->DeleteChosen();
    ASSERT_FALSE(Backend().MessageBoxes().empty());
    EXPECT_EQ(Backend().MessageBoxes().back().text, c.question);
    EXPECT_EQ(Backend().MessageBoxes().back().type, vl::ui::MB_YESNO | vl::ui::MB_ICONQUESTION);
    EXPECT_EQ(application_.GetPresets()->size(), 14u) << "No deletes nothing";
  }
  auto dialog = Open();
  CPresetManagerCheckboxTreeControl& tree = *dialog->GetTree();
  ClickBox(tree, u"P2");
  ClickBox(tree, u"P5");
  const fs::path p2 = PresetPath(u"P2");
  // Yes deletes both checked presets, refills the tree and clears the checks, which turns export
  // off.
  Backend().QueueMessageBoxAnswer(vl::ui::IDYES);
  dialog->DeleteChosen();
  EXPECT_FALSE(fs::exists(p2));
  EXPECT_EQ(Find(u"P2"), nullptr);
  EXPECT_EQ(Find(u"P5"), nullptr);
  EXPECT_EQ(RowTexts(tree), (std::vector<std::u16string>{u"G", u"  P1", u"  P3", u"  P4", u"  P6"}));
  EXPECT_FALSE(dialog->IsAnyChecked());
  EXPECT_FALSE(dialog->GetExportButton()->IsEnabled());
}

TEST_F(PresetManagerDialogTest, ANewFolderIsCommittedOnlyByOk) {
  struct Case {
    const char* name;
    bool ok;
    bool browse;
    // current is 0 when the custom preset Mine is current, and currentAfter is 0 when Mine is
    // expected to stay current.
    int64_t current;  // 0: the custom preset "Mine"
    std::u16string committed;  // relative to the root; empty: the Settings folder
    int64_t currentAfter;
  };
  const Case cases[] = {
      {"Cancel after browsing", false, true, 0, u"", 0},
      {"OK after browsing, a custom preset current", true, true, 0, u"other", FourCC("setA")},
      {"OK after browsing, a built-in preset current", true, true, FourCC("setC"), u"other", FourCC("setC")},
      {"OK without browsing", true, false, 0, u"", 0},
  };
  const fs::path other = root_.Root() / "other";
  WritePresetFile(other, u"Theirs", u"Team");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing Preferences.xml and reloading puts each case back on the Settings folder as the
    // committed one.
    fs::remove(SettingsFolder() / "Preferences.xml");
    application_.LoadPreferences();
    application_.LoadPresets(true);
    if (!Find(u"Mine")) Save(u"Mine", u"");
    const int64_t mine = Find(u"Mine")->GetId();
    application_.GetSession()->SetCurrentPresetId(c.current ? c.current : mine);
    auto dialog = Open();
    // Shows the other folder as a Browse would, leaving it uncommitted until OK.
    if (c.browse) dialog->ShowFolder(Text(other));
    EXPECT_EQ(Find(u"Mine") != nullptr, !c.browse) << "while open the list is the shown folder's";
    // OK with a new folder while the custom Mine is current moves the current preset to the
    // expected fallback id; a built-in current preset is kept. Cancel, or OK without a new folder,
    // keeps the Settings folder and Mine.
    EXPECT_TRUE(c.ok ? dialog->CanAcceptOk() : dialog->CanAcceptCancel(false));
    const fs::path committed = c.committed.empty() ? SettingsFolder() : root_.Root() / Path(c.committed);
    EXPECT_EQ(application_.GetPreferences()->GetPresetFolder(), Text(committed));
    // The preferences file exists only when OK committed a different folder.
    EXPECT_EQ(fs::exists(SettingsFolder() / "Preferences.xml"), !c.committed.empty()) << "written only for a change";
    EXPECT_EQ(application_.GetSession()->GetCurrentPresetId(), c.currentAfter ? c.currentAfter : mine);
    // The list is the committed folder's again.
    EXPECT_EQ(Find(u"Mine") != nullptr, c.committed.empty());
    EXPECT_EQ(Find(u"Theirs") != nullptr, !c.committed.empty());
  }
}

TEST_F(PresetManagerDialogTest, ResetShowsTheSettingsFolder) {
  const fs::path other = root_.Root() / "other";
  WritePresetFile(other, u"Theirs", u"Team");
  Save(u"Mine", u"");
  application_.GetPreferences()->SetPresetFolder(Text(other));
  application_.LoadPresets(true);
  auto dialog = Open();
  EXPECT_EQ(RowTexts(*dialog->GetTree()), (std::vector<std::u16string>{u"Team", u"  Theirs"}));
  // Reset shows the Settings folder and its presets, while the committed folder stays the other
  // one.
  dialog->ResetLocation();
  EXPECT_EQ(dialog->GetShownFolder(), Text(SettingsFolder()));
  EXPECT_EQ(dialog->GetLocationLabel()->GetText(), Text(SettingsFolder()));
  EXPECT_EQ(RowTexts(*dialog->GetTree()), (std::vector<std::u16string>{u"Custom Presets", u"  Mine"}));
  EXPECT_EQ(application_.GetPreferences()->GetPresetFolder(), Text(other)) << "not committed before OK";
}

// The whole Import run through its dialogs: the folder chooser, the import dialog, the copy into the shown folder.
TEST_F(PresetManagerDialogTest, ImportCopiesTheCheckedPresetsIntoTheShownFolder) {
  struct Case {
    const char* name;
    bool ok;
    std::vector<std::u16string> checked;
    std::u16string report;  // empty: none
    std::vector<std::u16string> rowsAfter;
  };
  const Case cases[] = {
      {"one checked, OK", true, {u"Two"}, u"1 file copied",
       {u"Custom Presets", u"  Mine", u"Team", u"  Two"}},
      {"nothing checked, OK", true, {}, u"0 files copied", {u"Custom Presets", u"  Mine"}},
      {"Cancel", false, {u"One"}, u"", {u"Custom Presets", u"  Mine"}},
  };
  const fs::path import = root_.Root() / "import";
  WritePresetFile(import, u"One", u"Team");
  WritePresetFile(import, u"Two", u"Team");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(SettingsFolder());
    fs::create_directories(SettingsFolder());
    Save(u"Mine", u"");
    application_.LoadPresets(true);
    // Built here rather than with Open, because DoModal below shows the dialog.
    CPresetManagerDialog dialog(&application_);
    dialog.SetPresetApplication(&application_);
    const size_t shown = Backend().MessageBoxes().size();
    std::vector<std::u16string> offered;
    std::vector<std::u16string> rowsAfter;
    // The steps run in order once the modal loop is going: click Import, fill in and confirm the
    // folder chooser, check rows and close the import dialog, then read the manager's rows and
    // cancel it.
    Backend().Step(10, [&] { HeadlessBackend::Click(dialog.GetImportButton()->GetHwnd()); });
    Backend().Step(10, [&] {
      auto* chooser = ActiveDialog<CGenericDialog>();
      // The active dialog must be a new one, the chooser, and not the manager itself.
      ASSERT_NE(chooser, &dialog);
      // The chooser's path box, then its OK.
      for (int i = 0; i < chooser->Controls().Count(); ++i) {
        if (auto* box = dynamic_cast<CTextBox*>(chooser->Controls().At(i)))
          vl::ui::SetWindowText(box->GetHwnd(), Text(import));
      }
      HeadlessBackend::Click(chooser->GetOkButton()->GetHwnd());
    });
    Backend().Step(10, [&] {
      auto* importDialog = ActiveDialog<CPresetManagerImportDialog>();
      ASSERT_NE(importDialog, nullptr);
      // The import dialog lists the chosen folder's presets, grouped as in the manager.
      offered = RowTexts(*importDialog->GetTree());
      for (const std::u16string& row : c.checked) ClickBox(*importDialog->GetTree(), row);
      HeadlessBackend::Click((c.ok ? importDialog->GetOkButton() : importDialog->GetCancelButton())->GetHwnd());
    });
    Backend().Step(10, [&] {
      rowsAfter = RowTexts(*dialog.GetTree());
      HeadlessBackend::Click(dialog.GetCancelButton()->GetHwnd());
    });
    // Closed with Cancel, DoModal returns false; ScriptDone confirms that every queued step ran.
    EXPECT_FALSE(dialog.DoModal(nullptr, u"Preset Manager", false));
    EXPECT_TRUE(Backend().ScriptDone());
    EXPECT_EQ(offered, (std::vector<std::u16string>{u"Team", u"  One", u"  Two"}));
    if (c.report.empty()) {
      EXPECT_EQ(Backend().MessageBoxes().size(), shown);
    } else {
      ASSERT_EQ(Backend().MessageBoxes().size(), shown + 1);
      EXPECT_EQ(Backend().MessageBoxes().back().text, c.report);
    }
    EXPECT_EQ(rowsAfter, c.rowsAfter);
    EXPECT_EQ(application_.GetPreferences()->GetPresetFolder(), Text(SettingsFolder()));
  }
}

TEST_F(PresetManagerDialogTest, ExportCopiesTheCheckedPresetFiles) {
  Save(u"Soft", u"Mine");
  Save(u"Glow", u"Mine");
  Save(u"Left", u"");
  application_.LoadPresets(true);
  auto dialog = Open();
  // Checking group Mine checks Soft and Glow, but not Left, which has no group.
  ClickBox(*dialog->GetTree(), u"Mine");
  const fs::path destination = root_.Root() / "export";
  fs::create_directories(destination);
  dialog->GetTree()->ExportCheckedPresets(Text(destination));
  // Each file is copied byte for byte under its own file name, and the report counts the two
  // files.
  EXPECT_EQ(ReadFileBytes(destination / "Mine_Soft.xml"), ReadFileBytes(PresetPath(u"Soft")));
  EXPECT_TRUE(fs::exists(destination / "Mine_Glow.xml"));
  EXPECT_FALSE(fs::exists(destination / "_Left.xml"));
  EXPECT_EQ(Backend().MessageBoxes().back().text, u"2 files copied");
}

}  // namespace
