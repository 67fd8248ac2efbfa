// A modeless pop-up over a modal dialog: the keys typed into the pop-up stay in it.
#include <gtest/gtest.h>

#include "controls/dialog_test_support.h"
#include "controls/push_button.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_focus.h"

namespace {

using vl::ui::HeadlessBackend;

// A button that reports itself as a tab stop, so Tab and Shift+Tab can move the focus onto it.
class StopButton : public CPushButton {
 public:
  StopButton(CGenericContainer* parent, const char16_t* text) : CPushButton(parent, text) {}
  bool IsTabStop() override { return true; }
};

class PlainDialog : public controls_testing::BuiltDialog<PlainDialog> {};

class ModelessPopupTest : public controls_testing::ScriptedDialogTest {};

TEST_F(ModelessPopupTest, TabMovesTheFocusInsideThePopupThatHasIt) {
  struct Case {
    const char* name;
    bool shift;
  };
  // Each direction gets its own modal dialog and pop-up, and SCOPED_TRACE labels any failure with
  // the direction being checked.
  for (const Case& c : {Case{"Tab", false}, Case{"Shift+Tab", true}}) {
    SCOPED_TRACE(c.name);
    PlainDialog modal;
    StopButton* first = nullptr;
    modal.build = [&](PlainDialog& d) {
      first = controls_testing::Add<StopButton>(d, u"A", RECT{10, 10, 90, 32});
      controls_testing::Add<StopButton>(d, u"B", RECT{10, 40, 90, 62});
    };
    PlainDialog popup;
    StopButton* c1 = nullptr;
    StopButton* c2 = nullptr;
    StopButton* c3 = nullptr;
    popup.build = [&](PlainDialog& d) {
      c1 = controls_testing::Add<StopButton>(d, u"C1", RECT{10, 10, 90, 32});
      c2 = controls_testing::Add<StopButton>(d, u"C2", RECT{10, 40, 90, 62});
      c3 = controls_testing::Add<StopButton>(d, u"C3", RECT{10, 70, 90, 92});
    };
    HWND focusAfter = HWND::None;
    // The steps run in order from inside the modal loop that DoModal starts below, so the pop-up
    // is shown while the modal dialog is running.
    Step(10, [&] {
      ASSERT_TRUE(popup.Show(&modal, u"", false));
      vl::ui::ShowWindow(popup.GetDialogHwnd(), vl::ui::SW_SHOW);
      // The focus starts on the middle button. Tab should then reach C3 and Shift+Tab should reach
      // C1, and the checks below also confirm that it never lands on the modal dialog's first
      // button.
      c2->SetFocus();
      ASSERT_EQ(vl::ui::GetFocus(), c2->GetHwnd());
      // Shift is held only around the Tab press and is released afterwards, so it does not carry
      // over into the next case.
      if (c.shift) vl::ui::InjectKey(vl::ui::VK_SHIFT, true);
      HeadlessBackend::KeyPress(vl::ui::VK_TAB);
      if (c.shift) vl::ui::InjectKey(vl::ui::VK_SHIFT, false);
    });
    Step(10, [&] {
      // The focus is read one step later, after the key has been handled. The pop-up is destroyed
      // before the modal dialog is ended so that DoModal can return.
      focusAfter = vl::ui::GetFocus();
      vl::ui::DestroyWindow(popup.GetDialogHwnd());
      modal.EndWithCancel();
    });
    modal.DoModal(nullptr, u"Modal", false);
    // ScriptDone confirms that both steps ran before the modal loop ended.
    EXPECT_TRUE(Backend().ScriptDone());
    EXPECT_EQ(focusAfter, c.shift ? c1->GetHwnd() : c3->GetHwnd());
    EXPECT_NE(focusAfter, first->GetHwnd());
  }
}

}  // namespace
