/*
 * Drives a CComboDropDown through scripted modal dialogs on the headless backend. Each step runs
 * at a later virtual time and sends clicks, pointer moves and keys, or calls methods directly. The
 * cases cover the pop-up's size and placement against a set work area, and opening and closing by
 * click and key. They also check that a click is skipped after a closing deactivation, the owner's
 * record of the open pop-up, an empty list, and the label, text and button split of a row.
 */
#include "controls/generic_drop_down.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/combo_drop_down.h"
#include "controls/dialog_test_support.h"
#include "controls/filter_label.h"
#include "controls/push_button.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/monitor.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window.h"

namespace {

using vl::ui::HeadlessBackend;
using vl::ui::Point;

class DropDownDialog : public controls_testing::BuiltDialog<DropDownDialog> {};

class DropDownTest : public controls_testing::ScriptedDialogTest {
 protected:
  // A combo 200 px wide (no label) at (20, 20) with `count` items named A, B, C, ...; each step runs 600 ms of
  // virtual time after the one before in the dialog's modal loop.
  void Run(int count, std::vector<std::function<void(CComboDropDown&)>> steps,
           std::function<void(CComboDropDown&)> configure = nullptr) {
    DropDownDialog dialog;
    CComboDropDown* combo = nullptr;
    // The dialog builds the combo itself; combo is only known after build runs inside DoModal.
    dialog.build = [&](DropDownDialog& d) {
      combo = static_cast<CComboDropDown*>(d.AddChild(new CComboDropDown(&d, u"")));
      combo->SetRect(RECT{20, 20, 220, 42});
      for (int i = 0; i < count; ++i) {
        combo->GetTree()->Root().AddChild(std::u16string(1, static_cast<char16_t>(u'A' + i % 26)), i);
      }
      if (configure) configure(*combo);
    };
    // Each step copies its function, since the loop variable does not outlive the loop. The combo
    // pointer is read by reference once build has set it.
    for (auto& step : steps) Step(600, [&combo, step] { step(*combo); });
    // A last step ends the dialog, so DoModal returns.
    Step(600, [&dialog] { dialog.EndWithCancel(); });
    dialog.DoModal(nullptr, u"Drop-downs", false);
    // The script is done only when every step has run.
    EXPECT_TRUE(Backend().ScriptDone());
  }

  void SetWorkArea(const RECT& work) {
    // A single monitor far larger than the work area, so only the work area limits the pop-up.
    Backend().SetMonitors({vl::ui::MonitorInfo{static_cast<vl::ui::MonitorHandle>(1), RECT{-4000, -4000, 4000, 4000},
                                               work, true}});
  }
};

RECT PopupRect(CGenericDropDown& dropDown) {
  RECT rect{};
  vl::ui::GetWindowRect(dropDown.Popup().GetDialogHwnd(), rect);
  return rect;
}

TEST_F(DropDownTest, ThePopupFitsItsRowsIntoTheRoomAboveOrBelow) {
  struct Case {
    const char* name;
    int items;
    int maxHeight;
    // The work area relative to the drop-down's screen rectangle A: left, top, right, bottom offsets from A's
    // left, top, right, bottom.
    RECT work;
    // Expected pop-up relative to A: left - A.left, top - A.top, width, height.
    RECT expected;
  };
  // The numbers imply 20 px rows and a 2 px margin at this scale: 20 rows give 402, 3 rows 62 and
  // none 2. The width stays the drop-down's 200.
  const Case cases[] = {
      {"room below: under the drop-down, its width, rows plus the list's margins", 20, 2000, {-500, -100, 500, 800},
       {0, 22, 200, 402}},
      {"at the bottom edge with more room above: opens upwards", 20, 2000, {-500, -600, 500, 50},
       {0, -402, 200, 402}},
      {"near the right edge: the right edge on the work area's", 3, 2000, {-1000, -100, -30, 800},
       {-30, 22, 200, 62}},
      {"a list taller than the room fills it", 100, 2000, {-500, -100, 500, 300}, {0, 22, 200, 300}},
      {"the largest height limits it", 20, 100, {-500, -100, 500, 800}, {0, 22, 200, 100}},
      {"an empty list is its margins only", 0, 2000, {-500, -100, 500, 800}, {0, 22, 200, 2}},
      {"no room at all: 0 high, never negative", 20, 2000, {-500, 5, 500, -5}, {0, 22, 200, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECT popup{};
    RECT a{};
    int contentWidth = 0;
    Run(c.items,
        {[&](CComboDropDown& combo) {
           a = combo.GetScreenRect();
           SetWorkArea(RECT{a.left + c.work.left, a.top + c.work.top, a.right + c.work.right,
                            a.bottom + c.work.bottom});
           combo.SetPopupMaxHeight(c.maxHeight);
           combo.ShowDropDown(true);
           popup = PopupRect(combo);
           contentWidth = combo.GetTree()->GetContentWidth();
           combo.ShowDropDown(false);
         }});
    EXPECT_EQ(a.Width(), 220 - 20 - 0) << "no label";
    EXPECT_EQ(popup.left - a.left, c.expected.left);
    EXPECT_EQ(popup.top - a.top, c.expected.top);
    EXPECT_EQ(popup.Width(), c.expected.right);
    EXPECT_EQ(popup.Height(), c.expected.bottom);
    if (c.items == 100) {
      // 198 is 200 less the margins, and 17 is the bar taken off by the second, narrower layout.
      EXPECT_EQ(contentWidth, 198 - 17) << "laid out narrower by the bar, so no horizontal bar is needed";
    }
  }
  // Leaves the backend with a plain work area once the cases are done.
  SetWorkArea(RECT{0, 0, 1920, 1040});
}

TEST_F(DropDownTest, AClickChoosesAndClosesKeysChooseAndLeaveItOpen) {
  Run(3, {
             [](CComboDropDown& combo) {
               EXPECT_EQ(combo.GetSelectionButton()->GetText(), u"  Custom");
               HeadlessBackend::Click(combo.GetDropButton()->GetHwnd());
             },
             [](CComboDropDown& combo) {
               EXPECT_TRUE(combo.IsOpen());
               EXPECT_TRUE(vl::ui::IsWindowVisible(combo.Popup().GetDialogHwnd()));
               // At y = 30, the point falls in the second row, B.
               HeadlessBackend::Click(combo.GetTree()->GetHwnd(), Point{40, 30});
             },
             [](CComboDropDown& combo) {
               EXPECT_FALSE(combo.IsOpen());
               EXPECT_FALSE(vl::ui::IsWindowVisible(combo.Popup().GetDialogHwnd()));
               EXPECT_EQ(combo.GetSelectionButton()->GetText(), u"  B");
               combo.GetSelectionButton()->SetFocus();
               // The list is closed while the selection button has the focus, so the key goes to
               // the drop-down.
               HeadlessBackend::KeyPress(vl::ui::VK_DOWN);
             },
             [](CComboDropDown& combo) {
               EXPECT_FALSE(combo.IsOpen()) << "keys choose while the list is closed";
               EXPECT_EQ(combo.GetSelectionButton()->GetText(), u"  C");
               HeadlessBackend::Click(combo.GetSelectionButton()->GetHwnd());
             },
             [](CComboDropDown& combo) {
               EXPECT_TRUE(combo.IsOpen()) << "a click on the text opens the list too";
               HeadlessBackend::KeyPress(vl::ui::VK_UP);
             },
             [](CComboDropDown& combo) {
               EXPECT_TRUE(combo.IsOpen()) << "keys in the list leave it open";
               EXPECT_EQ(combo.GetSelectionButton()->GetText(), u"  B");
               HeadlessBackend::KeyPress(vl::ui::VK_ESCAPE);
             },
             [](CComboDropDown& combo) { EXPECT_FALSE(combo.IsOpen()); },
         },
      [](CComboDropDown& combo) {
        // Before any choice, the selection button shows the default text.
        combo.GetSelectionButton()->SetDefaultText(u"Custom");
        combo.GetSelectionButton()->UpdateText();
      });
}

TEST_F(DropDownTest, ClickingTheDropButtonOfAnOpenListClosesItForGood) {
  Run(3, {
             [](CComboDropDown& combo) { HeadlessBackend::Click(combo.GetDropButton()->GetHwnd()); },
             [](CComboDropDown& combo) {
               ASSERT_TRUE(combo.IsOpen());
               // Puts the pointer over the drop button so that it is hot when the list loses
               // activation.
               HeadlessBackend::MoveTo(combo.GetDropButton()->GetHwnd());
             },
             [](CComboDropDown& combo) { HeadlessBackend::Click(combo.GetDropButton()->GetHwnd()); },
             [](CComboDropDown& combo) {
               EXPECT_FALSE(combo.IsOpen());
               EXPECT_FALSE(combo.GetSuppressReopen()) << "spent on the click that closed it";
               HeadlessBackend::Click(combo.GetDropButton()->GetHwnd());
             },
             [](CComboDropDown& combo) { EXPECT_TRUE(combo.IsOpen()) << "the next click opens it again"; },
         });
}

TEST_F(DropDownTest, AListClosedByAKeyOpensAgainAtTheNextClick) {
  // The key closes the list before it hides, so the deactivation sees it closed and marks no skip.
  for (const uint32_t key : {vl::ui::VK_ESCAPE, vl::ui::VK_RETURN}) {
    SCOPED_TRACE(key);
    Run(3, {
               [](CComboDropDown& combo) { HeadlessBackend::Click(combo.GetDropButton()->GetHwnd()); },
               [](CComboDropDown& combo) {
                 ASSERT_TRUE(combo.IsOpen());
                 // The pointer stays over the drop-down, as after the click that opened the list.
                 HeadlessBackend::MoveTo(combo.GetDropButton()->GetHwnd());
               },
               [key](CComboDropDown&) { HeadlessBackend::KeyPress(key); },
               [](CComboDropDown& combo) {
                 EXPECT_FALSE(combo.IsOpen());
                 EXPECT_FALSE(combo.GetSuppressReopen());
                 HeadlessBackend::Click(combo.GetDropButton()->GetHwnd());
               },
               [](CComboDropDown& combo) { EXPECT_TRUE(combo.IsOpen()) << "one click opens it"; },
           });
  }
}

TEST_F(DropDownTest, TheDialogMayCloseWhileTheListIsOpen) {
  // Run's last step ends the dialog with the list still open. This checks the owner's record of
  // the open pop-up, then takes it through the drop-down's teardown.
  Run(3, {
             [](CComboDropDown& combo) { HeadlessBackend::Click(combo.GetDropButton()->GetHwnd()); },
             [](CComboDropDown& combo) {
               EXPECT_TRUE(combo.IsOpen());
               EXPECT_EQ(combo.GetOwnerDialog()->GetOpenPopup(), &combo.Popup());
               EXPECT_TRUE(combo.GetOwnerDialog()->GetPopupOpened());
             },
         });
}

TEST_F(DropDownTest, TheWheelAndKeysOnAnEmptyListClearTheSelection) {
  Run(0, {[](CComboDropDown& combo) {
    // On an empty list, the moves find no item and leave nothing selected.
    combo.OnMouseWheel(POINT{0, 0}, -120);
    EXPECT_EQ(combo.GetTree()->GetSelectedItem(), nullptr);
    EXPECT_TRUE(combo.OnKeyDown(vl::ui::VK_END));
    EXPECT_EQ(combo.GetSelectionButton()->GetText(), u"  ");
    // Enter on a closed list is not handled here.
    EXPECT_FALSE(combo.OnKeyDown(vl::ui::VK_RETURN)) << "Enter on a closed list is not the drop-down's";
  }});
}

TEST(DropDownLayoutTest, TheRowSplitsIntoLabelMiddlePartAndSquareButtonWhateverTheOrderOfCalls) {
  struct Case {
    const char* name;
    bool widthFirst;
  };
  // SetLabelWidth lays out the whole row again from the last row given, so either order must give
  // the same rectangles.
  for (const Case& c : {Case{"label width before the layout", true}, Case{"label width after it", false}}) {
    SCOPED_TRACE(c.name);
    // A bare container with no dialog or windows: only the layout arithmetic runs.
    CGenericContainer row;
    auto* combo = static_cast<CComboDropDown*>(row.AddChild(new CComboDropDown(&row, u"Preset")));
    if (c.widthFirst) combo->SetLabelWidth(50);
    combo->SetRect(RECT{10, 5, 310, 27});
    if (!c.widthFirst) combo->SetLabelWidth(50);
    EXPECT_EQ(combo->GetLabel()->GetRect(), (RECT{10, 5, 60, 27}));
    EXPECT_EQ(combo->GetRect(), (RECT{60, 5, 310, 27}));
    EXPECT_EQ(combo->GetDropButton()->GetRect(), (RECT{288, 5, 310, 27}));
    EXPECT_EQ(combo->GetSelectionButton()->GetRect(), (RECT{60, 5, 288, 27}));
    // The test expects the rectangle to stay at the drop-down's placement.
    combo->GetSelectionButton()->SetRect(RECT{0, 0, 5, 5});
    EXPECT_EQ(combo->GetSelectionButton()->GetRect(), (RECT{60, 5, 288, 27})) << "only the drop-down places it";
  }
}

}  // namespace
