#include "controls/browse_for_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "app/application.h"
#include "app/preference_table.h"
#include "app/values/four_char_code.h"
#include "controls/dialog_test_support.h"
#include "controls/dpi_scale.h"
#include "controls/shared_fonts.h"
#include "platform/gfx/display.h"
#include "platform/gfx/golden_image.h"
#include "platform/ui/window_paint.h"
#include "controls/push_button.h"
#include "controls/text_box.h"
#include "platform/text/utf.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/window_focus.h"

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
    for (const char* name : {"gamma", "Alpha", "beta"}) fs::create_directories(root_ / name);
    for (int i = 0; i < 12; ++i) fs::create_directories(root_ / "many" / std::string("f").append(std::to_string(10 + i)));
  }
  void TearDown() override {
    fs::remove_all(root_);
    ScriptedDialogTest::TearDown();
  }
  std::u16string Text(const fs::path& path) { return vl::text::Utf8ToUtf16(path.string()); }

  fs::path root_;
};

TEST_F(BrowseForFolderDialogTest, StepIntoUpTypeAcceptOrCancel) {
  struct Case {
    const char* name;
    fs::path start;  // relative to the root
    std::function<void(CFolderChooserDialog&)> act;
    bool accept;
    fs::path expected;  // relative to the root; empty with the start unchanged
  };
  const Case cases[] = {
      {"the second folder, sorted without case", "",
       [](CFolderChooserDialog& d) { HeadlessBackend::Click(d.GetSlot(1)->GetHwnd()); }, true, "beta"},
      {"cancel changes nothing", "",
       [](CFolderChooserDialog& d) { HeadlessBackend::Click(d.GetSlot(0)->GetHwnd()); }, false, ""},
      {"a missing start opens its nearest folder", "gamma/missing/deeper", [](CFolderChooserDialog&) {}, true,
       "gamma"},
      {"up goes to the parent", "Alpha", [](CFolderChooserDialog& d) { HeadlessBackend::Click(d.GetUpButton()->GetHwnd()); },
       true, "."},
      {"a typed folder name is taken", "",
       [](CFolderChooserDialog& d) { vl::ui::SetWindowText(d.GetPathBox()->GetHwnd(), u"gamma"); }, true, "gamma"},
      {"a typed name that is no folder keeps the shown one", "",
       [](CFolderChooserDialog& d) { vl::ui::SetWindowText(d.GetPathBox()->GetHwnd(), u"nothing here"); }, true,
       "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string start = Text(c.start.empty() ? root_ : root_ / c.start);
    std::u16string path = start;
    std::vector<std::u16string> shownAtStart;
    Step(10, [&] {
      CFolderChooserDialog* chooser = OpenChooser();
      ASSERT_NE(chooser, nullptr);
      shownAtStart = chooser->ShownFolders();
      c.act(*chooser);
    });
    Step(10, [&] {
      CFolderChooserDialog* chooser = OpenChooser();
      ASSERT_NE(chooser, nullptr);
      HeadlessBackend::Click((c.accept ? chooser->GetOkButton() : chooser->GetCancelButton())->GetHwnd());
    });
    const bool chosen = BrowseForFolder(path, nullptr, u"Preset Location");
    EXPECT_TRUE(Backend().ScriptDone());
    EXPECT_EQ(chosen, c.accept);
    if (c.expected.empty()) {
      EXPECT_EQ(path, start);
    } else {
      EXPECT_EQ(path, FolderPathWithSeparator((root_ / c.expected).lexically_normal()));
    }
    if (c.start.empty()) {
      EXPECT_EQ(shownAtStart, (std::vector<std::u16string>{u"Alpha", u"beta", u"gamma", u"many"}));
    }
  }
}

TEST_F(BrowseForFolderDialogTest, ManyFoldersComeAPageAtATime) {
  std::u16string path = Text(root_ / "many");
  std::vector<std::u16string> first, second;
  Step(10, [&] {
    CFolderChooserDialog* chooser = OpenChooser();
    ASSERT_NE(chooser, nullptr);
    first = chooser->ShownFolders();
    HeadlessBackend::Click(chooser->GetNextPageButton()->GetHwnd());
  });
  Step(10, [&] {
    CFolderChooserDialog* chooser = OpenChooser();
    second = chooser->ShownFolders();
    EXPECT_FALSE(chooser->GetSlot(2)->IsVisible());
    HeadlessBackend::Click(chooser->GetSlot(1)->GetHwnd());
  });
  Step(10, [&] { HeadlessBackend::Click(OpenChooser()->GetOkButton()->GetHwnd()); });
  EXPECT_TRUE(BrowseForFolder(path, nullptr, nullptr));
  EXPECT_EQ(first.size(), 10u);
  EXPECT_EQ(second, (std::vector<std::u16string>{u"f20", u"f21"}));
  EXPECT_EQ(path, FolderPathWithSeparator(root_ / "many" / "f21"));
}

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
    DefinePreferenceTable(application);
    application.GetPreferences()->FindByKey(FourCC("prTm"))->SetValue(c.theme);
    CApplication* previous = TheApplication;
    TheApplication = &application;
    vl::gfx::SetLogicalDpiOverride(c.dpi);
    DeleteSharedFonts();
    vl::gfx::Surface shot;
    std::u16string path = Text(root_);
    Step(10, [&] {
      CFolderChooserDialog* chooser = OpenChooser();
      ASSERT_NE(chooser, nullptr);
      // The temporary folder's name changes from run to run: the picture shows a fixed one.
      vl::ui::SetWindowText(chooser->GetPathBox()->GetHwnd(), u"/home/retoucher/Presets");
    });
    Step(10, [&] {
      CFolderChooserDialog* chooser = OpenChooser();
      shot = vl::ui::CaptureWindow(chooser->GetDialogHwnd());
      HeadlessBackend::Click(chooser->GetCancelButton()->GetHwnd());
    });
    BrowseForFolder(path, nullptr, u"Preset Location");
    vl::gfx::SetLogicalDpiOverride(96);
    DeleteSharedFonts();
    DpiScaleX = DpiScaleY = 1.0f;
    TheApplication = previous;
    ASSERT_TRUE(shot.IsValid());
    const vl::gfx::testing::GoldenResult result = vl::gfx::testing::CompareWithGolden(shot, c.name);
    EXPECT_TRUE(result.matches) << result.message;
  }
}

}  // namespace
