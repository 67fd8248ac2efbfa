/*
 * Exercises the control tree headlessly: building and reshaping child chains, the stacking,
 * alignment, skipping and locking rules of LayoutChildren, the climb of actions through handlers
 * and parents, geometry and inherited flags, and the cursor setters. Each test builds its own
 * CGenericContainer on the stack. Children are heap-allocated through Box and belong to their
 * container once added, so the container's destructor frees them. The cursor test opens a
 * HeadlessSession so it can observe which cursor the backend shows.
 */
#include "controls/generic_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/generic_container.h"
#include "platform/ui/cursor.h"
#include "platform/ui/headless_backend.h"

namespace {

// A plain child with a fixed layout size.
CGenericControl* Box(CGenericContainer* parent, int width, int height) {
  // The parent is only recorded here; the caller still has to add the box to the container, or it
  // stays outside the chain.
  auto* box = new CGenericControl(parent, u"");
  box->SetWidth(width);
  box->SetHeight(height);
  return box;
}

std::vector<RECT> Rects(CGenericContainer& container) {
  std::vector<RECT> rects;
  // Walks the sibling chain in order, so index i of the result is the i-th child.
  for (CGenericControl* child = container.GetFirstChild(); child; child = child->GetNextSibling()) {
    rects.push_back(child->GetRect());
  }
  return rects;
}

TEST(ControlTreeTest, AnEmptyContainerLaysOutNothing) {
  CGenericContainer container;
  RECT bounds{1, 2, 3, 4};
  const RECT area{0, 0, 100, 100};
  // Passing a bounds pointer makes a dry run; with no children the union stays at its inverted
  // sentinel, left and top 32767, right and bottom -32767.
  container.LayoutChildren(&area, kLayoutDown, 5, &bounds, nullptr, false);
  EXPECT_EQ(bounds, (RECT{32767, 32767, -32767, -32767}));
}

TEST(ControlTreeTest, StacksDownAndUpWithSpacingAfterEveryChild) {
  CGenericContainer container;
  for (int i = 0; i < 3; ++i) container.AddChild(Box(&container, 30, 20));
  const RECT area{0, 10, 200, 100};
  container.LayoutChildren(&area, kLayoutDown, 5, nullptr, nullptr, false);
  std::vector<RECT> rects = Rects(container);
  // Each child starts at the previous bottom plus the spacing: 10, then 10+20+5 = 35, then 35+20+5
  // = 60, ending at 80.
  EXPECT_EQ(rects[0].top, 10);
  EXPECT_EQ(rects[1].top, 35);
  EXPECT_EQ(rects[2].top, 60);
  EXPECT_EQ(rects[2].bottom, 80);
  EXPECT_EQ(rects[0].left, 0) << "alignment 0 fills the width less the margin";
  EXPECT_EQ(rects[0].right, 200);

  container.LayoutChildren(&area, kLayoutUp, 5, nullptr, nullptr, false);
  rects = Rects(container);
  // Upward stacking puts the last child at the area's bottom: 100, then 100−20−5 = 75, then 50.
  EXPECT_EQ(rects[2].bottom, 100);
  EXPECT_EQ(rects[1].bottom, 75);
  EXPECT_EQ(rects[0].bottom, 50);

  RECT bounds;
  container.LayoutChildren(&area, kLayoutDown, 5, &bounds, nullptr, false);
  // The union spans the column from 10 to 80 over the full filled width, while the rectangles keep
  // the upward layout from before.
  EXPECT_EQ(bounds, (RECT{0, 10, 200, 80})) << "a dry run reports the union";
  EXPECT_EQ(Rects(container)[0].bottom, 50) << "and moves nothing";
}

TEST(ControlTreeTest, AlignmentsPlaceAcrossTheStackingAxis) {
  struct Case {
    int align;
    int margin, left, right;
    int expectedLeft, expectedRight;
  };
  // Area from x = 10 to 111 (width 101); child width 50.
  const Case cases[] = {
      {kAlignFill, 3, 7, 9, 13, 108},        {kAlignNear, 3, 7, 9, 20, 70},
      {kAlignFar, 3, 7, 9, 49, 99},          {kAlignCentre, 3, 7, 9, 35, 85},
      {kAlignFillOffsets, 3, 7, 9, 20, 99},  {17, 3, 7, 9, 10, 111},
  };
  // Fill insets by the margin only (10+3, 111−3). Near starts after the margin and left offset
  // (10+3+7 = 20) and keeps the width 50. Far ends before the margin and right offset (111−3−9 =
  // 99). FillOffsets insets by both. The unknown alignment 17 takes the whole area.
  for (const Case& c : cases) {
    CGenericContainer container;
    CGenericControl* child = container.AddChild(Box(&container, 50, 20));
    child->SetHAlign(c.align);
    child->SetMargin(c.margin);
    child->SetLeft(c.left);
    child->SetRight(c.right);
    const RECT area{10, 0, 111, 100};
    container.LayoutChildren(&area, kLayoutDown, 0, nullptr, nullptr, false);
    EXPECT_EQ(child->GetRect().left, c.expectedLeft) << c.align;
    EXPECT_EQ(child->GetRect().right, c.expectedRight) << c.align;
  }
}

TEST(ControlTreeTest, SkippedLockedAndSubsetChildren) {
  CGenericContainer container;
  CGenericControl* first = container.AddChild(Box(&container, 10, 10));
  CGenericControl* skipped = container.AddChild(Box(&container, 10, 10));
  CGenericControl* last = container.AddChild(Box(&container, 10, 10));
  skipped->SetVAlign(kAlignSkip);
  const RECT area{0, 0, 100, 100};
  container.LayoutChildren(&area, kLayoutRight, 0, nullptr, nullptr, false);
  // In a row the vertical alignment is the cross axis, so kAlignSkip drops the child: last follows
  // first directly at 10, and the skipped child is never placed.
  EXPECT_EQ(last->GetRect().left, 10) << "alignment 99 on the cross axis takes no space in a row";
  EXPECT_EQ(skipped->GetRect(), (RECT{}));
  container.LayoutChildren(&area, kLayoutDown, 0, nullptr, nullptr, false);
  EXPECT_EQ(skipped->GetRect().top, 10) << "but is laid out in a column";

  const std::vector<CGenericControl*> none;
  const RECT other{50, 50, 60, 60};
  // A non-null subset limits layout to its members; an empty one moves nothing, even when given a
  // different area.
  container.LayoutChildren(&other, kLayoutDown, 0, nullptr, &none, false);
  EXPECT_EQ(first->GetRect().top, 0) << "an empty subset lays out nothing";

  last->SetLayoutLocked(true);
  const std::vector<CGenericControl*> onlyLast{last};
  // last is at top 20 from the column layout above; locked, it stays there even though it is the
  // only child selected for the new area.
  container.LayoutChildren(&other, kLayoutDown, 0, nullptr, &onlyLast, false);
  EXPECT_EQ(last->GetRect().top, 20) << "a locked child keeps its place";
  // Unlocking the container also clears the lock its children report.
  container.UnlockLayout();
  EXPECT_FALSE(last->IsLayoutLocked());
}

TEST(ControlTreeTest, ReverseVisitsTheOtherWay) {
  CGenericContainer container;
  CGenericControl* first = container.AddChild(Box(&container, 10, 10));
  CGenericControl* second = container.AddChild(Box(&container, 10, 10));
  const RECT area{0, 0, 100, 100};
  container.LayoutChildren(&area, kLayoutLeft, 5, nullptr, nullptr, false);
  // Leftwards places the last child at the right edge, so first ends at 100−10−5 = 85; passing
  // true as the last argument reverses the order and first takes the right edge.
  EXPECT_EQ(second->GetRect().right, 100) << "leftwards starts with the last child";
  EXPECT_EQ(first->GetRect().right, 85);
  container.LayoutChildren(&area, kLayoutLeft, 5, nullptr, nullptr, true);
  EXPECT_EQ(first->GetRect().right, 100);
}

TEST(ControlTreeTest, ChildLimitsAndInsertion) {
  CGenericContainer container;
  // The limit depends on the entry point: insertion refuses once 40 children exist, appending
  // accepts a 41st, and AddChild refuses a 42nd and frees it, so its pointer must not be used.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(container.AppendChild(Box(&container, 1, 1)));
  auto* extra = Box(&container, 1, 1);
  EXPECT_FALSE(container.InsertChildBefore(nullptr, extra)) << "a 41st child cannot be inserted";
  EXPECT_TRUE(container.AppendChild(extra)) << "but can be appended";
  EXPECT_EQ(container.AddChild(Box(&container, 1, 1)), nullptr) << "a 42nd cannot; AddChild deletes it";
  EXPECT_EQ(container.GetChildCount(), 41);

  CGenericContainer small;
  CGenericControl* a = small.AddChild(Box(&small, 1, 1));
  CGenericControl* b = small.AddChild(Box(&small, 1, 1));
  auto* atEnd = Box(&small, 1, 1);
  // Starting from a,b: the first child as the sibling appends (a,b,atEnd); a null sibling prepends
  // (atFront,a,b,atEnd); b as the sibling goes just before b (atFront,a,beforeB,b,atEnd).
  ASSERT_TRUE(small.InsertChildBefore(a, atEnd));
  EXPECT_EQ(small.GetChildAt(2), atEnd) << "the first child as the sibling puts the new child last";
  auto* atFront = Box(&small, 1, 1);
  ASSERT_TRUE(small.InsertChildBefore(nullptr, atFront));
  EXPECT_EQ(small.GetChildAt(0), atFront);
  auto* beforeB = Box(&small, 1, 1);
  ASSERT_TRUE(small.InsertChildBefore(b, beforeB));
  EXPECT_EQ(small.GetChildAt(2), beforeB);
  EXPECT_EQ(small.GetChildAt(3), b);

  // Out-of-range indices fail and leave the chain as it was.
  EXPECT_EQ(small.DetachChild(9), nullptr);
  EXPECT_FALSE(small.DeleteChild(-1));
  // Detaching unlinks the child and clears its next sibling, and the caller then owns it, hence
  // the delete; DeleteChild(0) frees atFront, leaving a, b and atEnd.
  CGenericControl* detached = small.DetachChild(2);
  EXPECT_EQ(detached, beforeB);
  EXPECT_EQ(detached->GetNextSibling(), nullptr);
  delete detached;
  EXPECT_TRUE(small.DeleteChild(0));
  EXPECT_EQ(small.GetChildCount(), 3);
}

class RecordingHandler : public CControlActionHandler {
 public:
  // consume fixes the result of HandleAction, so a test chooses whether the climb stops at this
  // handler.
  explicit RecordingHandler(bool consume) : consume_(consume) {}
  bool HandleAction(CGenericControl* sender, intptr_t parameter, int kind) override {
    seen.push_back({sender, parameter, kind});
    return consume_;
  }
  struct Action {
    CGenericControl* sender;
    intptr_t parameter;
    int kind;
  };
  std::vector<Action> seen;

 private:
  bool consume_;
};

TEST(ControlTreeTest, ActionsClimbThroughHandlersAndParents) {
  CGenericControl lonely;
  EXPECT_TRUE(lonely.HandleAction(&lonely, 0, 5)) << "without handler and parent the action is consumed";

  CGenericContainer root;
  CGenericContainer* middle = static_cast<CGenericContainer*>(root.AddChild(new CGenericContainer(&root)));
  CGenericControl* leaf = middle->AddChild(new CGenericControl(middle, u"leaf"));
  RecordingHandler passing(false), consuming(true), rootHandler(true);
  leaf->SetActionHandler(&passing);
  middle->SetActionHandler(&consuming);
  root.SetActionHandler(&rootHandler);
  // x goes into the low 32 bits and y into the high ones; the negative x survives because it is
  // cut to 32 bits before widening and regains its sign when unpacked.
  const intptr_t point = PointToParameter(POINT{-3, 7});
  // The leaf's handler declines, so the action climbs to middle, whose handler consumes it; sender
  // and kind pass through unchanged.
  EXPECT_TRUE(leaf->HandleAction(leaf, point, 1001));
  ASSERT_EQ(passing.seen.size(), 1u);
  ASSERT_EQ(consuming.seen.size(), 1u);
  EXPECT_TRUE(rootHandler.seen.empty()) << "a consuming handler stops the climb";
  EXPECT_EQ(consuming.seen[0].sender, leaf);
  EXPECT_EQ(ParameterToPoint(consuming.seen[0].parameter), (POINT{-3, 7}));
  EXPECT_EQ(consuming.seen[0].kind, 1001);
}

TEST(ControlTreeTest, TextsFlagsAndGeometry) {
  CGenericContainer parent;
  CGenericControl* control = parent.AddChild(new CGenericControl(&parent, u"Cancel"));
  EXPECT_EQ(control->GetTextWidth(), 36);
  CGenericControl empty(nullptr, nullptr);
  EXPECT_EQ(empty.GetText(), u"");
  EXPECT_EQ(empty.GetTextWidth(), 0);

  control->SetRect(RECT{10, 20, 30, 40});
  // ContainsPoint includes the right and bottom edges: (30,40) is inside, (31,40) is not.
  EXPECT_TRUE(control->ContainsPoint(POINT{30, 40})) << "all four edges belong to the control";
  EXPECT_FALSE(control->ContainsPoint(POINT{31, 40}));
  // SetSize keeps the top-left corner; MoveTo then OffsetBy gives (0+2, 0+3) with the 5x6 size
  // kept.
  control->SetSize(5, 6);
  EXPECT_EQ(control->GetRect(), (RECT{10, 20, 15, 26}));
  control->MoveTo(0, 0);
  control->OffsetBy(2, 3);
  EXPECT_EQ(control->GetRect(), (RECT{2, 3, 7, 9}));
  EXPECT_EQ(control->GetPaintRect(), control->GetRect()) << "a windowless control paints in its rectangle";

  EXPECT_TRUE(control->IsShown());
  // The child reports its parent's shown and locked state, so the parent's flags are restored
  // after each check so later checks see a plain tree.
  parent.SetShown(false);
  EXPECT_FALSE(control->IsShown()) << "an ancestor that is not shown hides the control";
  parent.SetShown(true);
  parent.SetLayoutLocked(true);
  EXPECT_TRUE(control->IsLayoutLocked());
  parent.SetLayoutLocked(false);

  EXPECT_TRUE(control->IsVisible());
  EXPECT_TRUE(control->IsEnabled());
  EXPECT_TRUE(control->IsEnableAllowed());
  EXPECT_FALSE(control->IsHot());
  EXPECT_EQ(control->GetDialog(), nullptr) << "a tree without a dialog has none";
  // Disabling the container disables the child as well.
  parent.Enable(false);
  EXPECT_FALSE(control->IsEnabled()) << "containers pass enabling to their children";
}

TEST(ControlTreeTest, CursorSettersShowTheToolkitsCursorsAndRememberTheirIds) {
  vl::ui::HeadlessSession session;
  CGenericControl control;
  // Picker is a resource cursor: its id is remembered, and the shown cursor is drawn from the
  // resource rather than being a system cursor.
  control.SetCursorPicker();
  EXPECT_EQ(control.GetCursorId(), 139);
  const vl::ui::CursorHandle picker = session.Backend().ShownCursor();
  ASSERT_NE(picker, nullptr);
  EXPECT_FALSE(picker->isSystem) << "drawn from the cursor resource";
  EXPECT_GT(picker->width, 0);
  control.SetCursorOpenHand();
  EXPECT_NE(session.Backend().ShownCursor(), picker);
  // IBeam is a system cursor, so GetCursorId still reports the id that SetCursorOpenHand
  // remembered, while the backend shows the system I-beam.
  control.SetCursorIBeam();
  EXPECT_EQ(control.GetCursorId(), 129) << "system cursors are not remembered";
  EXPECT_EQ(session.Backend().ShownCursor(), vl::ui::LoadSystemCursor(vl::ui::SystemCursor::kIBeam));
}

}  // namespace
