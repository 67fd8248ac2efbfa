/*
 * Tests CGenericDialog against a headless backend. Each test gives its dialog a build callback
 * that makes its controls, and queues scripted steps with Step. Each step waits the given number
 * of milliseconds and then injects input or calls the dialog while DoModal runs its loop. The
 * results are checked once DoModal returns. The cases cover how a dialog ends, the order in which
 * input is routed, delivery of posted values, keys and focus, modeless pop-ups, DPI factors,
 * window creation and sizing, the button bar layout, nested dialogs, icons, opening documents and
 * monitor changes.
 */
#include "controls/generic_dialog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "controls/base/text_tables.h"
#include "controls/dialog_test_support.h"
#include "controls/filter_param_group.h"
#include "controls/process_module.h"
#include "controls/push_button.h"
#include "controls/toolkit_services.h"
#include "platform/gfx/display.h"
#include "platform/text/utf.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/shell_open.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_focus.h"

namespace {

using vl::ui::HeadlessBackend;

// Records each posted value together with whether the dialog was ready at that moment. Flags
// combine with the base checks to refuse OK or Cancel. It also counts command 6 and notes "dialog"
// when the loop reports a left-button release.
class TestDialog : public controls_testing::BuiltDialog<TestDialog> {
 public:
  std::vector<int32_t> received;
  std::vector<bool> readyWhenReceived;
  bool acceptOk = true;
  bool acceptCancel = true;
  int commandSix = 0;
  bool resizableFocusCheck = false;

  void OnUserMessage(int32_t value) override {
    received.push_back(value);
    // readyWhenReceived stays parallel to received, index by index.
    readyWhenReceived.push_back(IsReady());
  }
  // OK is accepted only when both the flag and the base check allow it.
  bool CanAcceptOk() override { return acceptOk && CGenericDialog::CanAcceptOk(); }
  bool CanAcceptCancel(bool fromCloseBox) override {
    return acceptCancel && CGenericDialog::CanAcceptCancel(fromCloseBox);
  }
  void OnCommandId6() override { ++commandSix; }
  void OnLeftButtonReleased() override { releases.push_back("dialog"); }
  std::vector<std::string> releases;
};

// A push button that notes when it handles the release of the button.
class ReleaseNotingButton : public CPushButton {
 public:
  ReleaseNotingButton(CGenericContainer* parent, const char16_t* text) : CPushButton(parent, text) {}
  // Notes "control" before the base handling, so the entry's place against the dialog's "dialog"
  // entry shows which heard of the release first. With releases null, nothing is noted.
  void OnLButtonUp(POINT point) override {
    if (releases) releases->push_back("control");
    CPushButton::OnLButtonUp(point);
  }
  std::vector<std::string>* releases = nullptr;
};

// A push button that is a tab stop and may consume keys.
class TabButton : public CPushButton {
 public:
  TabButton(CGenericContainer* parent, const char16_t* text) : CPushButton(parent, text) {}
  // Unlike a plain CPushButton, this button is a tab stop; the "no stop" button in the tab test
  // relies on that difference.
  bool IsTabStop() override { return true; }
  // Consumes only the single key set in consumeKey; a zero consumeKey consumes nothing.
  bool OnKeyDown(uint32_t key) override { return consumeKey != 0 && key == consumeKey; }
  uint32_t consumeKey = 0;
};

using controls_testing::Add;

class DialogTest : public controls_testing::ScriptedDialogTest {
 protected:
  // A dialog with OK and Cancel buttons at known places.
  void WithButtons(TestDialog& dialog) {
    // The callback runs when the dialog builds its controls. Both buttons are 90 x 22, side by
    // side on the same row.
    dialog.build = [this](TestDialog& d) {
      ok_ = Add<COKButton>(d, T7[Text7::kOk], RECT{100, 100, 190, 122});
      cancel_ = Add<CCancelButton>(d, T7[Text7::kCancel], RECT{200, 100, 290, 122});
    };
  }

  COKButton* ok_ = nullptr;
  CCancelButton* cancel_ = nullptr;
};

// DoModal is true only for OK. The result is 1 after OK and 2 after Cancel. ScriptDone confirms
// that every queued step ran.
TEST_F(DialogTest, ClickingOkOrCancelEndsTheModalLoop) {
  struct Case {
    const char* name;
    bool clickOk;
    bool expected;
  };
  for (const Case& c : {Case{"OK", true, true}, Case{"Cancel", false, false}}) {
    SCOPED_TRACE(c.name);
    TestDialog dialog;
    WithButtons(dialog);
    Step(10, [&] { HeadlessBackend::Click(c.clickOk ? ok_->GetHwnd() : cancel_->GetHwnd()); });
    EXPECT_EQ(dialog.DoModal(nullptr, u"Test", false), c.expected);
    EXPECT_EQ(dialog.GetResult(), c.clickOk ? 1 : 2);
    EXPECT_TRUE(Backend().ScriptDone());
  }
}

// The release at x 120 lies outside the 90-wide button, so it is no click. The dialog ends only
// through EndWithCancel, giving result 2 and false.
TEST_F(DialogTest, PressMoveOffAndReleaseIsNoClick) {
  TestDialog dialog;
  WithButtons(dialog);
  Step(10, [&] {
    HeadlessBackend::Press(ok_->GetHwnd());
    HeadlessBackend::MoveTo(ok_->GetHwnd(), vl::ui::Point{120, 10});
    HeadlessBackend::Release(ok_->GetHwnd(), vl::ui::Point{120, 10});
  });
  Step(10, [&] { dialog.EndWithCancel(); });
  EXPECT_FALSE(dialog.DoModal(nullptr, u"Test", false));
  EXPECT_EQ(dialog.GetResult(), 2);
}

// What waits for the end of a drag (the preview) hears of the release before the control that held the button
// handles it and repaints.
TEST_F(DialogTest, TheDialogHearsOfAReleaseBeforeTheControlHandlesIt) {
  // The release at {30, 10} is inside the button. RoutePointer calls OnLeftButtonReleased before
  // the pointed control's OnLButtonUp, hence the order "dialog", "control".
  TestDialog dialog;
  ReleaseNotingButton* button = nullptr;
  dialog.build = [&](TestDialog& d) {
    button = Add<ReleaseNotingButton>(d, u"Drag", RECT{100, 100, 190, 122});
    button->releases = &d.releases;
  };
  Step(10, [&] {
    HeadlessBackend::Press(button->GetHwnd());
    HeadlessBackend::MoveTo(button->GetHwnd(), vl::ui::Point{30, 10});
    HeadlessBackend::Release(button->GetHwnd(), vl::ui::Point{30, 10});
  });
  Step(10, [&] { dialog.EndWithCancel(); });
  dialog.DoModal(nullptr, u"Test", false);
  EXPECT_EQ(dialog.releases, (std::vector<std::string>{"dialog", "control"}));
}

// The values 5, 3, 5 are posted before the window exists. During initialisation they arrive as 3
// and 5, each once. The 8 posted from a step arrives later. Every delivery finds the dialog ready,
// and the 9 posted after OK is never delivered.
TEST_F(DialogTest, ValuesPostedBeforeTheWindowArriveOnceInOrderDuringInitialisation) {
  TestDialog dialog;
  WithButtons(dialog);
  dialog.PostUserMessage(5);
  dialog.PostUserMessage(3);
  dialog.PostUserMessage(5);
  std::vector<int32_t> atFirstStep;
  Step(0, [&] {
    atFirstStep = dialog.received;
    dialog.PostUserMessage(8);
  });
  Step(10, [&] { HeadlessBackend::Click(ok_->GetHwnd()); });
  EXPECT_TRUE(dialog.DoModal(nullptr, u"Test", false));
  EXPECT_EQ(atFirstStep, (std::vector<int32_t>{3, 5})) << "delivered during the initialisation";
  EXPECT_EQ(dialog.received, (std::vector<int32_t>{3, 5, 8}));
  EXPECT_EQ(dialog.readyWhenReceived, (std::vector<bool>{true, true, true}));
  dialog.PostUserMessage(9);
  EXPECT_EQ(dialog.received.size(), 3u) << "values posted after OK are not delivered";
}

// The thread posts 42 after about 20 ms. The loop's WM_USER case hands the value to OnUserMessage,
// which ends the dialog with OK. The join comes after DoModal, when the post has surely happened.
TEST_F(DialogTest, AValuePostedFromAnotherThreadArrives) {
  struct ClosingDialog : TestDialog {
    void OnUserMessage(int32_t value) override {
      TestDialog::OnUserMessage(value);
      if (value == 42) EndWithOk();
    }
  } dialog;
  WithButtons(dialog);
  std::thread poster;
  Step(0, [&] {
    poster = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      dialog.PostUserMessage(42);
    });
  });
  EXPECT_TRUE(dialog.DoModal(nullptr, u"Test", false));
  poster.join();
  EXPECT_EQ(dialog.received, std::vector<int32_t>{42});
}

// An expected result of 0 means the third step ran, so the dialog was still open after the key.
// That step restores acceptCancel and closes with 7, so even the refused cases end.
TEST_F(DialogTest, EscapeCancelsAndEnterAcceptsAModalDialog) {
  struct Case {
    const char* name;
    uint32_t key;
    bool acceptOk;
    bool acceptCancel;
    uint32_t consumedByFocus;
    int expectedResult;  // 0: still open after the key
  };
  const Case cases[] = {
      {"Escape", vl::ui::VK_ESCAPE, true, true, 0, 2},
      {"Escape refused", vl::ui::VK_ESCAPE, true, false, 0, 0},
      {"Enter", vl::ui::VK_RETURN, true, true, 0, 1},
      {"Enter refused", vl::ui::VK_RETURN, false, true, 0, 0},
      {"Enter consumed by the focused control", vl::ui::VK_RETURN, true, true, vl::ui::VK_RETURN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog dialog;
    TabButton* field = nullptr;
    dialog.build = [&](TestDialog& d) {
      field = Add<TabButton>(d, u"field", RECT{10, 10, 100, 32});
      field->consumeKey = c.consumedByFocus;
    };
    dialog.acceptOk = c.acceptOk;
    dialog.acceptCancel = c.acceptCancel;
    bool stillOpen = false;
    Step(0, [&] { field->SetFocus(); });
    Step(0, [&] { HeadlessBackend::KeyPress(c.key); });
    Step(0, [&] {
      stillOpen = true;
      dialog.acceptCancel = true;
      dialog.Close(7);
    });
    dialog.DoModal(nullptr, u"Test", false);
    // Drops the steps that never ran because the key already ended the dialog, so they cannot run
    // in the next case.
    Backend().ClearScript();
    // stillOpen turns true only in the third step, so a result read there counts as 0.
    const int resultAfterKey = stillOpen ? 0 : dialog.GetResult();
    EXPECT_EQ(resultAfterKey, c.expectedResult);
  }
}

// Tab skips the plain button, which is no tab stop, and the disabled one. From no focus it goes
// first, last, then wraps to first; Shift+Tab goes back to last.
TEST_F(DialogTest, TabWalksTheTabStopsWithWrapAround) {
  TestDialog dialog;
  TabButton *first = nullptr, *disabled = nullptr, *last = nullptr;
  dialog.build = [&](TestDialog& d) {
    first = Add<TabButton>(d, u"1", RECT{10, 10, 100, 32});
    Add<CPushButton>(d, u"no stop", RECT{10, 40, 100, 62});
    disabled = Add<TabButton>(d, u"2", RECT{10, 70, 100, 92});
    last = Add<TabButton>(d, u"3", RECT{10, 100, 100, 122});
  };
  std::vector<CGenericControl*> focus;
  auto record = [&] { focus.push_back(dialog.GetFocusedControl()); };
  // Activating a dialog enables all its children, so the control is disabled once the dialog runs.
  Step(0, [&] {
    disabled->Enable(false);
    HeadlessBackend::KeyPress(vl::ui::VK_TAB);
  });
  Step(0, record);
  Step(0, [&] { HeadlessBackend::KeyPress(vl::ui::VK_TAB); });
  Step(0, record);
  Step(0, [&] { HeadlessBackend::KeyPress(vl::ui::VK_TAB); });
  Step(0, record);
  Step(0, [&] {
    // Shift is held around the press so that IsShiftDown is true when RouteKeyDown reads it.
    vl::ui::InjectKey(vl::ui::VK_SHIFT, true);
    HeadlessBackend::KeyPress(vl::ui::VK_TAB);
    vl::ui::InjectKey(vl::ui::VK_SHIFT, false);
  });
  Step(0, record);
  Step(0, [&] { dialog.EndWithCancel(); });
  dialog.DoModal(nullptr, u"Test", false);
  EXPECT_EQ(focus, (std::vector<CGenericControl*>{first, last, first, last}));
}

// There are no tab stops here. Starting both pointers at a non-null value other than ok_ makes the
// checks fail if either step never ran.
TEST_F(DialogTest, TabWithoutTabStopsLeavesTheFocus) {
  TestDialog dialog;
  WithButtons(dialog);
  CGenericControl* before = reinterpret_cast<CGenericControl*>(1);
  CGenericControl* after = reinterpret_cast<CGenericControl*>(1);
  Step(0, [&] {
    ok_->SetFocus();
    before = dialog.GetFocusedControl();
    HeadlessBackend::KeyPress(vl::ui::VK_TAB);
  });
  Step(0, [&] {
    after = dialog.GetFocusedControl();
    dialog.EndWithCancel();
  });
  dialog.DoModal(nullptr, u"Test", false);
  EXPECT_EQ(before, ok_);
  EXPECT_EQ(after, ok_);
}

// The pop-up runs modeless over the main dialog with its field focused. Escape and Enter reach the
// pop-up, and RouteKeyDown drops both for a modeless target, so both windows stay open. The pop-up
// is then closed, the main dialog is activated and OK ends it.
TEST_F(DialogTest, AModelessDialogDropsEscapeAndEnterAndTheModalOneKeepsRunning) {
  TestDialog main;
  WithButtons(main);
  TestDialog popup;
  TabButton* popupField = nullptr;
  TabButton* mainField = nullptr;
  popup.build = [&](TestDialog& d) { popupField = Add<TabButton>(d, u"item", RECT{5, 5, 95, 27}); };
  main.build = [&](TestDialog& d) {
    ok_ = Add<COKButton>(d, T7[Text7::kOk], RECT{100, 100, 190, 122});
    mainField = Add<TabButton>(d, u"main field", RECT{10, 10, 100, 32});
  };
  bool popupOpenAfterKeys = false;
  bool mainOpenAfterKeys = false;
  CGenericControl* popupFocusAfterTab = nullptr;
  Step(0, [&] {
    // An ASSERT failure here returns from this lambda only, not from the test.
    ASSERT_TRUE(popup.Show(&main, u"", false));
    vl::ui::ShowWindow(popup.GetDialogHwnd(), vl::ui::SW_SHOW);
    vl::ui::SetFocus(popupField->GetHwnd());
  });
  Step(0, [&] { HeadlessBackend::KeyPress(vl::ui::VK_ESCAPE); });
  Step(0, [&] { HeadlessBackend::KeyPress(vl::ui::VK_RETURN); });
  Step(0, [&] {
    popupOpenAfterKeys = vl::ui::IsWindow(popup.GetDialogHwnd());
    mainOpenAfterKeys = vl::ui::IsWindow(main.GetDialogHwnd());
    HeadlessBackend::KeyPress(vl::ui::VK_TAB);
  });
  Step(0, [&] {
    popupFocusAfterTab = popup.GetFocusedControl();
    popup.Close(2);
    vl::ui::SetActiveWindow(main.GetDialogHwnd());
  });
  Step(0, [&] { HeadlessBackend::Click(ok_->GetHwnd()); });
  EXPECT_TRUE(main.DoModal(nullptr, u"Main", false));
  EXPECT_TRUE(popupOpenAfterKeys) << "Escape does nothing in a modeless dialog";
  EXPECT_TRUE(mainOpenAfterKeys) << "and Enter is dropped";
  // Tab moves the focus of the dialog whose loop runs, which takes it only while its window is active.
  EXPECT_EQ(popupFocusAfterTab, popupField);
  EXPECT_EQ(main.GetFocusedControl(), nullptr);
}

// Each dialog keeps the DPI factors of the screen it was shown on, and its controls place their windows by them: a
// dialog shown afterwards at another DPI changes nothing in the first.
TEST_F(DialogTest, EachDialogKeepsTheDpiFactorsItWasShownAt) {
  // An override of 144 gives the factor 1.5 (144 / 96), 96 gives 1.0, and 0 clears the override.
  // The first dialog keeps 1.5 after the second is shown at 96.
  TestDialog first;
  TestDialog second;
  CPushButton* firstButton = nullptr;
  first.build = [&](TestDialog& d) { firstButton = Add<CPushButton>(d, u"First", RECT{10, 10, 100, 32}); };
  vl::gfx::SetLogicalDpiOverride(144);
  ASSERT_TRUE(first.Show(nullptr, u"First", false));
  vl::gfx::SetLogicalDpiOverride(96);
  ASSERT_TRUE(second.Show(nullptr, u"Second", false));
  vl::gfx::SetLogicalDpiOverride(0);
  ASSERT_NE(firstButton, nullptr);
  EXPECT_EQ(second.GetDpiScale().x, 1.0f);
  EXPECT_EQ(first.GetDpiScale().y, 1.5f);
  EXPECT_EQ(firstButton->GetDpiScale().x, 1.5f);
  // Re-placing the button by its own rect uses the first dialog's kept factor: 90 x 22 becomes a
  // 135 x 33 window, while painting stays in 90 x 22.
  firstButton->SetRect(firstButton->GetRect());
  EXPECT_EQ(firstButton->GetClientRect(), (RECT{0, 0, 135, 33}));
  EXPECT_EQ(firstButton->GetPaintRect(), (RECT{0, 0, 90, 22}));
}

// Closing through WM_CLOSE sets no result, so the result stays 0 and DoModal is false.
TEST_F(DialogTest, TheCloseBoxLeavesTheResultSoDoModalIsFalse) {
  TestDialog dialog;
  WithButtons(dialog);
  Step(0, [&] { vl::ui::PostMessage(dialog.GetDialogHwnd(), vl::ui::WM_CLOSE, 0, 0); });
  EXPECT_FALSE(dialog.DoModal(nullptr, u"Test", false));
  EXPECT_EQ(dialog.GetResult(), 0);
}

// Command 6 reaches OnCommandId6 exactly once and its SendMessage returns 0. Command 9 reaches no
// hook and its SendMessage returns 1.
TEST_F(DialogTest, CommandIdsReachTheirHooks) {
  TestDialog dialog;
  WithButtons(dialog);
  intptr_t six = -1, nine = -1;
  Step(0, [&] {
    six = vl::ui::SendMessage(dialog.GetDialogHwnd(), vl::ui::WM_COMMAND, 6, 0);
    nine = vl::ui::SendMessage(dialog.GetDialogHwnd(), vl::ui::WM_COMMAND, 9, 0);
    dialog.EndWithCancel();
  });
  dialog.DoModal(nullptr, u"Test", false);
  EXPECT_EQ(dialog.commandSix, 1);
  EXPECT_EQ(six, 0);
  EXPECT_EQ(nine, 1);
}

TEST_F(DialogTest, TheSizeGripOfAResizableDialog) {
  struct Case {
    const char* name;
    bool maximised;
  };
  for (const Case& c : {Case{"restored", false}, Case{"maximised", true}}) {
    SCOPED_TRACE(c.name);
    TestDialog dialog;
    CPushButton* corner = nullptr;
    int clicks = 0;
    // Counts each action the corner button reports, and reports every action as handled.
    struct Counter : CControlActionHandler {
      int* count;
      bool HandleAction(CGenericControl*, intptr_t, int) override {
        ++*count;
        return true;
      }
    } counter;
    counter.count = &clicks;
    dialog.build = [&](TestDialog& d) {
      corner = Add<CPushButton>(d, u"corner", RECT{0, 0, 10, 10});
      corner->SetCommandId(1234);
      corner->SetActionHandler(&counter);
    };
    dialog.SetMaximized(c.maximised);
    vl::ui::Rect before, after;
    Step(0, [&] {
      dialog.SetClientSize(400, 300, false);
      const vl::ui::Rect client = dialog.GetClientRect();
      // The corner button covers the bottom-right corner.
      corner->SetRect(RECT{client.right - 30, client.bottom - 30, client.right, client.bottom});
      vl::ui::GetWindowRect(dialog.GetDialogHwnd(), before);
      const vl::ui::Point inZone{before.right - 5, before.bottom - 5};
      vl::ui::InjectMouseMove(inZone);
      vl::ui::InjectMouseButton(vl::ui::MouseButton::kLeft, true, inZone);
    });
    // Restored: a drag by (40, 30). Maximised: the press and release reach the corner button as a click.
    vl::ui::Point release;
    Step(0, [&] {
      // Restored, the cursor moves from right - 5 to right + 35 and from bottom - 5 to bottom +
      // 25, a drag of 40 by 30 that BeginSizeGrip turned into a resize. Maximised, IsZoomed blocks
      // the grip, so the press and release at one point click the button.
      release = c.maximised ? vl::ui::Point{before.right - 5, before.bottom - 5}
                            : vl::ui::Point{before.right + 35, before.bottom + 25};
      vl::ui::InjectMouseMove(release);
    });
    Step(0, [&] { vl::ui::InjectMouseButton(vl::ui::MouseButton::kLeft, false, release); });
    Step(0, [&] {
      vl::ui::GetWindowRect(dialog.GetDialogHwnd(), after);
      dialog.EndWithCancel();
    });
    dialog.DoModal(nullptr, u"Test", true);
    if (c.maximised) {
      EXPECT_EQ(after, before) << "a maximised window has no size grip";
      EXPECT_EQ(clicks, 1);
    } else {
      EXPECT_EQ(after.Width(), before.Width() + 40);
      EXPECT_EQ(after.Height(), before.Height() + 30);
      EXPECT_EQ(clicks, 0);
    }
  }
}

// With the next window creation failing, CreateDialogWindow shows one information box with the
// product title. The box holds the backend's error text inside the restart notice, and DoModal
// returns false.
TEST_F(DialogTest, ADialogWhoseWindowCannotBeMadeReportsIt) {
  TestDialog dialog;
  Backend().FailNextWindowCreations(1);
  EXPECT_FALSE(dialog.DoModal(nullptr, u"Test", false));
  ASSERT_EQ(Backend().MessageBoxes().size(), 1u);
  const vl::ui::MessageBoxRequest& box = Backend().MessageBoxes()[0];
  EXPECT_EQ(box.title, T7[Text7::kProductName]);
  EXPECT_NE(box.text.find(u"headless"), std::u16string::npos) << "the system's error text";
  EXPECT_NE(box.text.find(u"Please re-start"), std::u16string::npos);
  EXPECT_EQ(box.type & vl::ui::MB_ICONINFORMATION, vl::ui::MB_ICONINFORMATION);
}

// The monitor is 800 x 600 with an 800 x 560 work area. A 1000 x 700 request is fitted to the work
// area. After SetSizeLimits(900, 300), the 900 minimum width wins over the work area, while the
// height stays 560.
TEST_F(DialogTest, SetClientSizeFitsTheWorkAreaButNotBelowTheMinimum) {
  Backend().SetMonitors({vl::ui::MonitorInfo{static_cast<vl::ui::MonitorHandle>(1), vl::ui::Rect{0, 0, 800, 600},
                                             vl::ui::Rect{0, 0, 800, 560}, true}});
  TestDialog dialog;
  vl::ui::Rect fitted, floored;
  Step(0, [&] {
    dialog.AcceptOkOrCancel();  // remembers this monitor's work area
    dialog.SetClientSize(1000, 700, true);
    vl::ui::GetWindowRect(dialog.GetDialogHwnd(), fitted);
    dialog.SetSizeLimits(900, 300);
    dialog.SetClientSize(1000, 700, true);
    vl::ui::GetWindowRect(dialog.GetDialogHwnd(), floored);
    dialog.EndWithCancel();
  });
  dialog.DoModal(nullptr, u"Test", true);
  EXPECT_EQ(fitted, (vl::ui::Rect{0, 0, 800, 560}));
  EXPECT_EQ(floored.Width(), 900);
  EXPECT_EQ(floored.Height(), 560);
}

TEST_F(DialogTest, RootGroupAndButtonBarLayout) {
  TestDialog dialog;
  dialog.build = [&](TestDialog& d) {
    // The root group comes first, so ButtonParent puts both buttons into it.
    d.CreateRootGroup();
    d.AddOkButton();
    d.AddCancelButton();
  };
  RECT okRect{}, cancelRect{}, rootRect{};
  Step(0, [&] {
    dialog.SetClientSize(400, 200, false);
    // The root group is set to the client rect so that the default bar strip and the root's own
    // rect share the same 400 x 200 area.
    dialog.GetRootGroup()->SetRect(dialog.GetClientRect());
    dialog.LayoutButtonBar(nullptr, false);
    okRect = dialog.GetOkButton()->GetRect();
    cancelRect = dialog.GetCancelButton()->GetRect();
    rootRect = dialog.GetRootGroup()->GetRect();
    dialog.EndWithCancel();
  });
  dialog.DoModal(nullptr, u"Test", false);
  // The bar is the bottom 43 units less 20 on each side; the last button added sits at the right end.
  // Buttons fill the bar's height less their margin; they paint their 90 x 22 face centred in it.
  EXPECT_EQ(cancelRect, (RECT{290, 158, 380, 199}));
  EXPECT_EQ(okRect, (RECT{195, 158, 285, 199}));
  EXPECT_EQ(rootRect, (RECT{0, 0, 400, 200}));
}

}  // namespace

namespace {

// The preference set before DoModal is already reported by IsMaximized during the run. DoModal is
// reached through the CApplicationDialog reference.
TEST_F(DialogTest, TheRunSequenceShowsTheDialogAndTheMessageBoxThroughItsInterfaces) {
  TestDialog dialog;
  WithButtons(dialog);
  dialog.SetMaximized(true);
  CApplicationDialog& window = dialog;
  bool maximised = false;
  Step(0, [&] {
    maximised = dialog.IsMaximized();
    HeadlessBackend::Click(ok_->GetHwnd());
  });
  EXPECT_TRUE(window.DoModal(nullptr, u"Velourette 3", true));
  EXPECT_TRUE(maximised) << "the filter window's maximised preference reaches the window";

  // One message box is shown, with the message as its text and MB_OK plus the information icon as
  // its type.
  CToolkitApplicationServices services;
  services.ShowInformationMessage(u"Presets Imported", u"Velourette 3");
  ASSERT_EQ(Backend().MessageBoxes().size(), 1u);
  EXPECT_EQ(Backend().MessageBoxes()[0].text, u"Presets Imported");
  EXPECT_EQ(Backend().MessageBoxes()[0].type, vl::ui::MB_OK | vl::ui::MB_ICONINFORMATION);
}

}  // namespace

namespace {

// The nested dialog's loop runs inside a step of the main loop. TargetOf finds the main dialog
// open, so the WM_USER case delivers 77 to it. The nested dialog receives nothing.
TEST_F(DialogTest, AValuePostedToTheMainDialogReachesItWhileANestedDialogRuns) {
  TestDialog main;
  WithButtons(main);
  TestDialog nested;
  std::vector<int32_t> nestedSaw, mainSaw;
  Step(0, [&] { nested.DoModal(&main, u"Nested", false); });
  Step(0, [&] { main.PostUserMessage(77); });
  Step(0, [&] {
    nestedSaw = nested.received;
    mainSaw = main.received;
    nested.EndWithOk();
  });
  Step(0, [&] { main.EndWithCancel(); });
  main.DoModal(nullptr, u"Main", false);
  EXPECT_EQ(mainSaw, std::vector<int32_t>{77});
  EXPECT_TRUE(nestedSaw.empty());
}

// Only a dialog whose IsMainDialog is true shows an icon. The plain dialog leaves ShownIcon null,
// and the main one shows an icon of positive width.
TEST_F(DialogTest, OnlyTheMainDialogShowsTheProgramIcon) {
  struct MainDialog : TestDialog {
    bool IsMainDialog() override { return true; }
  };
  TestDialog plain;
  Step(0, [&] { plain.EndWithCancel(); });
  plain.DoModal(nullptr, u"Plain", false);
  EXPECT_EQ(Backend().ShownIcon(), nullptr);
  MainDialog main;
  Step(0, [&] { main.EndWithCancel(); });
  main.DoModal(nullptr, u"Velourette 3", false);
  ASSERT_NE(Backend().ShownIcon(), nullptr);
  EXPECT_GT(Backend().ShownIcon()->width, 0);
}

TEST_F(DialogTest, DocumentsAreFoundBesideTheModuleOrOneFolderUp) {
  namespace fs = std::filesystem;
  // The process id in the folder name keeps concurrent test runs apart.
  const fs::path root = fs::temp_directory_path() / ("vl_open_document_" + std::to_string(getpid()));
  fs::create_directories(root / "bin");
  std::ofstream(root / "bin" / "beside.pdf") << "%PDF";
  std::ofstream(root / "above.pdf") << "%PDF";
  const std::u16string previousModule = GetModuleFilePath();
  SetModuleFilePath(vl::text::Utf8ToUtf16((root / "bin" / "Velourette3").string()));
  // The opener is the POSIX true command, which exits with success, so opening succeeds whenever
  // the file is found. The missing file yields false.
  vl::ui::SetOpenerProgramForTesting("true");
  TestDialog dialog;
  EXPECT_TRUE(dialog.OpenDocument(u"beside.pdf"));
  EXPECT_TRUE(dialog.OpenDocument(u"above.pdf"));
  EXPECT_FALSE(dialog.OpenDocument(u"missing.pdf"));
  // The opener and the module path are restored before cleanup so that later tests see the
  // previous values.
  vl::ui::SetOpenerProgramForTesting("");
  SetModuleFilePath(previousModule);
  fs::remove_all(root);
}

// A point on a monitor's bottom-right corner still counts, so the window's top-left moves to 1920,
// 1080. The point 3000, 10 lies on no monitor, and the window stays where it was.
TEST_F(DialogTest, MoveIfOnScreenMovesOnlyToAPointOnSomeMonitor) {
  TestDialog dialog;
  vl::ui::Rect onScreen, offScreen;
  Step(0, [&] {
    dialog.MoveIfOnScreen(1920, 1080);  // the bottom-right corner counts
    vl::ui::GetWindowRect(dialog.GetDialogHwnd(), onScreen);
    dialog.MoveIfOnScreen(3000, 10);
    vl::ui::GetWindowRect(dialog.GetDialogHwnd(), offScreen);
    dialog.EndWithCancel();
  });
  dialog.DoModal(nullptr, u"Test", false);
  EXPECT_EQ(onScreen.left, 1920);
  EXPECT_EQ(onScreen.top, 1080);
  EXPECT_EQ(offScreen, onScreen);
}

}  // namespace

namespace {

class ColourManagedButton : public CPushButton {
 public:
  ColourManagedButton(CGenericContainer* parent, const char16_t* text) : CPushButton(parent, text) {}
  bool IsColorManaged() override { return true; }
  // Appends the monitor the control holds at each profile change, so the list shows how often and
  // to which monitor it changed.
  void OnColorProfileChanged() override { monitors.push_back(GetColorMonitor()); }
  std::vector<vl::gfx::MonitorId> monitors;
};

// The second monitor starts at x 1000, so the move to 1200 puts the window on it. Nothing is
// recorded during the first 1000 ms or in the 499 ms after the move; 2 ms later, monitor 2 has
// been recorded once.
TEST_F(DialogTest, AfterAMoveColourManagedControlsLearnTheirNewMonitor) {
  Backend().SetMonitors(
      {vl::ui::MonitorInfo{static_cast<vl::ui::MonitorHandle>(1), {0, 0, 1000, 800}, {0, 0, 1000, 780}, true},
       vl::ui::MonitorInfo{static_cast<vl::ui::MonitorHandle>(2), {1000, 0, 2000, 800}, {1000, 0, 2000, 780}, false}});
  TestDialog dialog;
  ColourManagedButton* view = nullptr;
  dialog.build = [&](TestDialog& d) { view = Add<ColourManagedButton>(d, u"", RECT{10, 10, 110, 90}); };
  std::vector<vl::gfx::MonitorId> beforeMove;
  Step(1000, [&] {
    beforeMove = view->monitors;
    vl::ui::SetWindowPos(dialog.GetDialogHwnd(), vl::ui::HWND_TOP, 1200, 100, 0, 0,
                         vl::ui::SWP_NOSIZE | vl::ui::SWP_NOZORDER);
  });
  Step(499, [&] { EXPECT_TRUE(view->monitors.empty()) << "the timer waits 500 ms after the move"; });
  Step(2, [&] { dialog.EndWithCancel(); });
  dialog.DoModal(nullptr, u"Test", false);
  // A paint loads the profile under the control but leaves the remembered monitor to the move timer.
  EXPECT_TRUE(beforeMove.empty());
  EXPECT_EQ(view->monitors, std::vector<vl::gfx::MonitorId>{2});
}

}  // namespace
