/*
 * Checks the About dialog's fixed texts, its content, the consent rule applied on OK, the logging
 * of button clicks by usage group, the failure message shown when no browser can be started, and
 * the main dialog's behaviour. The fixture installs recording application services, a memory
 * application as TheApplication, counting filter services and a stub page-opener, and it undoes
 * all of these in reverse order. Scripted Step actions click buttons while DoModal runs its loop.
 * After a dialog ends, the recording uploader's event list and finish count, and the filter
 * services' dialog count, are compared with each case.
 */
#include "filterui/appdialogs/about_dialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/preference_table.h"
#include "controls/component_test_support.h"
#include "controls/dialog_test_support.h"
#include "controls/filter_label.h"
#include "platform/text/utf.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/shell_open.h"
#include "retouch/engine/testing/memory_application.h"
#include "retouch/engine/vl_function.h"

namespace {

using vl::ui::HeadlessBackend;

// Records what the application asks of its usage uploader; its group is set by the test.
class CRecordingUploader final : public CUsageInfoUploaderBase {
 public:
  void OnSessionOpen(bool) override {}
  void OnSessionClose(int) override {}
  void LogEvent(const std::u16string& name, const UsageEventParams& params) override {
    // An event is stored as "name:btn", with nothing after the colon when the parameters have no
    // btn entry.
    events.push_back(name + u":" + (params.count(u"btn") ? params.at(u"btn") : u""));
  }
  // Tests read a rise in this count after OnEndOk as the end of the usage session.
  void Finish() override { ++finished; }
  void WaitForUploadThread() override {}
  int GetGroup() const override { return group; }

  // The default group, 3, lies inside the logged range 2..5.
  int group = 3;
  int finished = 0;
  std::vector<std::u16string> events;
};

class CRecordingServices final : public CApplicationServices {
 public:
  void ShowInformationMessage(const std::u16string&, const std::u16string&) override {}
  CApplicationDialog* CreateMainAboutDialog(CApplication&) override { return nullptr; }
  CUsageInfoUploaderBase* CreateUsageInfoUploader() override { return uploader = new CRecordingUploader(); }
  CRecordingUploader* uploader = nullptr;
};

// Counts the preferences dialogs the function is asked for and gives none.
class CCountingFilterServices final : public VLAPIEX::CFilterFunctionServices {
 public:
  CApplicationDialog* CreateFilterPanel(CApplication&, VLAPIEX::CVLFunction&) override { return nullptr; }
  void ApplyValueList(CApplicationDialog&, const CSDKValueDataList&) override {}
  CApplicationDialog* CreateAboutDialog(CApplication&) override { return nullptr; }
  // Requests are counted but no dialog is returned, so none actually opens.
  CApplicationDialog* CreatePreferencesDialog(CApplication&, VLAPIEX::CVLFunction&) override {
    ++preferencesDialogs;
    return nullptr;
  }
  bool OpenDocument(CApplicationDialog*, const std::u16string&) override { return false; }
  void ShowWarningMessage(const std::u16string&, const std::u16string&) override {}
  int preferencesDialogs = 0;
};

// An application with the filter function and a recording uploader, the filter services installed.
class AboutDialogTest : public controls_testing::ScriptedDialogTest {
 protected:
  void SetUp() override {
    ScriptedDialogTest::SetUp();
    // The services are installed before the application is created; Uploader() dereferences the
    // pointer that CreateUsageInfoUploader sets.
    SetApplicationServices(&services_);
    application_.emplace();
    previous_ = TheApplication;
    TheApplication = &*application_;
    VLAPIEX::SetFilterFunctionServices(&filterServices_);
    // The standard "true" program exits successfully, so opening the updates page succeeds and no
    // message box appears.
    vl::ui::SetOpenerProgramForTesting("true");
  }
  void TearDown() override {
    vl::ui::SetOpenerProgramForTesting("");
    VLAPIEX::SetFilterFunctionServices(nullptr);
    // The previous global application is restored before the memory application is destroyed, so
    // TheApplication never points at a destroyed object.
    TheApplication = previous_;
    application_.reset();
    SetApplicationServices(nullptr);
    ScriptedDialogTest::TearDown();
  }
  CRecordingUploader& Uploader() { return *services_.uploader; }
  // There is no null check here: the memory application's preference table must contain this key.
  CSDKValue& Consent() { return *application_->GetPreferences()->FindByKey(FourCC("prDc")); }

  CRecordingServices services_;
  CCountingFilterServices filterServices_;
  std::optional<vl::testing::CMemoryApplication> application_;
  CApplication* previous_ = nullptr;
};

TEST(AboutDialogTextTest, VersionAndUpdatesAddress) {
  EXPECT_EQ(CAboutDialog::VersionText(), u"v3.5.7 (build 3571-03)");
  EXPECT_EQ(CAboutDialog::UpdatesAddress(), "https://updates.quillmoren.com/updates/index?v=3571&e=VLLR&p=W");
}

// The first control of that class with the text among the descendants.
template <class Control>
Control* FindByText(CGenericControl* control, const std::u16string& text) {
  // The search is depth first: each child is tested, then its descendants, before its next
  // sibling, and the first match in that order is returned.
  for (CGenericControl* child = control->GetFirstChild(); child; child = child->GetNextSibling()) {
    if (auto* found = dynamic_cast<Control*>(child); found && found->GetText() == text) return found;
    if (Control* found = FindByText<Control>(child, text)) return found;
  }
  return nullptr;
}

TEST(AboutDialogTextTest, ContentHasTheLabelsAndOnlyAnOkButton) {
  // The content is built with a null application and no windows, so only the control tree is
  // inspected.
  CAboutDialog dialog(nullptr);
  dialog.BuildContent();
  CFilterLabel* product = FindByText<CFilterLabel>(&dialog, u"Velourette 3 Plug-in");
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->GetFontKind(), 6);
  EXPECT_NE(FindByText<CFilterLabel>(&dialog, u"v3.5.7 (build 3571-03)"), nullptr);
  ASSERT_NE(dialog.GetOkButton(), nullptr);
  EXPECT_EQ(dialog.GetCancelButton(), nullptr);
  EXPECT_EQ(dialog.GetButtons().size(), 1u);
  EXPECT_FALSE(dialog.IsMainDialog());
  EXPECT_TRUE(CMainAboutDialog(nullptr).IsMainDialog());
}

TEST_F(AboutDialogTest, OkEndsTheUsageSessionUnlessDataCollectionWasAcceptedOrNeverAsked) {
  struct Case {
    int32_t consent;
    int finished;
  };
  // Traced through OnEndOk: -1 and 1 return before EndSession (no finish), while 0 ends the
  // session (one finish).
  const Case cases[] = {{-1, 0}, {0, 1}, {1, 0}};
  for (const Case& c : cases) {
    Consent().SetValue(c.consent);
    const int before = Uploader().finished;
    CAboutDialog dialog(&*application_);
    dialog.OnEndOk();
    EXPECT_EQ(Uploader().finished - before, c.finished) << c.consent;
  }
  // Without a consent preference at all, as when the table lacks it.
  CApplication bare;
  DefinePreferenceTable(*bare.GetPreferences(), false);
  CAboutDialog dialog(&bare);
  dialog.OnEndOk();  // no uploader to finish: nothing to observe but that it runs
}

TEST_F(AboutDialogTest, ButtonsActInEveryGroupAndAreLoggedOnlyInGroupsTwoToFive) {
  struct Case {
    int group;
    bool logged;
  };
  // Groups 1 and 6 lie just outside the logged range, and 2 and 5 are its two ends.
  const Case cases[] = {{1, false}, {2, true}, {5, true}, {6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    Uploader().group = c.group;
    Uploader().events.clear();
    // With consent 1, OnEndOk returns before EndSession should the Preferences close pass through
    // it.
    Consent().SetValue(1);
    const int dialogsBefore = filterServices_.preferencesDialogs;
    CAboutDialog dialog(&*application_);
    Step(10, [&] {
      HeadlessBackend::Click(FindByText<CPushButton>(&dialog, u"Check for Updates")->GetHwnd());
    });
    Step(10, [&] { HeadlessBackend::Click(FindByText<CPushButton>(&dialog, u"Preferences")->GetHwnd()); });
    // Over the filter window, "Preferences" ends the About dialog as OK does.
    EXPECT_TRUE(dialog.DoModal(static_cast<CGenericDialog*>(nullptr), u"About Velourette 3", false));
    EXPECT_TRUE(Backend().ScriptDone());
    // Each group leads to exactly one preferences request, so the buttons act whether or not the
    // click is logged.
    EXPECT_EQ(filterServices_.preferencesDialogs - dialogsBefore, 1);
    const std::vector<std::u16string> expected =
        c.logged ? std::vector<std::u16string>{u"vl_abt:upd", u"vl_abt:pref"} : std::vector<std::u16string>{};
    EXPECT_EQ(Uploader().events, expected);
  }
}

// Without a program to open web pages with, the click says so and gives the address; with one, it says nothing.
TEST_F(AboutDialogTest, CheckForUpdatesWithoutABrowserGivesTheAddress) {
  struct Case {
    const char* opener;
    size_t messages;
  };
  // "true" succeeds and gives no message; a path that does not exist fails to start and gives one.
  const Case cases[] = {{"true", 0}, {"/nonexistent/xdg-open", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opener);
    vl::ui::SetOpenerProgramForTesting(c.opener);
    const size_t before = Backend().MessageBoxes().size();
    CAboutDialog dialog(&*application_);
    Step(10, [&] {
      HeadlessBackend::Click(FindByText<CPushButton>(&dialog, u"Check for Updates")->GetHwnd());
    });
    Step(10, [&] {
      EXPECT_TRUE(vl::ui::IsWindow(dialog.GetDialogHwnd())) << "the dialog stays open";
      // Cancel ends the modal loop, since the updates click leaves the dialog open.
      dialog.EndWithCancel();
    });
    dialog.DoModal(static_cast<CGenericDialog*>(nullptr), u"About Velourette 3", false);
    EXPECT_TRUE(Backend().ScriptDone());
    ASSERT_EQ(Backend().MessageBoxes().size() - before, c.messages);
    // When no message is expected, the checks on the message box's title and text are skipped.
    if (c.messages == 0) continue;
    const vl::ui::MessageBoxRequest& box = Backend().MessageBoxes().back();
    EXPECT_EQ(box.title, u"Velourette 3");
    EXPECT_NE(box.text.find(u"could not be opened"), std::u16string::npos) << vl::text::Utf16ToUtf8(box.text);
    EXPECT_NE(box.text.find(vl::text::Utf8ToUtf16(CAboutDialog::UpdatesAddress())), std::u16string::npos);
  }
}

TEST_F(AboutDialogTest, TheMainAboutDialogStaysOpenBeneathThePreferences) {
  CMainAboutDialog dialog(&*application_);
  // The dialog becomes the application's window for this test and is detached at the end, so the
  // application is not left pointing at this local dialog once it is gone.
  application_->SetWindow(&dialog);
  Step(10, [&] { HeadlessBackend::Click(FindByText<CPushButton>(&dialog, u"Preferences")->GetHwnd()); });
  Step(10, [&] {
    EXPECT_TRUE(vl::ui::IsWindow(dialog.GetDialogHwnd()));
    dialog.EndWithCancel();
  });
  // DoModal returns false because the dialog ended with Cancel rather than being closed by the
  // Preferences click.
  EXPECT_FALSE(dialog.DoModal(static_cast<CGenericDialog*>(nullptr), u"About Velourette 3", false));
  EXPECT_EQ(filterServices_.preferencesDialogs, 1);
  application_->SetWindow(nullptr);
}

}  // namespace
