/*
 * Drives the check-box tree through its content mouse handlers and through a real click on the
 * headless backend. It checks that states go down to direct children and up as common or mixed
 * states, that clicks beside the boxes select instead, and that boxes of deleted rows get no
 * input. CountingTree counts state-change notifications, so each test can check that only a click
 * on a box notifies, once per click.
 */
#include "controls/checkbox_tree_control.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/dialog_test_support.h"
#include "platform/ui/headless_backend.h"

namespace {

class CountingTree : public CCheckboxTreeControl {
 public:
  CountingTree(CGenericContainer* parent, const char16_t* text) : CCheckboxTreeControl(parent, text) {}
  void OnCheckStateChanged() override { ++changes; }
  int changes = 0;
};

// Group (expanded) with One and Two, then Solo: rows 0..3. The box of a row of depth d lies at x (d + 1) * 20,
// 16 px square, 2 px below the row's top.
struct Fixture {
  Fixture() : tree(nullptr, u"") {
    tree.SetRect(RECT{0, 0, 200, 200});
    group = tree.Root().AddChild(u"Group", 0);
    one = group->AddChild(u"One", 0);
    two = group->AddChild(u"Two", 0);
    solo = tree.Root().AddChild(u"Solo", 0);
    group->SetExpanded(true);
  }
  // Presses and releases at the centre of the box: x is 8 px into the 16 px square, y is mid-row.
  // Example: row 1, depth 1 gives (48, 30). The same point serves as window and content point.
  void ClickBox(int row, int depth) {
    const POINT point{(depth + 1) * 20 + 8, row * 20 + 10};
    tree.OnContentLButtonDown(point, point);
    tree.OnContentLButtonUp(point, point);
  }
  std::vector<int32_t> States() {
    return {group->GetCheckState(), one->GetCheckState(), two->GetCheckState(), solo->GetCheckState()};
  }
  CountingTree tree;
  CTreeItem* group;
  CTreeItem* one;
  CTreeItem* two;
  CTreeItem* solo;
};

// Each case starts from a fresh Fixture with all states 0, and every click lands on a box, so the
// change count must equal the number of clicks.
TEST(CheckboxTreeControlTest, ChecksGoDownToChildrenAndUpAsCommonOrMixedStates) {
  struct Click {
    int row, depth;
  };
  struct Case {
    const char* name;
    std::vector<Click> clicks;
    std::vector<int32_t> states;  // Group, One, Two, Solo
  };
  const Case cases[] = {
      {"checking the group checks its children", {{0, 0}}, {1, 1, 1, 0}},
      {"unchecking one child makes the group mixed", {{0, 0}, {1, 1}}, {-1, 0, 1, 0}},
      {"a mixed group checks with all its children", {{0, 0}, {1, 1}, {0, 0}}, {1, 1, 1, 0}},
      {"both children checked check the group", {{1, 1}, {2, 1}}, {1, 1, 1, 0}},
      {"one child checked: mixed", {{2, 1}}, {-1, 0, 1, 0}},
      {"a top-level leaf stands alone", {{3, 0}}, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    for (const Click& click : c.clicks) f.ClickBox(click.row, click.depth);
    EXPECT_EQ(f.States(), c.states);
    EXPECT_EQ(f.tree.changes, static_cast<int>(c.clicks.size()));
  }
}

// (100, 30) lies on row 1, the One row, well right of its box, so the release selects One and
// changes no state. Deep sits under One, two levels below Group.
TEST(CheckboxTreeControlTest, ClicksBesideTheBoxesSelectAndGrandchildrenKeepTheirState) {
  Fixture f;
  CTreeItem* deep = f.one->AddChild(u"Deep", 0);
  f.one->SetExpanded(true);
  const POINT onText{100, 30};
  f.tree.OnContentLButtonUp(onText, onText);
  EXPECT_EQ(f.tree.GetSelectedItem(), f.one);
  EXPECT_EQ(f.tree.changes, 0);
  f.ClickBox(0, 0);
  EXPECT_EQ(f.one->GetCheckState(), 1);
  EXPECT_EQ(deep->GetCheckState(), 0) << "only direct children follow";
}

// Deleting Group's children frees One and Two while their boxes still exist; the next click goes
// through BoxAt, which rebuilds the rows first, so only Group and Solo keep boxes and Solo moves
// up to row 1.
TEST(CheckboxTreeControlTest, BoxesOfDeletedRowsAreNeverTouched) {
  Fixture f;
  f.tree.BuildVisibleRows();
  ASSERT_EQ(f.tree.Checkboxes().size(), 4u);
  f.group->DeleteChildren();
  // The row below the group is now Solo: the click reaches its new box, not the freed item's.
  f.ClickBox(1, 0);
  EXPECT_EQ(f.solo->GetCheckState(), 1);
  EXPECT_EQ(f.tree.Checkboxes().size(), 2u);
  // Row 2 at depth 1, at (48, 50), is past the last row now, so no box is there and the count
  // stays at one.
  f.ClickBox(2, 1);
  EXPECT_EQ(f.tree.changes, 1) << "nothing where a deleted row was";
}

class BoxDialog : public controls_testing::BuiltDialog<BoxDialog> {};
class CheckboxTreeScriptTest : public controls_testing::ScriptedDialogTest {};

// The tree sits at (10, 10) in the dialog; the click at (28, 30) in the tree's window falls on the
// box of row 1 at depth 0, so only B is checked.
TEST_F(CheckboxTreeScriptTest, AMouseClickOnARowsBoxChecksIt) {
  BoxDialog dialog;
  CountingTree* tree = nullptr;
  dialog.build = [&](BoxDialog& d) {
    tree = controls_testing::Add<CountingTree>(d, u" ", RECT{10, 10, 210, 110});
    tree->Root().AddChild(u"A", 0);
    tree->Root().AddChild(u"B", 0);
  };
  Step(0, [&] { vl::ui::HeadlessBackend::Click(tree->GetHwnd(), vl::ui::Point{28, 30}); });
  // -2 is no check state, so if the step never runs the expectations fail.
  int32_t a = -2;
  int32_t b = -2;
  // The second step reads both states and then cancels, which ends the modal loop started by
  // DoModal.
  Step(10, [&] {
    a = tree->Root().GetChild(0)->GetCheckState();
    b = tree->Root().GetChild(1)->GetCheckState();
    dialog.EndWithCancel();
  });
  dialog.DoModal(nullptr, u"Boxes", false);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

}  // namespace
