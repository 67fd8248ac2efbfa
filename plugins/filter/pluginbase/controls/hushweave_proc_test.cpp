// The shared dialog procedure's answers to owner-drawn and tree-tip requests of child windows.
#include "controls/hushweave_proc.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/dialog_test_support.h"
#include "controls/push_button.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/window.h"
#include "platform/ui/window_messages.h"

namespace {

// The build callback adds the controls before the window is shown.
class ProcDialog : public controls_testing::BuiltDialog<ProcDialog> {};
class HushweaveProcTest : public controls_testing::ScriptedDialogTest {};

TEST_F(HushweaveProcTest, OwnerDrawnItemsAreMeasuredByFontAndCountAsDrawnByVisibleControls) {
  ProcDialog dialog;
  CPushButton* small = nullptr;
  CPushButton* plain = nullptr;
  CPushButton* hidden = nullptr;
  dialog.build = [&](ProcDialog& d) {
    small = controls_testing::Add<CPushButton>(d, u"Small", RECT{10, 10, 90, 30});
    // Font kind 7 is one of the two kinds measured at 12 pixels; other kinds get 16.
    small->SetFontKind(7);
    plain = controls_testing::Add<CPushButton>(d, u"Plain", RECT{10, 40, 90, 60});
    hidden = controls_testing::Add<CPushButton>(d, u"Hidden", RECT{10, 70, 90, 90});
  };
  ASSERT_TRUE(dialog.Show(nullptr, u"", false));
  // Hidden after Show, so its window exists while the control is not visible.
  hidden->SetVisible(false);
  const HWND window = dialog.GetDialogHwnd();
  struct Measure {
    const char* name;
    int controlId;
    uint32_t height;
  };
  const Measure measures[] = {{"font kind 7", small->GetControlId(), 12},
                              {"the default font", plain->GetControlId(), 16},
                              {"no such control: untouched", 99999, 77}};
  for (const Measure& m : measures) {
    SCOPED_TRACE(m.name);
    vl::ui::MeasureItemInfo item;
    item.controlId = static_cast<uint32_t>(m.controlId);
    item.itemHeight = 77;
    // The procedure answers zero to every measure request, matched or not.
    EXPECT_EQ(vl::ui::SendMessage(window, vl::ui::WM_MEASUREITEM, 0, reinterpret_cast<intptr_t>(&item)), 0);
    EXPECT_EQ(item.itemHeight, m.height);
  }
  struct Draw {
    const char* name;
    HWND item;
    intptr_t answer;
  };
  const Draw draws[] = {{"a visible control", plain->GetHwnd(), 1},
                        {"a hidden control", hidden->GetHwnd(), 0},
                        {"no control's window", HWND::None, 0}};
  for (const Draw& d : draws) {
    SCOPED_TRACE(d.name);
    vl::ui::DrawItemInfo item;
    item.item = d.item;
    EXPECT_EQ(vl::ui::SendMessage(window, vl::ui::WM_DRAWITEM, 0, reinterpret_cast<intptr_t>(&item)), d.answer);
  }
  vl::ui::DestroyWindow(window);
}

TEST_F(HushweaveProcTest, ATreeTipIsCutToTheRequestsBuffer) {
  ProcDialog dialog;
  CPushButton* button = nullptr;
  dialog.build = [&](ProcDialog& d) {
    button = controls_testing::Add<CPushButton>(d, u"Glamour", RECT{10, 10, 90, 30});
  };
  ASSERT_TRUE(dialog.Show(nullptr, u"", false));
  struct Case {
    int textMax;
    std::u16string expected;
  };
  // Seven characters need eight slots with the terminator. 80 and 8 give the whole tip, 4 gives
  // three characters, and 1 gives only the terminator.
  for (const Case& c : {Case{80, u"Glamour"}, Case{8, u"Glamour"}, Case{4, u"Gla"}, Case{1, u""}}) {
    SCOPED_TRACE(c.textMax);
    // The buffer is longer than any textMax and filled with '#', so the slot at textMax shows
    // whether anything was written past the allowed range.
    std::u16string buffer(90, u'#');
    vl::ui::InfoTipRequest request;
    request.header.from = button->GetHwnd();
    request.header.code = vl::ui::TVN_GETINFOTIPW;
    request.text = buffer.data();
    request.textMax = c.textMax;
    // The expected tip equals the button's text, and the answer is zero even when text was
    // written.
    EXPECT_EQ(vl::ui::SendMessage(dialog.GetDialogHwnd(), vl::ui::WM_NOTIFY, 0, reinterpret_cast<intptr_t>(&request)),
              0);
    EXPECT_EQ(std::u16string(buffer.c_str()), c.expected);
    EXPECT_EQ(buffer[static_cast<size_t>(c.textMax)], u'#') << "nothing written past the buffer";
  }
  vl::ui::DestroyWindow(dialog.GetDialogHwnd());
}

}  // namespace
