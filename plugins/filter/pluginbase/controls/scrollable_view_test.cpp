/*
 * Checks the view's geometry on a control with no parent, then drives a headless pointer into a
 * view inside a modal dialog whose script steps run on virtual time. The geometry table covers
 * each combination of bars on a 200 x 200 control. The clamping test follows a position as the
 * content shrinks. The scripted tests check arrow and track repeats and thumb dragging on the
 * vertical bar, and that only presses off the bars reach the content hooks, in content
 * coordinates.
 */
#include "controls/scrollable_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/dialog_test_support.h"
#include "platform/ui/headless_backend.h"

namespace {

using vl::ui::HeadlessBackend;
using vl::ui::Point;

// Second case: 300 > 200 needs the vertical bar, which leaves 183 < 190, so the horizontal bar is
// needed too. That gives ranges 190 - 183 = 7 and 300 - 183 = 117.
TEST(ScrollableViewTest, BarsAreNeededByTheContentAndTakeTheirThicknessFromTheOtherAxis) {
  struct Case {
    const char* name;
    int contentWidth, contentHeight;
    int viewWidth, viewHeight;
    int32_t horizontalRange, verticalRange;
    RECT horizontalBar, verticalBar;
  };
  const Case cases[] = {
      {"wide content: horizontal bar only", 300, 100, 200, 183, 100, 0, {0, 183, 200, 200}, {0, 0, 0, 0}},
      {"the vertical bar makes the horizontal one needed", 190, 300, 183, 183, 7, 117, {0, 183, 183, 200},
       {183, 0, 200, 183}},
      {"tall content only", 150, 300, 183, 200, 0, 100, {0, 0, 0, 0}, {183, 0, 200, 200}},
      {"content that fits", 200, 200, 200, 200, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"wide content then tall because of the bar", 300, 190, 183, 183, 117, 7, {0, 183, 183, 200},
       {183, 0, 200, 183}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh view for each case, so no position or range carries over.
    CScrollableView view(nullptr, u"");
    view.SetRect(RECT{0, 0, 200, 200});
    view.SetContentSize(c.contentWidth, c.contentHeight);
    int w = 0;
    int h = 0;
    view.GetViewSize(w, h);
    EXPECT_EQ(w, c.viewWidth);
    EXPECT_EQ(h, c.viewHeight);
    EXPECT_EQ(view.HorizontalPosition().GetMax(), c.horizontalRange);
    EXPECT_EQ(view.VerticalPosition().GetMax(), c.verticalRange);
    EXPECT_EQ(view.HorizontalPosition().GetStep(), c.viewWidth);
    EXPECT_EQ(view.VerticalPosition().GetStep(), c.viewHeight);
    EXPECT_EQ(view.HorizontalBar().GetRect(), c.horizontalBar);
    EXPECT_EQ(view.VerticalBar().GetRect(), c.verticalBar);
  }
}

TEST(ScrollableViewTest, PositionsAreClampedToTheRangeAndFollowAShrinkingContent) {
  CScrollableView view(nullptr, u"");
  view.SetRect(RECT{10, 20, 210, 220});
  view.SetContentSize(150, 600);
  EXPECT_EQ(view.VerticalPosition().GetMax(), 400);
  // Both coordinates fall outside the range: -5 clamps to 0 and 10000 to the vertical range of
  // 400.
  view.ScrollTo(-5, 10000);
  int x = -1;
  int y = -1;
  view.GetScrollPos(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 400);
  const POINT content = view.ClientToContent(POINT{15, 25});
  EXPECT_EQ(content, (POINT{5, 405})) << "window point less the control's origin plus the position";
  view.SetContentSize(150, 300);
  view.GetScrollPos(x, y);
  EXPECT_EQ(y, 100) << "a position above the new range drops to it";
  view.SetContentSize(100, 100);
  view.GetScrollPos(x, y);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(view.VerticalPosition().GetMax(), 0);
  EXPECT_EQ(view.VerticalBar().GetRect(), (RECT{0, 0, 0, 0})) << "the bar disappears";
}

// A view that records what reaches its content.
class RecordingView : public CScrollableView {
 public:
  // Records the content point of each press and release, so the test can tell which presses the
  // bars kept.
  RecordingView(CGenericContainer* parent, const char16_t* text) : CScrollableView(parent, text) {}
  void OnContentLButtonDown(POINT, POINT content) override { downs.push_back(content); }
  void OnContentLButtonUp(POINT, POINT content) override { ups.push_back(content); }
  std::vector<POINT> downs;
  std::vector<POINT> ups;
};

class ViewDialog : public controls_testing::BuiltDialog<ViewDialog> {};

class ScrollableViewScriptTest : public controls_testing::ScriptedDialogTest {};

// The points are in the view's own coordinates. With a view 100 wide and content 83 wide, only the
// vertical bar appears.
TEST_F(ScrollableViewScriptTest, HeldPartsRepeatOnTheTimerAndTheThumbFollowsTheMouse) {
  struct Case {
    const char* name;
    Point press;
    std::optional<Point> drag;
    int64_t hold;  // virtual milliseconds between press and release
    int expected;
  };
  // A 100 x 200 view over content 83 wide and 1000 tall: visible height 200, range 800, quarter page 50; the
  // vertical bar at x 83..100 with arrows at 0..17 and 183..200, track 166 px, thumb 166 * 200 / 1000 = 33 px.
  const Case cases[] = {
      {"a click on the down arrow", {90, 190}, {}, 10, 50},
      {"held 450 ms: no repeat yet", {90, 190}, {}, 450, 50},
      {"held 850 ms: four repeats", {90, 190}, {}, 850, 250},
      {"paging repeats past the thumb to the end", {90, 150}, {}, 2000, 800},
      {"dragging the thumb 66 px down the 133 px span", {90, 20}, Point{90, 20 + 66}, 10, 396},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewDialog dialog;
    RecordingView* view = nullptr;
    dialog.build = [&](ViewDialog& d) {
      view = controls_testing::Add<RecordingView>(d, u"", RECT{10, 10, 110, 210});
      view->SetContentSize(83, 1000);
    };
    int position = -1;
    // The release goes where the drag ended, or to the press point when there was no drag.
    Step(0, [&] { HeadlessBackend::Press(view->GetHwnd(), c.press); });
    if (c.drag) Step(10, [&] { HeadlessBackend::MoveTo(view->GetHwnd(), *c.drag); });
    Step(c.hold, [&] { HeadlessBackend::Release(view->GetHwnd(), c.drag.value_or(c.press)); });
    Step(1000, [&] {
      int x = 0;
      view->GetScrollPos(x, position);
      dialog.EndWithCancel();
    });
    dialog.DoModal(nullptr, u"Test", false);
    EXPECT_EQ(position, c.expected) << "and nothing moves after the release";
  }
}

TEST_F(ScrollableViewScriptTest, ClicksOutsideTheBarsReachTheContentInContentCoordinates) {
  ViewDialog dialog;
  RecordingView* view = nullptr;
  dialog.build = [&](ViewDialog& d) {
    view = controls_testing::Add<RecordingView>(d, u"", RECT{10, 10, 110, 210});
    view->SetContentSize(83, 1000);
    // Scrolled after SetContentSize, so the 800 range already exists and 300 stays unclamped.
    view->ScrollTo(0, 300);
  };
  std::vector<POINT> downs;
  std::vector<POINT> ups;
  // Off the bar, (40, 50) becomes the content point (40, 50 + 300).
  Step(0, [&] { HeadlessBackend::Click(view->GetHwnd(), Point{40, 50}); });
  // This press is in the vertical bar's track at x 83..100, so neither hook should record it.
  Step(600, [&] { HeadlessBackend::Click(view->GetHwnd(), Point{90, 100}); });
  Step(10, [&] {
    downs = view->downs;
    ups = view->ups;
    dialog.EndWithCancel();
  });
  dialog.DoModal(nullptr, u"Test", false);
  ASSERT_EQ(downs.size(), 1u) << "the click on the bar stays with the bar";
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(downs[0], (POINT{40, 350}));
  EXPECT_EQ(ups[0], (POINT{40, 350}));
}

}  // namespace
