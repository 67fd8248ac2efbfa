/*
 * Checks how the progress bar packs its range into one message parameter and how stored values
 * reach the window. A range and a position set before the dialog is shown are only stored, are
 * sent when the window is made, and later calls reach the window at once. The window clamps its
 * position into a new range, while the control keeps the value it was given.
 */
#include "controls/generic_progress.h"

#include <gtest/gtest.h>

#include "controls/dialog_test_support.h"
#include "platform/ui/progress_control.h"

namespace {

class ProgressDialog : public controls_testing::BuiltDialog<ProgressDialog> {};

class GenericProgressTest : public controls_testing::ScriptedDialogTest {};

TEST_F(GenericProgressTest, RangeParameterPacksTwo16BitValues) {
  struct Case {
    int minimum;
    int maximum;
    intptr_t expected;
  };
  // 65535 fills the whole high half, giving 0xFFFF0000.
  for (const Case& c : {Case{0, 100, 0x00640000}, Case{5, 10, 0x000A0005}, Case{0, 65535, 0xFFFF0000}}) {
    EXPECT_EQ(CGenericProgress::RangeParameter(c.minimum, c.maximum), c.expected);
  }
}

TEST_F(GenericProgressTest, ValuesSetBeforeTheWindowReachItAtCreationAndAfterAtOnce) {
  ProgressDialog dialog;
  CGenericProgress* bar = nullptr;
  dialog.build = [&](ProgressDialog& d) {
    bar = static_cast<CGenericProgress*>(d.AddChild(new CGenericProgress(&d, u"")));
    bar->SetRect(RECT{10, 10, 210, 26});
    bar->SetRange(0, 100);
    bar->SetPos(40);
    EXPECT_FALSE(bar->HasNativeWindow()) << "without a window the values are only stored";
  };
  ASSERT_TRUE(dialog.Show(nullptr, u"", false));
  ASSERT_TRUE(bar->HasNativeWindow());
  const HWND window = bar->GetHwnd();
  EXPECT_EQ(vl::ui::GetClassName(window), u"msctls_progress32");
  // With a zero parameter the range query answers the maximum; with 1, as used further on, it
  // answers the minimum.
  EXPECT_EQ(vl::ui::SendMessage(window, vl::ui::PBM_GETRANGE, 0, 0), 100);
  EXPECT_EQ(vl::ui::SendMessage(window, vl::ui::PBM_GETPOS, 0, 0), 40);
  bar->SetPos(75);
  EXPECT_EQ(vl::ui::SendMessage(window, vl::ui::PBM_GETPOS, 0, 0), 75);
  bar->SetRange(10, 50);
  EXPECT_EQ(vl::ui::SendMessage(window, vl::ui::PBM_GETRANGE, 1, 0), 10);
  // 75 lies above the new maximum of 50, so the window shows 50, while GetPos still answers 75
  // because SetRange does not resend the position.
  EXPECT_EQ(vl::ui::SendMessage(window, vl::ui::PBM_GETPOS, 0, 0), 50) << "the window keeps its position in range";
  EXPECT_EQ(bar->GetPos(), 75);
}

}  // namespace
