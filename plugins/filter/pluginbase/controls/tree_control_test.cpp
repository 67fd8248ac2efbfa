/*
 * Tests for the tree control, in two styles. The unit tests drive a bare control directly through
 * its key, wheel, step, hit-test and layout methods and check rows, scroll positions and the
 * selection. The scripted tests build the tree inside a dialog on the headless backend. They then
 * feed clicks, key presses and mouse moves through the dialog's modal loop, one step at a time.
 * RecordingTree overrides the notification hooks and logs each call, so a test can assert on how
 * often each hook fired and with which arguments. Tables of cases run under SCOPED_TRACE, so a
 * failure names its case.
 */
#include "controls/tree_control.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/dialog_test_support.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/input.h"
#include "platform/ui/virtual_keys.h"
#include "controls/win_control_dc.h"
#include "platform/ui/window.h"
#include "platform/ui/window_focus.h"

namespace {

using vl::ui::HeadlessBackend;
using vl::ui::Point;

// A tree that records its hooks.
class RecordingTree : public CTreeControl {
 public:
  // Passes the same flag pair as the plain trees built directly in these tests, so recording the
  // hooks changes nothing else.
  RecordingTree(CGenericContainer* parent, const char16_t* text) : CTreeControl(parent, text, true, false) {}
  // Logs whether each selection change came from a click, in order, so a test can compare the
  // whole sequence.
  void OnSelectionChanged(bool byClick) override { selections.push_back(byClick); }
  void OnExpansionChanged() override { ++expansions; }
  void OnItemActivated() override { ++activations; }
  // Logs the field of every edit about to be committed and answers with acceptEdits; a test sets
  // it to false to refuse a commit.
  bool CanAcceptEdit(int field) override {
    edits.push_back(field);
    return acceptEdits;
  }
  std::vector<bool> selections;
  int expansions = 0;
  int activations = 0;
  std::vector<int> edits;
  bool acceptEdits = true;
};

// Returns "-" when nothing is selected, so one string comparison covers both a selection and its
// absence.
std::u16string Selected(CTreeControl& tree) {
  CTreeItem* item = tree.GetSelectedItem();
  return item ? item->GetText() : u"-";
}

// Even with no rows to move to, MoveSelection still calls OnSelectionChanged once, with false.
TEST(TreeControlTest, AnEmptyTreeSelectsNothingAndStillNotifies) {
  RecordingTree tree(nullptr, u"");
  tree.MoveSelection(1, true, false);
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);
  EXPECT_EQ(tree.selections, std::vector<bool>{false});
}

TEST(TreeControlTest, KeyboardMovesSkipRowsThatAreNotSelectable) {
  struct Case {
    const char* name;
    std::vector<bool> selectable;
    int selectedRow;  // -1 none
    uint32_t key;
    std::u16string expected;
  };
  const Case cases[] = {
      {"Down skips B", {true, false, true}, 0, vl::ui::VK_DOWN, u"C"},
      {"Up skips B", {true, false, true}, 2, vl::ui::VK_UP, u"A"},
      {"Home skips a first row that is not selectable", {false, true, true}, 2, vl::ui::VK_HOME, u"B"},
      {"End skips a last row that is not selectable", {true, true, false}, 0, vl::ui::VK_END, u"B"},
      {"Down without a selection takes the first", {true, true, true}, -1, vl::ui::VK_DOWN, u"A"},
      {"Up on the first row stays", {true, true, true}, 0, vl::ui::VK_UP, u"A"},
      {"Down on the last row stays", {true, true, true}, 2, vl::ui::VK_DOWN, u"C"},
      {"Up with only unselectable rows above stays", {false, false, true}, 2, vl::ui::VK_UP, u"C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingTree tree(nullptr, u"");
    const char16_t* names[] = {u"A", u"B", u"C"};
    std::vector<CTreeItem*> items;
    for (int i = 0; i < 3; ++i) {
      items.push_back(tree.Root().AddChild(names[i], i));
      items.back()->SetSelectable(c.selectable[static_cast<size_t>(i)]);
    }
    // A row of -1 leaves the selection empty, which is the starting point of the "without a
    // selection" case.
    if (c.selectedRow >= 0) tree.SelectItem(items[static_cast<size_t>(c.selectedRow)], false, false);
    // OnKeyDown reports each of these keys as handled, even in the cases where the selection stays
    // where it was.
    EXPECT_TRUE(tree.OnKeyDown(c.key));
    EXPECT_EQ(Selected(tree), c.expected);
  }
}

TEST(TreeControlTest, RowsFollowExpansionAndRightOnALeafOnlySetsItsFlag) {
  RecordingTree tree(nullptr, u"");
  tree.SetRect(RECT{0, 0, 200, 100});
  CTreeItem* group = tree.Root().AddChild(u"Group", 0);
  group->AddChild(u"One", 1);
  group->AddChild(u"Two", 2);
  CTreeItem* leaf = tree.Root().AddChild(u"Leaf", 3);
  // Group is still collapsed, so only Group and Leaf get rows; its two children get none.
  tree.BuildVisibleRows();
  ASSERT_EQ(tree.Rows().size(), 2u);
  tree.SelectItem(group, false, false);
  tree.OnKeyDown(vl::ui::VK_RIGHT);
  // Expanding only marks the rows for a rebuild, so they are built again before they are read.
  tree.BuildVisibleRows();
  ASSERT_EQ(tree.Rows().size(), 4u);
  EXPECT_EQ(tree.Rows()[1].depth, 1);
  // Rows here are 20 tall, so Leaf, the fourth row after Group, One and Two, spans 3 * 20 = 60 to
  // 80.
  EXPECT_EQ(tree.Rows()[3].top, 60);
  EXPECT_EQ(tree.Rows()[3].bottom, 80);
  tree.SelectItem(leaf, false, false);
  // Right on a childless item still sets its expanded flag and counts as an expansion, which makes
  // two in all, but it adds no rows.
  tree.OnKeyDown(vl::ui::VK_RIGHT);
  EXPECT_TRUE(leaf->IsExpanded());
  EXPECT_EQ(tree.GetVisibleRowIndex(leaf), 3);
  EXPECT_EQ(tree.Rows().size(), 4u);
  EXPECT_EQ(tree.expansions, 2);
  // With no selection, Left is still reported as handled, and the expansion count stays at 2.
  tree.SelectItem(nullptr, false, false);
  EXPECT_TRUE(tree.OnKeyDown(vl::ui::VK_LEFT)) << "swallowed without a selection";
  EXPECT_EQ(tree.expansions, 2);
}

TEST(TreeControlTest, FindAndCollectWalkInPreOrderThroughCollapsedBranches) {
  CTreeControl tree(nullptr, u"", true, false);
  CTreeItem* a = tree.Root().AddChild(u"a", 0);
  CTreeItem* a1 = a->AddChild(u"a1", 0);
  // a1 is given the mixed state -1, while its child a1x is checked.
  a1->AddChild(u"a1x", 0)->SetCheckState(1);
  a1->SetCheckState(-1);
  a->AddChild(u"a2", 0)->SetCheckState(1);
  tree.Root().AddChild(u"b", 0)->SetCheckState(0);
  struct Named : CTreeItemFinder {
    explicit Named(std::u16string n) : name(std::move(n)) {}
    bool Accept(CTreeItem* item) override {
      visited.push_back(item->GetText());
      return item->GetText() == name;
    }
    std::u16string name;
    std::vector<std::u16string> visited;
  };
  Named finder(u"a2");
  ASSERT_NE(tree.Root().FindItem(finder), nullptr);
  // The search visits each item before its children and stops at the match. It goes into a,
  // although a was never expanded.
  EXPECT_EQ(finder.visited, (std::vector<std::u16string>{u"a", u"a1", u"a1x", u"a2"}));
  Named missing(u"zz");
  EXPECT_EQ(tree.Root().FindItem(missing), nullptr);
  auto texts = [](const std::vector<CTreeItem*>& items) {
    std::vector<std::u16string> out;
    for (CTreeItem* item : items) out.push_back(item->GetText());
    return out;
  };
  std::vector<CTreeItem*> all;
  // Every state other than 0 counts, so the mixed a1 is collected. The unchecked a and b are left
  // out.
  tree.Root().CollectChecked(all, false);
  EXPECT_EQ(texts(all), (std::vector<std::u16string>{u"a1", u"a1x", u"a2"}));
  std::vector<CTreeItem*> leaves;
  // With leavesOnly, a1 drops out because it has a child.
  tree.Root().CollectChecked(leaves, true);
  EXPECT_EQ(texts(leaves), (std::vector<std::u16string>{u"a1x", u"a2"}));
  EXPECT_EQ(a->GetChild(-1), nullptr);
  EXPECT_EQ(a->GetChild(2), nullptr);
  EXPECT_EQ(a->GetChild(1)->GetText(), u"a2");
}

TEST(TreeControlTest, DeletingChildrenDropsASelectionAmongThemOnly) {
  struct Case {
    const char* name;
    bool selectChild;
    bool selectionKept;
  };
  for (const Case& c : {Case{"selection below", true, false}, Case{"selection is the parent", false, true}}) {
    SCOPED_TRACE(c.name);
    CTreeControl tree(nullptr, u"", true, false);
    CTreeItem* group = tree.Root().AddChild(u"g", 0);
    group->SetExpanded(true);
    // The selectable item is a grandchild of g, two levels below it.
    CTreeItem* child = group->AddChild(u"c", 0)->AddChild(u"cc", 0);
    tree.SelectItem(c.selectChild ? child : group, false, false);
    group->DeleteChildren();
    EXPECT_EQ(tree.GetSelectedItem() != nullptr, c.selectionKept);
    // In both cases g ends up selected. With the selection dropped, the move takes the first row,
    // g. With g kept, g is now the last row, so the move stays on it.
    tree.MoveSelection(1, false, false);
    EXPECT_EQ(Selected(tree), u"g");
  }
}

TEST(TreeControlTest, EnsureVisibleAndTheWheelScroll) {
  RecordingTree tree(nullptr, u"");
  tree.SetRect(RECT{0, 0, 200, 100});
  for (int i = 0; i < 50; ++i) tree.Root().AddChild(u"row", i);
  tree.BuildVisibleRows();
  // Fifty rows of 20 make 1000, more than the 100-tall view, so a vertical bar appears.
  EXPECT_EQ(tree.GetContentHeight(), 1000);
  EXPECT_EQ(tree.GetContentWidth(), 183) << "laid out again without the bar's width";
  int x = 0;
  int y = 0;
  // End scrolls the last row into view: 1000 - 100 = 900.
  tree.OnKeyDown(vl::ui::VK_END);
  tree.GetScrollPos(x, y);
  EXPECT_EQ(y, 900);
  tree.OnKeyDown(vl::ui::VK_HOME);
  tree.GetScrollPos(x, y);
  EXPECT_EQ(y, 0);
  // Each wheel message moves the view 16, whatever its delta. A positive delta scrolls up, and the
  // position stops at 0.
  tree.OnMouseWheel(POINT{5, 5}, -1200);
  tree.GetScrollPos(x, y);
  EXPECT_EQ(y, 16) << "one step per message whatever the delta";
  tree.OnMouseWheel(POINT{5, 5}, 120);
  tree.OnMouseWheel(POINT{5, 5}, 120);
  tree.GetScrollPos(x, y);
  EXPECT_EQ(y, 0);
  // Home left row 0 selected; a step of -1 moves the selection to row 1, and a step of 0 then
  // leaves it there.
  tree.OnStep(POINT{5, 5}, -1);
  EXPECT_EQ(tree.GetVisibleRowIndex(tree.GetSelectedItem()), 1);
  tree.OnStep(POINT{5, 5}, 0);
  EXPECT_EQ(tree.GetVisibleRowIndex(tree.GetSelectedItem()), 1);
}

// Every item measures 50 x 40.
class FixedDrawer : public CTreeItemDrawer {
 public:
  // With a fixed size, every cell and row of the grid can be computed by hand.
  void Measure(CTreeControl*, CTreeItem*, int, int& width, int& height) override {
    width = 50;
    height = 40;
  }
  void Draw(CTreeControl*, CTreeItem*, ControlDraw&, const RECT&, COLORREF, COLORREF, COLORREF) override {}
  void BeginPaint() override {}
  void EndPaint() override {}
};

TEST(TreeControlTest, TheGridLaysCellsOutInARowPerGroup) {
  FixedDrawer drawer;
  // Four 50-wide cells share one 40-tall row, which makes the content 200 wide. That is wider than
  // the 120-wide view.
  CTreeControl flat(nullptr, u"", false, true);
  flat.SetRect(RECT{0, 0, 120, 100});
  for (int i = 0; i < 4; ++i) flat.Root().AddChild(u"cell", i)->SetDrawer(&drawer);
  flat.BuildVisibleRows();
  EXPECT_EQ(flat.GetContentWidth(), 200);
  EXPECT_EQ(flat.GetContentHeight(), 40);
  int cell = -9;
  // x = 60 falls in the second cell, which spans 50 to 100, so the hit is cell 1.
  CTreeItem* hit = flat.HitTestItem(POINT{60, 10}, &cell, nullptr);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->GetUserData(), 1);
  EXPECT_EQ(cell, 1);
  // y = 41 lies below the single row, and x = 210 lies past the last cell at 200, so both miss.
  EXPECT_EQ(flat.HitTestItem(POINT{60, 41}, nullptr, nullptr), nullptr);
  EXPECT_EQ(flat.HitTestItem(POINT{210, 10}, nullptr, nullptr), nullptr);
  // With nothing selected, Right takes the first cell.
  flat.OnKeyDown(vl::ui::VK_RIGHT);
  EXPECT_EQ(flat.GetSelectedItem()->GetUserData(), 0);
  flat.OnKeyDown(vl::ui::VK_END);
  EXPECT_EQ(flat.GetSelectedItem()->GetUserData(), 3);
  int x = 0;
  int y = 0;
  flat.GetScrollPos(x, y);
  // Reaching the last cell scrolls its right edge to the view's edge: 200 - 120 = 80.
  EXPECT_EQ(x, 80) << "the last cell scrolled into view";

  CTreeControl grouped(nullptr, u"", false, true);
  grouped.SetRect(RECT{0, 0, 300, 200});
  CTreeItem* a = grouped.Root().AddChild(u"A", 0);
  a->SetExpanded(true);
  for (int i = 0; i < 3; ++i) a->AddChild(u"a", 10 + i)->SetDrawer(&drawer);
  CTreeItem* b = grouped.Root().AddChild(u"B", 1);
  for (int i = 0; i < 2; ++i) b->AddChild(u"b", 20 + i)->SetDrawer(&drawer);
  grouped.BuildVisibleRows();
  // Group A shows three cells in one row, 150 wide. B is collapsed, so only its header row shows.
  EXPECT_EQ(grouped.GetContentWidth(), 150);
  // The height is A's 20-tall header, A's 40-tall cell row and B's 20-tall header.
  EXPECT_EQ(grouped.GetContentHeight(), 20 + 40 + 20);
  struct Case {
    POINT point;
    intptr_t item;  // -1: none
    int cell;
    int group;
  };
  // The -9 sentinels show which out-parameters a hit writes. A header gives cell -1. A point past
  // the cells at x = 160 sets only the group. A point below everything at y = 90 writes nothing.
  const Case cases[] = {
      {{10, 5}, 0, -1, 0}, {{60, 30}, 11, 1, 0}, {{160, 30}, -1, -9, 0}, {{10, 65}, 1, -1, 1}, {{10, 90}, -1, -9, -9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
    int cellIndex = -9;
    int groupIndex = -9;
    CTreeItem* item = grouped.HitTestItem(c.point, &cellIndex, &groupIndex);
    EXPECT_EQ(item ? item->GetUserData() : -1, c.item);
    EXPECT_EQ(cellIndex, c.cell);
    EXPECT_EQ(groupIndex, c.group);
  }
}

class TreeDialog : public controls_testing::BuiltDialog<TreeDialog> {};

class TreeScriptTest : public controls_testing::ScriptedDialogTest {
 protected:
  // A tree at (10, 10) 200 x 200 with rows Group (collapsed, two children), Leaf and Other. Each step runs 600 ms
  // of virtual time after the one before (two clicks are never one double click) in the dialog's modal loop,
  // which then ends.
  void Run(std::vector<std::function<void(TreeDialog&, RecordingTree&)>> steps) {
    TreeDialog dialog;
    RecordingTree* tree = nullptr;
    dialog.build = [&tree](TreeDialog& d) {
      // In the tree's own coordinates, Group, Leaf and Other span 0 to 20, 20 to 40 and 40 to 60
      // while Group is collapsed.
      tree = controls_testing::Add<RecordingTree>(d, u" ", RECT{10, 10, 210, 210});
      CTreeItem* group = tree->Root().AddChild(u"Group", 0);
      group->AddChild(u"One", 0);
      group->AddChild(u"Two", 0);
      tree->Root().AddChild(u"Leaf", 0);
      tree->Root().AddChild(u"Other", 0);
    };
    // tree is captured by reference because it is set only when build runs inside DoModal, after
    // these steps are queued.
    for (auto& step : steps) Step(600, [&dialog, &tree, step] { step(dialog, *tree); });
    // The final step closes the dialog, so DoModal returns and ScriptDone can confirm that every
    // queued step ran.
    Step(10, [&dialog] { dialog.EndWithCancel(); });
    dialog.DoModal(nullptr, u"Tree", false);
    EXPECT_TRUE(Backend().ScriptDone());
  }
};

using Action = std::function<void(TreeDialog&, RecordingTree&)>;

Action Click(Point point, bool ctrl = false) {
  return [point, ctrl](TreeDialog&, RecordingTree& tree) {
    // Ctrl is held down only around the click, so the click sees the modifier and later input does
    // not.
    if (ctrl) vl::ui::InjectKey(vl::ui::VK_CONTROL, true);
    HeadlessBackend::Click(tree.GetHwnd(), point);
    if (ctrl) vl::ui::InjectKey(vl::ui::VK_CONTROL, false);
  };
}

TEST_F(TreeScriptTest, ClicksSelectOnReleaseCtrlClickClearsAndTheTriangleExpands) {
  Run({
      Click({60, 30}),
      [](TreeDialog&, RecordingTree& tree) { EXPECT_EQ(Selected(tree), u"Leaf"); },
      Click({60, 30}),
      [](TreeDialog&, RecordingTree& tree) { EXPECT_EQ(Selected(tree), u"Leaf") << "a plain click keeps it"; },
      Click({60, 30}, true),
      [](TreeDialog&, RecordingTree& tree) {
        EXPECT_EQ(Selected(tree), u"-") << "Ctrl+click on the selection clears it";
        // A plain click on the current selection still notifies; all three notifications report a
        // click.
        EXPECT_EQ(tree.selections, (std::vector<bool>{true, true, true}));
      },
      Click({60, 30}),
      [](TreeDialog&, RecordingTree& tree) { tree.selections.clear(); },
      Click({10, 10}),
      [](TreeDialog&, RecordingTree& tree) {
        EXPECT_TRUE(tree.Root().GetChild(0)->IsExpanded());
        EXPECT_EQ(tree.expansions, 1);
        EXPECT_EQ(tree.activations, 1);
        EXPECT_EQ(Selected(tree), u"Leaf") << "the triangle leaves the selection";
        EXPECT_TRUE(tree.selections.empty());
      },
      Click({60, 150}),
      [](TreeDialog&, RecordingTree& tree) {
        EXPECT_EQ(Selected(tree), u"-") << "a click on empty space clears the selection";
        EXPECT_EQ(tree.selections, std::vector<bool>{false});
      },
  });
}

TEST_F(TreeScriptTest, KeysMoveTheSelectionOfTheFocusedTree) {
  auto key = [](uint32_t k) { return [k](TreeDialog&, RecordingTree&) { HeadlessBackend::KeyPress(k); }; };
  auto expect = [](const char16_t* text) {
    return [text](TreeDialog&, RecordingTree& tree) { EXPECT_EQ(Selected(tree), text); };
  };
  Run({
      [](TreeDialog&, RecordingTree& tree) { tree.SetFocus(); },
      key(vl::ui::VK_DOWN), expect(u"Group"),
      key(vl::ui::VK_RIGHT), key(vl::ui::VK_DOWN), expect(u"One"),
      key(vl::ui::VK_END), expect(u"Other"),
      key(vl::ui::VK_HOME), key(vl::ui::VK_LEFT), key(vl::ui::VK_DOWN), expect(u"Leaf"),
  });
}

TEST_F(TreeScriptTest, InPlaceEditsCommitCancelAndCanBeRefused) {
  struct Case {
    const char* name;
    uint32_t key;
    bool ctrl;
    bool accept;
    std::u16string text;
    bool open;
  };
  const Case cases[] = {
      {"Enter commits", vl::ui::VK_RETURN, false, true, u"Renamed", false},
      {"Ctrl+Enter commits", vl::ui::VK_RETURN, true, true, u"Renamed", false},
      {"Escape cancels", vl::ui::VK_ESCAPE, false, true, u"Leaf", false},
      {"a refused edit stays open with the old text", vl::ui::VK_RETURN, true, false, u"Leaf", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run({
        Click({60, 30}),
        [&c](TreeDialog& dialog, RecordingTree& tree) {
          tree.acceptEdits = c.accept;
          ASSERT_TRUE(tree.BeginEdit(0));
          // A second BeginEdit fails while the first edit is still open.
          EXPECT_FALSE(tree.BeginEdit(0)) << "one edit at a time";
          EXPECT_TRUE(dialog.GetPopupOpened());
          CTreeControlEditBox* box = tree.GetEditBox();
          // In dialog coordinates: the tree's origin (10, 10), a 24 indent, Leaf's row from 20 to
          // 40, and the tree's right edge at 210.
          EXPECT_EQ(box->GetRect(), (RECT{10 + 24, 10 + 20, 210, 10 + 40}));
          EXPECT_EQ(vl::ui::GetFocus(), box->GetHwnd());
          vl::ui::SetWindowText(box->GetHwnd(), u"Renamed");
          char16_t small[5] = {u'#', u'#', u'#', u'#', u'#'};
          // A capacity of 4 copies three characters plus the terminator, and leaves the fifth slot
          // untouched.
          EXPECT_EQ(box->ReadText(small, 4), 3) << "bounded by the buffer's capacity";
          EXPECT_EQ(std::u16string(small), u"Ren");
          EXPECT_EQ(small[4], u'#');
          if (c.ctrl) vl::ui::InjectKey(vl::ui::VK_CONTROL, true);
          HeadlessBackend::KeyPress(c.key);
          if (c.ctrl) vl::ui::InjectKey(vl::ui::VK_CONTROL, false);
        },
        [&c](TreeDialog& dialog, RecordingTree& tree) {
          EXPECT_TRUE(vl::ui::IsWindow(dialog.GetDialogHwnd())) << "the key ends the edit, not the dialog";
          // Child 1 is Leaf. It keeps its old text when the edit was cancelled or refused.
          EXPECT_EQ(tree.Root().GetChild(1)->GetText(), c.text);
          EXPECT_EQ(tree.GetEditField() != -1, c.open);
          EXPECT_EQ(tree.GetEditBox()->IsVisible(), c.open);
          EXPECT_EQ(dialog.GetPopupOpened(), c.open);
          if (c.open) {
            // A refused edit is still open, so it is accepted and ended here; the dialog then
            // closes with no pop-up open.
            tree.acceptEdits = true;
            tree.EndEdit(true);
          }
        },
    });
  }
}

TEST_F(TreeScriptTest, TheSecondTextWrapsIntoTheRowAndItsEditBoxIsSixtyTall) {
  Run({[](TreeDialog&, RecordingTree& tree) {
    CTreeItem* leaf = tree.Root().GetChild(1);
    leaf->SetSecondText(u"A longer note about this preset that wraps onto a second line");
    tree.InvalidateRows();
    tree.BuildVisibleRows();
    const TreeRow& row = tree.Rows()[1];
    // width and height are passed by reference to DrawTextInFont; height comes back as the height
    // of the wrapped note.
    int width = 200 - 28;
    int height = 0;
    DrawTextInFont(&tree, leaf->GetSecondText(), 7, width, height, true);
    EXPECT_GT(height, 20) << "two lines";
    // The row is 20 for the first text, plus the wrapped note's height, plus 4.
    EXPECT_EQ(row.bottom - row.top, 20 + height + 4);
    tree.SelectItem(leaf, false, false);
    ASSERT_TRUE(tree.BeginEdit(1));
    // The box for field 1 starts 20 below the row's top, at 34 = 10 + 24, and is 60 tall.
    EXPECT_EQ(tree.GetEditBox()->GetRect(), (RECT{34, 10 + row.top + 20, 210, 10 + row.top + 20 + 60}));
    tree.EndEdit(true);
  }});
}

TEST_F(TreeScriptTest, DeletingTheEditedItemClosesTheEdit) {
  Run({[](TreeDialog&, RecordingTree& tree) {
    CTreeItem* group = tree.Root().GetChild(0);
    group->SetExpanded(true);
    tree.SelectItem(group->GetChild(1), false, false);
    ASSERT_TRUE(tree.BeginEdit(0));
    group->DeleteChildren();
    EXPECT_EQ(tree.GetEditField(), -1);
    EXPECT_FALSE(tree.GetEditBox()->IsVisible());
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    // CanAcceptEdit was never called, so the deleted item received no commit.
    EXPECT_TRUE(tree.edits.empty()) << "cancelled, not committed into the deleted item";
  }});
}

TEST_F(TreeScriptTest, TheTooltipNamesTheRowUnderTheMouse) {
  Run({
      [](TreeDialog&, RecordingTree& tree) { HeadlessBackend::MoveTo(tree.GetHwnd(), Point{60, 50}); },
      [](TreeDialog&, RecordingTree& tree) {
        EXPECT_EQ(tree.GetTooltip(POINT{60, 50}), u"Other");
        RECT area{};
        tree.CopyRect(POINT{60, 50}, area);
        // y = 50 lies on Other's row, 40 to 60, and the area handed back is that row across the
        // tree's 200 width.
        EXPECT_EQ(area, (RECT{0, 40, 200, 60}));
        HeadlessBackend::MoveTo(tree.GetHwnd(), Point{60, 150});
      },
      [](TreeDialog&, RecordingTree& tree) {
        EXPECT_EQ(tree.GetTooltip(POINT{60, 150}), u"");
        RECT area{};
        tree.CopyRect(POINT{60, 150}, area);
        // Over empty space there is no tooltip text, and the area handed back is the tree's
        // rectangle in dialog coordinates.
        EXPECT_EQ(area, (RECT{10, 10, 210, 210}));
      },
  });
}

}  // namespace
