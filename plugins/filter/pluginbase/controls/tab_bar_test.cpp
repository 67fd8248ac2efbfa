/*
 * Tests the tab bar in three ways: layout, by placing tabs through a drawing context on a small
 * off-screen surface; pages and selection, on a bar in a plain container; and clicks and tooltips,
 * through scripted steps on a modal dialog in the headless backend. The scripted tests queue their
 * actions with Step before DoModal, and the last step ends the dialog. The golden test paints
 * three bars for each theme and DPI and compares the captured dialog with stored images.
 */
#include "controls/tab_bar.h"

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/preference_table.h"
#include "app/values/four_char_code.h"
#include "controls/dialog_test_support.h"
#include "controls/filter_param_group.h"
#include "controls/testing/golden_themes.h"
#include "controls/win_control_dc.h"
#include "platform/gfx/device_context.h"
#include "platform/gfx/display.h"
#include "platform/gfx/golden_image.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/window_paint.h"

namespace {

using vl::ui::HeadlessBackend;

// Text widths as the bar measures them, in the bar's font kind.
int MeasuredWidth(CGenericControl* owner, const std::u16string& text, int* height = nullptr) {
  // A 4 x 4 surface is enough, because only the measuring is used and nothing is drawn on it.
  vl::gfx::Surface surface(4, 4);
  vl::gfx::DeviceContext context(&surface);
  WinControlDC draw(owner);
  draw.SetTarget(&context);
  int width = 0, measuredHeight = 0;
  draw.MeasureText(text, 0, width, measuredHeight, false);
  if (height) *height = measuredHeight;
  return width;
}

// Runs the same placing a paint does, without any window, so the tab rectangles and close-button
// flags can be read straight after.
void Place(CTabBar& bar) {
  vl::gfx::Surface surface(4, 4);
  vl::gfx::DeviceContext context(&surface);
  WinControlDC draw(&bar);
  draw.SetTarget(&context);
  bar.PlaceTabs(draw);
}

TEST(TabBarTest, ATabIsItsTextWidthPlusHalfTheTabHeight) {
  CGenericContainer parent;
  CTabBar* bar = parent.AddTabBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetLayoutHeight(), 35);
  bar->SetRect(RECT{0, 0, 400, 35});
  bar->AddTab(u"Interface", nullptr, u"", false);
  Place(*bar);
  const int text = MeasuredWidth(bar, u"Interface");
  const RECT tab = bar->GetTab(0)->GetRect();
  EXPECT_EQ(tab.Width(), text + 2 + 16);  // 58 for a 40-pixel text
  // The rectangle is two pixels shorter than the tab height of 32, and with top 5 it ends on the
  // bar's bottom edge here: 5 + 30 = 35.
  EXPECT_EQ(tab.Height(), 30);
  EXPECT_EQ(tab.top, 5);
  // The first tab starts at the bar's first-tab offset, 6 by default.
  EXPECT_EQ(tab.left, 6);
  // Tab height 0: the text's height plus 6.
  bar->SetTabHeight(0);
  int textHeight = 0;
  MeasuredWidth(bar, u"Interface", &textHeight);
  Place(*bar);
  // As 32 gave 30, the rectangle is again two pixels under the height the bar uses.
  EXPECT_EQ(bar->GetTab(0)->GetRect().Height(), textHeight + 4);
}

TEST(TabBarTest, CloseButtonsShowWhenTheyAllFitElseOnlyOnTheSelectedTab) {
  const std::u16string texts[] = {u"General", u"Colour", u"Faces"};
  struct Case {
    const char* name;
    int tabs;
    bool closable;
    int widthAdjust;  // added to the width every close button needs
    std::vector<bool> shown;
  };
  // With one tab no button shows, even with 1000 pixels to spare. One pixel short of the exact fit
  // leaves the button only on the selected tab 1.
  const Case cases[] = {
      {"one closable tab shows none", 1, true, 1000, {false}},
      {"they fit exactly", 3, true, 0, {true, true, true}},
      {"one pixel short: only the selected one", 3, true, -1, {false, true, false}},
      {"not closable", 3, false, 1000, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGenericContainer parent;
    CTabBar* bar = parent.AddTabBar();
    bar->SetClosable(c.closable);
    // The width every button needs: the first offset plus, per tab, its text, half the tab height
    // and 17.
    int need = bar->GetFirstTabOffset();
    for (int i = 0; i < c.tabs; ++i) {
      bar->AddTab(texts[i].c_str(), nullptr, u"", false);
      // For three tabs, 3 x 17 = 45 covers three 15-pixel buttons and the two 3-pixel gaps. So
      // with widthAdjust 0 the last tab's right edge meets the bar's right edge exactly.
      need += MeasuredWidth(bar, texts[i]) + 32 / 2 + 17;
    }
    // 1 % c.tabs keeps the selection inside the tabs: tab 1 of three, tab 0 of one.
    bar->SetSelectedIndex(1 % c.tabs);
    bar->SetRect(RECT{0, 0, need + c.widthAdjust, 35});
    Place(*bar);
    int x = 6;
    for (int i = 0; i < c.tabs; ++i) {
      CTabStrip* tab = bar->GetTab(i);
      EXPECT_EQ(tab->IsCloseShown(), c.shown[static_cast<size_t>(i)]) << i;
      // A closable tab without its button is text + 16, two pixels narrower than a tab of an
      // unclosable bar (text + 2 + 16). A shown button adds 15.
      const int expectedWidth =
          MeasuredWidth(bar, texts[i]) + (c.closable ? 0 : 2) + 16 + (c.shown[static_cast<size_t>(i)] ? 15 : 0);
      EXPECT_EQ(tab->GetRect().Width(), expectedWidth) << i;
      EXPECT_EQ(tab->GetRect().left, x) << i;
      // Tabs follow one another with a 3-pixel gap after the first offset of 6.
      x += expectedWidth + 3;
    }
  }
}

TEST(TabBarTest, SelectingATabShowsOnlyItsPage) {
  CGenericContainer parent;
  CTabBar* bar = parent.AddTabBar();
  CGenericControl* after = parent.AddChild(new CGenericControl(&parent, u"after"));
  // No content group exists yet at this point.
  bar->SetContentHeight(120);
  int data[4] = {10, 11, 12, 13};
  for (int i = 0; i < 4; ++i) ASSERT_NE(bar->AddTab(u"Tab", &data[i], u"tip", true), nullptr);
  CFilterParamGroup* content = bar->GetContentGroup();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(bar->GetNextSibling(), content) << "the content group follows the bar";
  // The group is inserted before the control that already followed the bar, not appended at the
  // end of the parent.
  EXPECT_EQ(content->GetNextSibling(), after);
  // The height set before the group existed still applies to it. The later call below resizes the
  // group it already has.
  EXPECT_EQ(content->GetHeight(), 120);
  EXPECT_EQ(content->GetChildCount(), 4);
  bar->SetContentHeight(90);
  EXPECT_EQ(content->GetHeight(), 90);

  EXPECT_TRUE(bar->SelectTab(2));
  EXPECT_TRUE(bar->GetSelectionChanged());
  EXPECT_EQ(bar->GetSelectedIndex(), 2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bar->GetTab(i)->GetPage()->IsVisible(), i == 2) << i;
  // A negative index and an index equal to the tab count are both refused and leave the selection
  // and the visible page as they were.
  for (int bad : {-1, 4}) {
    EXPECT_FALSE(bar->SelectTab(bad));
    EXPECT_EQ(bar->GetSelectedIndex(), 2);
    EXPECT_TRUE(bar->GetTab(2)->GetPage()->IsVisible());
  }
  // With wantData, the pointer given to AddTab comes back unchanged. Without it, the same call
  // gives the tab's text, so the result needs a cast.
  EXPECT_EQ(bar->GetTabText(1, true), &data[1]);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(bar->GetTabText(1, false))), u"Tab");
  EXPECT_EQ(bar->GetTabText(9, false), nullptr);

  // Hiding the bar hides every page; showing it shows the selected page only.
  bar->SetVisible(false);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(bar->GetTab(i)->GetPage()->IsVisible());
  bar->SetVisible(true);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bar->GetTab(i)->GetPage()->IsVisible(), i == 2);
  EXPECT_TRUE(bar->GetTab(0)->IsVisible()) << "the tab itself does not change";
}

TEST(TabBarTest, ARefusedTabIsDeletedWithItsPage) {
  CGenericContainer parent;
  CTabBar* bar = parent.AddTabBar();
  int added = 0;
  while (bar->AddTab(u"T", nullptr, u"", true)) ++added;
  EXPECT_EQ(added, bar->GetMaxChildren() + 1);
  // The content group holds one page per accepted tab, so the page made for the refused tab did
  // not stay behind.
  EXPECT_EQ(bar->GetContentGroup()->GetChildCount(), added);
}

// A bar that closes tabs by recording the request.
class ClosingBar : public CTabBar {
 public:
  using CTabBar::CTabBar;
  // Records each index in order, so the test can check that exactly one close, for tab 0, arrived.
  void OnCloseTab(int index) override { closed.push_back(index); }
  std::vector<int> closed;
};

// The tests fill its build callback with the controls each dialog gets.
class TabDialog : public controls_testing::BuiltDialog<TabDialog> {};

class TabBarDialogTest : public controls_testing::ScriptedDialogTest {};

TEST_F(TabBarDialogTest, ClicksSelectTabsAndCloseButtonsAskToClose) {
  // Runs with both a plain bar and a bar that overrides OnCloseTab. The close click must leave the
  // tabs and the selection alone either way.
  for (bool derived : {false, true}) {
    SCOPED_TRACE(derived ? "closing bar" : "plain bar");
    TabDialog dialog;
    CTabBar* bar = nullptr;
    dialog.build = [&](TabDialog& d) {
      // AddTabBar makes a plain CTabBar, so the derived bar is added as an ordinary child instead.
      bar = derived ? static_cast<CTabBar*>(d.AddChild(new ClosingBar(&d))) : d.AddTabBar();
      bar->SetClosable(true);
      bar->AddTab(u"First", nullptr, u"first tip", true);
      bar->AddTab(u"Second", nullptr, u"second tip", true);
      bar->SetRect(RECT{0, 0, 400, 35});
    };
    int selectedAfterClick = -1;
    Step(10, [&] {
      bar->SelectTab(0);
      // The tabs get their rectangles when the bar paints, so the bar is invalidated before they
      // are read.
      bar->Invalidate(true, false);
      const RECT second = bar->GetTab(1)->GetRect();
      // A click inside tab 1 that selects it. The next step reads the selection that results.
      HeadlessBackend::Click(bar->GetHwnd(), vl::ui::Point{second.left + 5, second.top + 10});
    });
    Step(10, [&] {
      selectedAfterClick = bar->GetSelectedIndex();
      const RECT close = bar->GetTab(0)->CloseButton().GetRect();
      // Clicks the centre of tab 0's close button. Both tabs fit in 400 pixels, so tab 0 shows its
      // button even though tab 1 is selected.
      HeadlessBackend::Click(bar->GetHwnd(), vl::ui::Point{(close.left + close.right) / 2, (close.top + close.bottom) / 2});
    });
    // Ends the modal loop so that DoModal below returns.
    Step(10, [&] { dialog.EndWithCancel(); });
    dialog.DoModal(nullptr, u"Tabs", false);
    EXPECT_TRUE(Backend().ScriptDone());
    EXPECT_EQ(selectedAfterClick, 1);
    EXPECT_EQ(bar->GetTabCount(), 2) << "the tab stays in place";
    EXPECT_EQ(bar->GetSelectedIndex(), 1) << "a close button press does not select";
    if (derived) {
      EXPECT_EQ(static_cast<ClosingBar*>(bar)->closed, std::vector<int>{0});
    }
    // The press and release together leave no close button in the pressed state.
    EXPECT_FALSE(bar->GetTab(0)->CloseButton().GetPressedFlag());
  }
}

TEST_F(TabBarDialogTest, EachTabShowsItsOwnTooltip) {
  TabDialog dialog;
  CTabBar* bar = nullptr;
  dialog.build = [&](TabDialog& d) {
    bar = d.AddTabBar();
    bar->AddTab(u"First", nullptr, u"first tip", false);
    bar->AddTab(u"Second", nullptr, u"second tip", false);
    bar->SetRect(RECT{0, 0, 400, 35});
  };
  std::u16string overFirst, overSecond;
  Step(10, [&] {
    bar->Invalidate(true, false);
    const RECT first = bar->GetTab(0)->GetRect();
    // Hovers inside tab 0. The next step waits 1100 before reading the tooltip window's text.
    HeadlessBackend::MoveTo(bar->GetHwnd(), vl::ui::Point{first.left + 5, first.top + 10});
  });
  Step(1100, [&] {
    overFirst = vl::ui::ShownTooltipText(dialog.GetTooltipHwnd());
    // Leaving the bar for a point on the dialog lets the first tip go before the second tab is
    // entered.
    HeadlessBackend::MoveTo(dialog.GetDialogHwnd(), vl::ui::Point{300, 300});
  });
  Step(100, [&] {
    const RECT second = bar->GetTab(1)->GetRect();
    HeadlessBackend::MoveTo(bar->GetHwnd(), vl::ui::Point{second.left + 5, second.top + 10});
  });
  Step(1100, [&] {
    overSecond = vl::ui::ShownTooltipText(dialog.GetTooltipHwnd());
    dialog.EndWithCancel();
  });
  dialog.DoModal(nullptr, u"Tabs", false);
  EXPECT_EQ(overFirst, u"first tip");
  EXPECT_EQ(overSecond, u"second tip");
}

TEST_F(TabBarDialogTest, MovingStraightToTheNextTabWaitsForItsOwnTip) {
  TabDialog dialog;
  CTabBar* bar = nullptr;
  dialog.build = [&](TabDialog& d) {
    bar = d.AddTabBar();
    bar->AddTab(u"First", nullptr, u"first tip", false);
    bar->AddTab(u"Second", nullptr, u"second tip", false);
    bar->SetRect(RECT{0, 0, 400, 35});
  };
  std::vector<std::u16string> shown;
  auto record = [&] { shown.push_back(vl::ui::ShownTooltipText(dialog.GetTooltipHwnd())); };
  auto over = [&](int index) {
    const RECT tab = bar->GetTab(index)->GetRect();
    HeadlessBackend::MoveTo(bar->GetHwnd(), vl::ui::Point{tab.left + 5, tab.top + 10});
  };
  Step(10, [&] { bar->Invalidate(true, false); });
  Step(10, [&] { over(0); });
  Step(600, [&] { over(1); });  // before the first tip appears, straight on to the next tab
  Step(600, record);            // the wait started again on the new tab
  // 1100 after entering tab 1, the second tip shows. Together with the empty text recorded before,
  // this shows the wait was counted from the move to tab 1, not from tab 0.
  Step(500, record);
  Step(0, [&] { over(0); });
  Step(1100, record);           // back on the first tab: its own text after the reshow wait
  Step(0, [&] { dialog.EndWithCancel(); });
  dialog.DoModal(nullptr, u"Tabs", false);
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"", u"second tip", u"first tip"}));
}

vl::gfx::Surface PaintTabs(int theme, int dpi) {
  // A fresh application with its preference table and the caller's theme becomes the current
  // application for the paint. The previous one is restored before returning.
  CApplication application;
  DefinePreferenceTable(*application.GetPreferences());
  application.GetPreferences()->FindByKey(FourCC("prTm"))->SetValue(theme);
  CApplication* previous = TheApplication;
  TheApplication = &application;
  vl::ui::HeadlessSession session;
  // The DPI override stays in force until it is reset to 0 after the capture.
  vl::gfx::SetLogicalDpiOverride(dpi);
  vl::gfx::Surface shot;
  {
    // The dialog lives in its own block, so it is destroyed while the test application and the DPI
    // override are still in place.
    TabDialog dialog;
    CTabBar* bars[3] = {};
    dialog.build = [&](TabDialog& d) {
      for (int i = 0; i < 3; ++i) {
        bars[i] = d.AddTabBar();
        // Bar 0 is unclosable and bars 1 and 2 are closable. Bar 2 is also narrower and is
        // disabled later, so the images cover buttons in a tight bar and the disabled look.
        bars[i]->SetClosable(i != 0);
        bars[i]->AddTab(u"General", nullptr, u"", false);
        bars[i]->AddTab(u"Colour", nullptr, u"", false);
        bars[i]->AddTab(u"Faces", nullptr, u"", false);
        bars[i]->SetSelectedIndex(1);
        // The bars are stacked 40 pixels apart, each 35 high: 2 x 40 + 35 = 115, the client height
        // set below.
        bars[i]->SetRect(RECT{0, 40 * i, i == 2 ? 200 : 320, 40 * i + 35});
      }
    };
    // Without a window no picture is taken, and the empty surface fails the validity check in
    // ExpectGoldenInBothThemes.
    if (dialog.Show(nullptr, u"", false)) {
      dialog.SetClientSize(320, 115, false);
      // Puts the hot frame on one close button in the picture.
      bars[1]->GetTab(2)->CloseButton().SetHotFlag(true);
      bars[2]->Enable(false);
      for (CTabBar* bar : bars) bar->SetRect(bar->GetRect());
      vl::ui::ShowWindow(dialog.GetDialogHwnd(), vl::ui::SW_SHOWNOACTIVATE);
      // Pending messages, the paints among them, are handled before the window is captured.
      vl::ui::Message message;
      while (vl::ui::PeekMessage(message, true)) vl::ui::DispatchMessage(message);
      shot = vl::ui::CaptureWindow(dialog.GetDialogHwnd());
    }
  }
  vl::gfx::SetLogicalDpiOverride(0);
  TheApplication = previous;
  return shot;
}

TEST(TabBarGoldenTest, PlainClosableAndDisabledBarsInBothThemes) {
  // Four pictures, dark and light at 96 and 144 DPI, compared with the tab_bar golden images. No
  // width is checked.
  controls_testing::ExpectGoldenInBothThemes("tab_bar", PaintTabs);
}

}  // namespace
