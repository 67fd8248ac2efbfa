/*
 * Tests the folder chooser on the headless backend, with a folder tree built under the temp folder
 * for each test. Each dialog test queues scripted steps and then calls BrowseForFolder, whose
 * modal loop plays them. A step finds the open chooser through the active window, reads its tree
 * or path box, clicks rows or types, and finally presses OK or Cancel. The helpers click a
 * folder's row by its depth and scroll position and list the names under a folder's item. Golden
 * images in both themes and two DPIs compare a fixed tree that does not depend on the machine.
 */
#include "controls/browse_for_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "app/application.h"
#include "app/preference_table.h"
#include "app/values/four_char_code.h"
#include "controls/dialog_test_support.h"
#include "controls/push_button.h"
#include "controls/shared_fonts.h"
#include "controls/text_box.h"
#include "platform/gfx/display.h"
#include "platform/gfx/golden_image.h"
#include "platform/text/utf.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_paint.h"

namespace {

using vl::ui::HeadlessBackend;
namespace fs = std::filesystem;

TEST(BrowseForFolderTest, AChosenFolderEndsInOneSeparator) {
  struct Case {
    std::string folder;
    std::u16string expected;
  };
  const Case cases[] = {
      {"/tmp/presets", u"/tmp/presets/"},
      {"/", u"/"},
      {"C:\\", u"C:\\"},
      {"D:\\Presets", u"D:\\Presets/"},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderPathWithSeparator(fs::path(c.folder)), c.expected) << c.folder;
}

// The active window's user data holds the dialog pointer. dynamic_cast gives null when the active
// dialog is no chooser.
CFolderChooserDialog* OpenChooser() {
  return dynamic_cast<CFolderChooserDialog*>(
      reinterpret_cast<CGenericDialog*>(vl::ui::GetWindowUserData(vl::ui::GetActiveWindow())));
}

class BrowseForFolderDialogTest : public controls_testing::ScriptedDialogTest {
 protected:
  void SetUp() override {
    ScriptedDialogTest::SetUp();
    // Names built by appending: GCC 12 at -O3 takes "literal" + std::string for an overlapping copy (-Wrestrict).
    root_ = fs::temp_directory_path() / std::string("vl-browse-").append(std::to_string(getpid()));
    fs::remove_all(root_);
    // Created out of order and mixed in case, to check the case-blind sorting.
    for (const char* name : {"gamma", "Alpha", "beta"}) fs::create_directories(root_ / name);
    // many/f10 to many/f21: two-digit names, so name order is number order.
    for (int i = 0; i < 12; ++i) fs::create_directories(root_ / "many" / std::string("f").append(std::to_string(10 + i)));
  }
  void TearDown() override {
    fs::remove_all(root_);
    ScriptedDialogTest::TearDown();
  }
  std::u16string Text(const fs::path& path) { return vl::text::Utf8ToUtf16(path.string()); }

  fs::path root_;
};

// Brings a folder's row into view and clicks it (on its expand triangle with `triangle`).
void ClickFolder(CFolderChooserDialog& d, const fs::path& folder, bool triangle = false) {
  CFolderTree* tree = d.GetTree();
  CTreeItem* item = d.FindFolder(folder);
  ASSERT_NE(item, nullptr) << folder;
  tree->EnsureVisible(item);
  // The row of the item, found after EnsureVisible has scrolled it into view.
  const TreeRow& row = tree->Rows()[static_cast<size_t>(tree->GetVisibleRowIndex(item))];
  int x = 0;
  int y = 0;
  tree->GetScrollPos(x, y);
  // Rows indent 20 per depth level. The triangle is hit at +10 and the text at +40, minus the
  // horizontal scroll, e.g. depth 2 unscrolled: triangle 50, text 80.
  const int clickX = triangle ? row.depth * 20 + 10 - x : row.depth * 20 + 40 - x;
  HeadlessBackend::Click(tree->GetHwnd(), vl::ui::Point{clickX, row.top - y + 10});
}

// Empty when the folder has no item yet. The unread mark shows as an empty name.
std::vector<std::u16string> ChildNames(CFolderChooserDialog& d, const fs::path& folder) {
  std::vector<std::u16string> names;
  if (CTreeItem* item = d.FindFolder(folder)) {
    for (CTreeItem& child : item->Children()) names.push_back(child.GetText());
  }
  return names;
}

TEST_F(BrowseForFolderDialogTest, ChooseByRowTypeAcceptOrCancel) {
  struct Case {
    const char* name;
    fs::path start;  // relative to the root
    std::function<void(CFolderChooserDialog&, const fs::path&)> act;
    bool accept;
    fs::path expected;  // relative to the root; empty with the start unchanged
  };
  // An empty expected path means `path` must come back unchanged. "." means the root folder
  // itself.
  const Case cases[] = {
      {"a click on a folder's row", "", [](CFolderChooserDialog& d, const fs::path& r) { ClickFolder(d, r / "beta"); },
       true, "beta"},
      {"cancel changes nothing", "", [](CFolderChooserDialog& d, const fs::path& r) { ClickFolder(d, r / "Alpha"); },
       false, ""},
      {"a missing start opens its nearest folder", "gamma/missing/deeper", [](CFolderChooserDialog&, const fs::path&) {},
       true, "gamma"},
      {"the parent's row", "Alpha", [](CFolderChooserDialog& d, const fs::path& r) { ClickFolder(d, r); }, true, "."},
      {"Down from the folder takes its first sub-folder", "",
       [](CFolderChooserDialog& d, const fs::path&) {
         d.GetTree()->SetFocus();
         HeadlessBackend::KeyPress(vl::ui::VK_DOWN);
       },
       true, "Alpha"},
      {"a typed folder name is taken", "",
       [](CFolderChooserDialog& d, const fs::path&) { vl::ui::SetWindowText(d.GetPathBox()->GetHwnd(), u"gamma"); },
       true, "gamma"},
      {"a typed name that is no folder keeps the chosen one", "",
       [](CFolderChooserDialog& d, const fs::path&) {
         vl::ui::SetWindowText(d.GetPathBox()->GetHwnd(), u"nothing here");
       },
       true, "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string start = Text(c.start.empty() ? root_ : root_ / c.start);
    std::u16string path = start;
    std::vector<std::u16string> shownAtStart;
    std::u16string boxAtStart;
    // The first step records what the chooser shows at the start and then acts. The second presses
    // OK or Cancel.
    Step(10, [&] {
      CFolderChooserDialog* chooser = OpenChooser();
      ASSERT_NE(chooser, nullptr);
      shownAtStart = ChildNames(*chooser, root_);
      boxAtStart = vl::ui::GetWindowText(chooser->GetPathBox()->GetHwnd());
      c.act(*chooser, root_);
    });
    Step(600, [&] {
      CFolderChooserDialog* chooser = OpenChooser();
      ASSERT_NE(chooser, nullptr);
      HeadlessBackend::Click((c.accept ? chooser->GetOkButton() : chooser->GetCancelButton())->GetHwnd());
    });
    // Plays the queued steps inside the chooser's modal loop.
    const bool chosen = BrowseForFolder(path, nullptr, u"Preset Location");
    EXPECT_TRUE(Backend().ScriptDone());
    EXPECT_EQ(chosen, c.accept);
    if (c.expected.empty()) {
      EXPECT_EQ(path, start);
    } else {
      // root/"." normalizes to the root with a trailing separator. BrowseForFolder strips that
      // separator and adds one back, so the two sides agree.
      EXPECT_EQ(path, FolderPathWithSeparator((root_ / c.expected).lexically_normal()));
    }
    if (c.start.empty()) {
      // Case-blind order, not creation order.
      EXPECT_EQ(shownAtStart, (std::vector<std::u16string>{u"Alpha", u"beta", u"gamma", u"many"}));
      EXPECT_EQ(boxAtStart, Text(root_));
    }
  }
}

TEST_F(BrowseForFolderDialogTest, SubFoldersAreReadWhenTheirParentOpens) {
  std::u16string path = Text(root_);
  std::vector<std::u16string> before, after;
  Step(10, [&] {
    CFolderChooserDialog* chooser = OpenChooser();
    ASSERT_NE(chooser, nullptr);
    before = ChildNames(*chooser, root_ / "many");
    // Without sub-folders there is no mark child and so no triangle.
    EXPECT_TRUE(ChildNames(*chooser, root_ / "beta").empty()) << "a folder without sub-folders has no triangle";
    // A click on the triangle expands "many", and that expansion reads its folders.
    ClickFolder(*chooser, root_ / "many", true);
  });
  Step(600, [&] {
    CFolderChooserDialog* chooser = OpenChooser();
    after = ChildNames(*chooser, root_ / "many");
    ClickFolder(*chooser, root_ / "many" / "f21");
  });
  Step(600, [&] { HeadlessBackend::Click(OpenChooser()->GetOkButton()->GetHwnd()); });
  EXPECT_TRUE(BrowseForFolder(path, nullptr, nullptr));
  // Before the expansion, the only child is the mark.
  EXPECT_EQ(before, std::vector<std::u16string>{u""}) << "one mark for the folders not read yet";
  ASSERT_EQ(after.size(), 12u);
  EXPECT_EQ(after.front(), u"f10");
  EXPECT_EQ(after.back(), u"f21");
  EXPECT_EQ(path, FolderPathWithSeparator(root_ / "many" / "f21"));
}

// Themes 0 and 1 are the dark and light images, at 96 and 144 DPI.
TEST_F(BrowseForFolderDialogTest, GoldenImagesInBothThemes) {
  struct Case {
    int theme;
    int dpi;
    const char* name;
  };
  const Case cases[] = {
      {0, 96, "controls/folder_chooser_dark_96"},
      {0, 144, "controls/folder_chooser_dark_144"},
      {1, 96, "controls/folder_chooser_light_96"},
      {1, 144, "controls/folder_chooser_light_144"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CApplication application;
    DefinePreferenceTable(*application.GetPreferences());
    application.GetPreferences()->FindByKey(FourCC("prTm"))->SetValue(c.theme);
    // The global application is swapped for this case and restored after it.
    CApplication* previous = TheApplication;
    TheApplication = &application;
    vl::gfx::SetLogicalDpiOverride(c.dpi);
    DeleteSharedFonts();
    vl::gfx::Surface shot;
    std::u16string path = Text(root_);
    Step(10, [&] {
      CFolderChooserDialog* chooser = OpenChooser();
      ASSERT_NE(chooser, nullptr);
      // The file system differs from machine to machine: the picture shows a fixed tree and path.
      CTreeControl* tree = chooser->GetTree();
      // The selection is cleared before its item is deleted.
      tree->SelectItem(nullptr, false, false);
      tree->Root().DeleteChildren();
      // User data -2 matches no folder index, so selecting these items never changes the chosen
      // folder or the path box.
      CTreeItem* item = tree->Root().AddChild(u"/", -2);
      for (const char16_t* name : {u"home", u"retoucher"}) {
        item->SetExpanded(true);
        item = item->AddChild(name, -2);
      }
      item->SetExpanded(true);
      CTreeItem* presets = nullptr;
      for (const char16_t* name : {u"Downloads", u"Pictures", u"Presets", u"Studio"}) {
        CTreeItem* child = item->AddChild(name, -2);
        if (std::u16string_view(name) == u"Presets") presets = child;
        // One child gives "Pictures" an expand triangle in the picture.
        if (std::u16string_view(name) == u"Pictures") child->AddChild(u"2026", -2);
      }
      tree->SelectItem(presets, false, false);
      tree->ScrollTo(0, 0);
      tree->Invalidate(true, false);
      vl::ui::SetWindowText(chooser->GetPathBox()->GetHwnd(), u"/home/retoucher/Presets");
    });
    Step(10, [&] {
      CFolderChooserDialog* chooser = OpenChooser();
      // Captured before Cancel closes the dialog.
      shot = vl::ui::CaptureWindow(chooser->GetDialogHwnd());
      HeadlessBackend::Click(chooser->GetCancelButton()->GetHwnd());
    });
    BrowseForFolder(path, nullptr, u"Preset Location");
    // Back to 96 DPI with fresh fonts, so the next case and later tests do not keep this case's
    // fonts.
    vl::gfx::SetLogicalDpiOverride(96);
    DeleteSharedFonts();
    TheApplication = previous;
    ASSERT_TRUE(shot.IsValid());
    const vl::gfx::testing::GoldenResult result = vl::gfx::testing::CompareWithGolden(shot, c.name);
    EXPECT_TRUE(result.matches) << result.message;
  }
}

}  // namespace
