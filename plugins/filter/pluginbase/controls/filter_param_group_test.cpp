/*
 * Checks CFilterParamGroup end to end: how look, framing, caption text and caption buttons size
 * the caption band, how children are placed and measured in each layout direction, what the
 * caption bar paints, how collapse bits are numbered per dialog and read from and written to the
 * "prCg" preference, and how clicks on the arrow box and the band toggle a group after a delay.
 * Layout and paint tests build parentless groups and call SetRect or Paint directly, recording
 * drawing calls in a RecordingDraw. Window tests go through GroupDialog, whose build callback adds
 * groups before Show or DoModal creates the windows, and collapse bits exist only after that step.
 * Click tests queue timed headless clicks with Step before DoModal runs the loop. Golden tests
 * compare painted dialogs in both themes.
 */
#include "controls/filter_param_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/blank_control.h"
#include "controls/component_test_support.h"
#include "controls/dialog_test_support.h"
#include "controls/push_button.h"
#include "controls/recording_draw_test_support.h"
#include "platform/gfx/golden_image.h"
#include "controls/testing/golden_themes.h"

namespace {

using controls_testing::ScopedApplication;
using vl::ui::HeadlessBackend;

// Test dialog that records each group toggle and each relayout, so tests can check that a change
// notifies the dialog exactly once.
class GroupDialog : public controls_testing::BuiltDialog<GroupDialog> {
 public:
  // The groups store their collapse bits in the application's preferences.
  explicit GroupDialog(ScopedApplication& application) { SetApplication(&application.Get()); }
  // Groups in the order the dialog was told of their toggles; tests compare its size before and
  // after one SetExpanded.
  std::vector<CFilterParamGroup*> toggled;
  // Counts RelayoutContent calls; the arguments are ignored.
  int relayouts = 0;
  void OnGroupToggled(CFilterParamGroup* group) override { toggled.push_back(group); }
  void RelayoutContent(int, int) override { ++relayouts; }
};

// Adds a fixed-size push button as the next child of parent and returns it, cast back from
// AddChild's result.
CPushButton* AddButton(CGenericContainer* parent, int width, int height) {
  auto* button = static_cast<CPushButton*>(parent->AddChild(new CPushButton(parent, u"b")));
  button->SetWidth(width);
  button->SetHeight(height);
  return button;
}

// Removes control and all its descendants from the dialog's control list, deepest first, so a
// control can be deleted afterwards as a closing window would be.
void Unregister(CGenericDialog& dialog, CGenericControl* control) {
  for (CGenericControl* child = control->GetFirstChild(); child; child = child->GetNextSibling()) {
    Unregister(dialog, child);
  }
  dialog.RemoveControl(control);
}

// Makes a collapsible group holding one 60 x 20 button, so its caption is child 0 and its content
// is child 1 (GetChildAt(1) in later tests).
CFilterParamGroup* AddCollapsible(CGenericContainer& parent, const char16_t* text) {
  auto* group = static_cast<CFilterParamGroup*>(parent.AddChild(new CFilterParamGroup(&parent, text)));
  group->SetCollapsible(true);
  AddButton(group, 60, 20);
  return group;
}

// With empty text there is no caption container, the caption height is 0 and caption buttons
// cannot be added; look 3 and unframed groups keep a caption container but measure 0. One caption
// button raises look 2 from 26 to 32.
TEST(FilterParamGroupTest, CaptionHeightByLookFramingTextAndButtons) {
  struct Case {
    int look;
    bool framed;
    const char16_t* text;
    int buttons;
    int expected;
  };
  const Case cases[] = {
      {0, true, u"Skin", 0, 26}, {1, true, u"Skin", 0, 22}, {2, true, u"Skin", 0, 26}, {2, true, u"Skin", 1, 32},
      {3, true, u"Skin", 0, 0},  {4, true, u"Skin", 0, 56}, {5, true, u"Skin", 0, 48}, {0, false, u"Skin", 0, 0},
      {2, false, u"Skin", 1, 0}, {5, false, u"Skin", 0, 0}, {0, true, u"", 0, 0},      {2, true, u"", 0, 0},
      {4, true, u"", 0, 0},      {5, true, u"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "look " << c.look << " framed " << c.framed << " buttons " << c.buttons);
    CFilterParamGroup group(nullptr, c.text);
    group.SetLook(c.look);
    group.SetFramed(c.framed);
    // Adding succeeds whenever a caption exists, even where the height stays 0, as in the unframed
    // look 2 case.
    for (int i = 0; i < c.buttons; ++i) EXPECT_NE(group.AddCaptionButton(50, 10001, 0, u"tip"), nullptr);
    EXPECT_EQ(group.GetCaptionHeight(), c.expected);
    EXPECT_EQ(group.GetCaption() != nullptr, c.text[0] != 0) << "a caption container only with a text";
    if (group.GetCaption()) {
      EXPECT_EQ(group.GetFirstChild(), group.GetCaption());
      // Any control can be added to an existing caption; without one the second AddCaptionButton
      // below must fail.
      EXPECT_EQ(group.AddCaptionChild(new CPushButton(group.GetCaption(), u"x")) != nullptr, true);
    } else {
      EXPECT_EQ(group.AddCaptionButton(50, 10001, 0, u"tip"), nullptr);
    }
  }
}

// Look 0, frame inset 5, child spacing 2: children start at 10 + 26 = 36 and span 15..205; the
// second follows at 56 + 2 = 58.
TEST(FilterParamGroupTest, PlacesChildrenInsideTheFrameBelowTheCaptionAndButtonsFromTheRight) {
  CFilterParamGroup group(nullptr, u"Skin");
  CImagePushButton* captionButton = group.AddCaptionButton(50, 10001, 0, u"tip");
  CPushButton* first = AddButton(&group, 100, 20);
  CPushButton* second = AddButton(&group, 100, 20);
  group.SetRect(RECT{10, 10, 210, 200});
  EXPECT_EQ(first->GetRect(), (RECT{15, 36, 205, 56}));
  EXPECT_EQ(second->GetRect(), (RECT{15, 58, 205, 78}));
  EXPECT_EQ(group.GetCaption()->GetRect(), (RECT{10, 11, 208, 35})) << "look 0: top + 1, bottom - 1, right - 2";
  // The caption button is 17 wide and packs against the caption's right edge at 208.
  EXPECT_EQ(captionButton->GetRect(), (RECT{191, 14, 208, 31}));
  // Caption 26 plus 20 + 2 + 20 of children plus the bottom inset 5.
  EXPECT_EQ(group.GetLayoutHeight(), 26 + 42 + 5);
  EXPECT_EQ(group.GetLayoutWidth(), 100 + 2) << "widest child plus the spacing when framed";

  group.SetLook(2);
  // Look 2 with its caption button has a 32 band, so the first child moves down to 10 + 32 = 42.
  group.SetRect(RECT{10, 10, 210, 201});
  EXPECT_EQ(group.GetCaption()->GetRect(), (RECT{10, 13, 209, 38})) << "look 2: top + 3, bottom - 4, right - 1";
  EXPECT_EQ(first->GetRect(), (RECT{15, 42, 205, 62}));

  // Without text there is no caption: the lead offset 4 replaces the left inset, children fill the
  // height minus the insets (5..35), and the layout height is just the tallest child, 24.
  CFilterParamGroup across(nullptr, u"");
  across.SetDirection(kLayoutRight);
  across.SetLeadOffset(4);
  CPushButton* a = AddButton(&across, 30, 20);
  CPushButton* b = AddButton(&across, 40, 24);
  across.SetRect(RECT{0, 0, 300, 40});
  EXPECT_EQ(a->GetRect(), (RECT{4, 5, 34, 35}));
  EXPECT_EQ(b->GetRect(), (RECT{36, 5, 76, 35}));
  // 30 + 2 + 40 = 72 of children, plus the lead offset 4 and the far inset 5.
  EXPECT_EQ(across.GetLayoutWidth(), 72 + 4 + 5);
  EXPECT_EQ(across.GetLayoutHeight(), 24);

  group.SetExpanded(false);
  // 32 is look 2's band with one caption button.
  EXPECT_EQ(group.GetLayoutHeight(), 32) << "a collapsed group measures its caption only";
}

// Down: the first child starts at the lead offset 4 and the second at 24 + 2 = 26, inset by its
// margin to x 8..192 and y 26..50. Height 4 + (20 + 2 + 24) + 5; width is the widest child with
// its margins, 40 + 6 = 46, plus 2. Up and left keep the children's order but pack them toward the
// far end, so in left the second ends at 196, 4 from the right. In right and left the margin only
// shrinks the cross axis (8..92). Overlay gives each child the whole rect less its own margin.
TEST(FilterParamGroupTest, EveryDirectionPlacesAndMeasuresItsChildren) {
  // A framed group (frame inset 5) with a lead offset of 4 holding a 30 x 20 child and a 40 x 24 child of margin
  // 3, placed in (0, 0, 200, 100).
  struct Case {
    int direction;
    RECT first, second;
    int height, width;
  };
  const Case cases[] = {
      {kLayoutDown, {5, 4, 195, 24}, {8, 26, 192, 50}, 4 + 46 + 5, 46 + 2},
      {kLayoutUp, {5, 45, 195, 65}, {8, 67, 192, 91}, 4 + 46 + 5, 46 + 2},
      {kLayoutRight, {4, 5, 34, 95}, {36, 8, 76, 92}, 30, 4 + 72 + 5},
      {kLayoutLeft, {124, 5, 154, 95}, {156, 8, 196, 92}, 30, 4 + 72 + 5},
      {kLayoutOverlay, {0, 0, 200, 100}, {3, 3, 197, 97}, 30, 46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    CFilterParamGroup group(nullptr, u"");
    group.SetDirection(c.direction);
    group.SetLeadOffset(4);
    CPushButton* first = AddButton(&group, 30, 20);
    CPushButton* second = AddButton(&group, 40, 24);
    second->SetMargin(3);
    group.SetRect(RECT{0, 0, 200, 100});
    EXPECT_EQ(first->GetRect(), c.first);
    EXPECT_EQ(second->GetRect(), c.second);
    EXPECT_EQ(group.GetLayoutHeight(), c.height);
    EXPECT_EQ(group.GetLayoutWidth(), c.width);
  }
}

// The strip is 3 x 62 + 2 x 2 = 190 wide, so it starts at 290 - 190 = 100; its margin 2 keeps it
// 2..46 inside look 5's 48 band. buttons[2] starts at 100 + 2 x (62 + 2) = 228.
TEST(FilterParamGroupTest, APlainRowInACaptionBarIsAsWideAsItsButtonsAndSitsAtTheRight) {
  CFilterParamGroup section(nullptr, u"SMOOTHING");
  section.SetLook(5);
  section.SetMargin(0);
  section.SetFrameInset(10);
  CFilterParamGroup* strip = section.AddCaptionStrip();
  ASSERT_NE(strip, nullptr);
  std::vector<CPushButton*> buttons;
  for (int i = 0; i < 3; ++i) buttons.push_back(AddButton(strip, 62, 32));
  AddButton(&section, 100, 26);
  section.SetRect(RECT{0, 0, 290, 200});
  EXPECT_EQ(strip->GetRect(), (RECT{100, 2, 290, 46})) << "three buttons and two spacings wide, margin 2 tall";
  EXPECT_EQ(buttons[0]->GetRect(), (RECT{100, 2, 162, 46})) << "the first button stays the leftmost";
  EXPECT_EQ(buttons[2]->GetRect(), (RECT{228, 2, 290, 46}));
}

// A caption bar at look -1 or 5 paints the group's own background; 0, 1, 2 and 4 pick palette
// colours 9, 8, 7 and 7. The unframed look-3 group inside the bar must report whatever the bar
// reports.
TEST(FilterParamGroupTest, TheCaptionBarsOwnLookDecidesItsBackground) {
  controls_testing::RecordingDraw draw;
  CFilterParamGroup outer(nullptr, u"");
  auto* group = new CFilterParamGroup(&outer, u"Preview");
  outer.AddChild(group);
  group->SetLook(5);
  CFilterParamGroupCaption* caption = group->GetCaption();
  auto* plain = new CFilterParamGroup(caption, u"");
  caption->AddChild(plain);
  plain->SetFramed(false);
  plain->SetLook(3);
  struct Case {
    int captionLook;
    COLORREF expected;
  };
  const Case cases[] = {
      {-1, group->GetBackgroundColor(draw)}, {0, draw.PaletteColor9()}, {1, draw.PaletteColor8()},
      {2, draw.PaletteColor7()},             {4, draw.PaletteColor7()}, {5, group->GetBackgroundColor(draw)},
  };
  // Guards the table: if palette colour 7 equalled the group colour, the look -1 and look 2 cases
  // could not be told apart.
  EXPECT_NE(draw.PaletteColor7(), group->GetBackgroundColor(draw)) << "the fixture tells the looks apart";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.captionLook);
    caption->SetLook(c.captionLook);
    EXPECT_EQ(caption->GetBackgroundColor(draw), c.expected);
    EXPECT_EQ(plain->GetBackgroundColor(draw), c.expected) << "a plain group in the bar takes the bar's colour";
  }
}

// The arrow box spans the band's height at the left (look 0: 25 square from y 1; look 2 moved
// right by 10; look 4: 55 square; look 5: 24 x 48). Look 3 and unframed groups get an empty box
// and draw no text; looks 4 and 5 draw the text upper-cased.
TEST(FilterParamGroupTest, TheArrowBoxSitsAtTheBandsLeftByLook) {
  struct Case {
    int look;
    bool framed;
    RECT arrowBox;
    const char16_t* text;
  };
  const Case cases[] = {
      {0, true, RECT{0, 1, 25, 26}, u"Skin"},   {1, true, RECT{0, 0, 22, 22}, u"Skin"},
      {2, true, RECT{10, 1, 35, 26}, u"Skin"},  {4, true, RECT{10, 1, 65, 56}, u"SKIN"},
      {5, true, RECT{0, 0, 24, 48}, u"SKIN"},   {3, true, RECT{}, nullptr},
      {0, false, RECT{}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "look " << c.look << " framed " << c.framed);
    CFilterParamGroup group(nullptr, u"Skin");
    group.SetLook(c.look);
    group.SetFramed(c.framed);
    group.SetCollapsible(true);
    group.SetRect(RECT{0, 0, 200, 100});
    controls_testing::RecordingDraw draw;
    group.Paint(draw);
    // Read after Paint, so the box checked is the one painting computed.
    EXPECT_EQ(group.GetArrowBox(), c.arrowBox);
    if (c.text) {
      ASSERT_EQ(draw.texts.size(), 1u);
      EXPECT_EQ(draw.texts[0].text, c.text);
      EXPECT_EQ(draw.texts[0].rect.left, c.arrowBox.right) << "the text follows the arrow box";
      ASSERT_EQ(draw.polygons.size(), 1u);
      // Equal y for the first two points means a horizontal top edge, i.e. a down-pointing arrow.
      EXPECT_EQ(draw.polygons[0][0].y, draw.polygons[0][1].y) << "expanded: a down-pointing triangle";
    } else {
      EXPECT_TRUE(draw.texts.empty());
    }
  }
}

// (12, 12) is inside look 0's arrow box (0, 1, 25, 26). The first click only marks a toggle
// pending; painting already shows the collapsed arrow (equal x: a vertical left edge) while
// IsExpanded stays true. (24, 25) is still inside and cancels; x 25 equals the box's right, which
// counts as outside.
TEST(FilterParamGroupTest, APendingToggleDrawsTheStateItWillReach) {
  CFilterParamGroup group(nullptr, u"Skin");
  group.SetCollapsible(true);
  group.SetRect(RECT{0, 0, 200, 100});
  controls_testing::RecordingDraw first;
  group.Paint(first);
  group.OnLButtonUp(POINT{12, 12});
  ASSERT_TRUE(group.IsTogglePending());
  controls_testing::RecordingDraw pending;
  group.Paint(pending);
  ASSERT_EQ(pending.polygons.size(), 1u);
  EXPECT_EQ(pending.polygons[0][0].x, pending.polygons[0][1].x) << "collapsed: a right-pointing triangle";
  EXPECT_TRUE(group.IsExpanded());
  group.OnLButtonUp(POINT{24, 25});
  EXPECT_FALSE(group.IsTogglePending()) << "a second click cancels";
  group.OnLButtonUp(POINT{25, 12});
  EXPECT_FALSE(group.IsTogglePending()) << "the arrow box's right edge is outside";
}

// Shows a real dialog so that window creation assigns collapse bits.
class GroupWindowsTest : public controls_testing::ScriptedDialogTest {
 protected:
  // Sets prCg, then shows the dialog holding one collapsible group, which it returns.
  static CFilterParamGroup* ShowOneGroup(GroupDialog& dialog, ScopedApplication& application, int32_t stored) {
    application.Preference("prCg").SetValue(stored);
    CFilterParamGroup* group = nullptr;
    dialog.build = [&group](GroupDialog& d) { group = AddCollapsible(d, u"A"); };
    // Returns null when Show fails, which callers assert against.
    return dialog.Show(nullptr, u"", false) ? group : nullptr;
  }
};

// Plain groups get no bit (-1); collapsible groups get odd bits 1, 3, 5 in window creation order,
// nested groups before their parent. Stored 2 (bit 1), 8 (bit 3) and 32 (bit 5) collapse inner,
// outer and last; stored 1 collapses inner as well, and 42 = 32 + 8 + 2 collapses all three.
TEST_F(GroupWindowsTest, CollapseBitsAreReadFromThePreferenceInWindowOrder) {
  struct Case {
    int32_t stored;
    std::vector<bool> expanded;  // inner, outer, last
  };
  const Case cases[] = {
      {0, {true, true, true}},  {2, {false, true, true}}, {1, {false, true, true}},
      {8, {true, false, true}}, {32, {true, true, false}}, {42, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ScopedApplication application;
    application.Preference("prCg").SetValue(c.stored);
    GroupDialog dialog(application);
    CFilterParamGroup *outer = nullptr, *inner = nullptr, *last = nullptr, *plain = nullptr;
    dialog.build = [&](GroupDialog& d) {
      plain = static_cast<CFilterParamGroup*>(d.AddChild(new CFilterParamGroup(&d, u"Plain")));
      outer = AddCollapsible(d, u"Outer");
      inner = AddCollapsible(*outer, u"Inner");
      last = AddCollapsible(d, u"Last");
    };
    ASSERT_TRUE(dialog.Show(nullptr, u"", false));
    EXPECT_EQ(plain->GetCollapseBit(), -1);
    EXPECT_EQ(inner->GetCollapseBit(), 1) << "a nested group's windows are made first";
    EXPECT_EQ(outer->GetCollapseBit(), 3);
    EXPECT_EQ(last->GetCollapseBit(), 5);
    EXPECT_EQ((std::vector<bool>{inner->IsExpanded(), outer->IsExpanded(), last->IsExpanded()}), c.expanded);
    for (CFilterParamGroup* group : {inner, outer, last}) {
      // inner sits inside outer's content, so it is visible only while outer is expanded; content
      // also needs the group itself expanded, the caption does not.
      const bool shown = group != inner || outer->IsExpanded();
      EXPECT_EQ(group->GetChildAt(1)->IsVisible(), shown && group->IsExpanded()) << "a collapsed group hides its content";
      EXPECT_EQ(group->GetCaption()->IsVisible(), shown);
    }
  }
}

// Bits run 1, 3, ..., 29 for the first 15 groups; the 16th gets 30 and the 17th none, so stored 1
// << 30 collapses only groups[15], and collapsing groups[16] changes no bit.
TEST_F(GroupWindowsTest, TheSixteenthCollapsibleGroupGetsBitThirtyAndLaterOnesNone) {
  ScopedApplication application;
  application.Preference("prCg").SetValue(1 << 30);
  GroupDialog dialog(application);
  std::vector<CFilterParamGroup*> groups;
  dialog.build = [&](GroupDialog& d) {
    auto* column = static_cast<CFilterParamGroup*>(d.AddChild(new CFilterParamGroup(&d, u"")));
    for (int i = 0; i < 17; ++i) groups.push_back(AddCollapsible(*column, u"G"));
  };
  ASSERT_TRUE(dialog.Show(nullptr, u"", false));
  EXPECT_EQ(groups[14]->GetCollapseBit(), 29);
  EXPECT_EQ(groups[15]->GetCollapseBit(), 30);
  EXPECT_FALSE(groups[15]->IsExpanded());
  EXPECT_EQ(groups[16]->GetCollapseBit(), -1);
  EXPECT_TRUE(groups[16]->IsExpanded());
  groups[16]->SetExpanded(false);
  EXPECT_EQ(application.Preference("prCg").GetValue(), 1 << 30) << "a group without a bit stores nothing";
}

// After A is deleted, B keeps bit 3, and groups created later in the same dialog take 5 and 7
// rather than A's 1: numbering only moves forward. A new dialog restarts at 1.
TEST_F(GroupWindowsTest, BitsAreCountedPerDialogAndNeverShared) {
  ScopedApplication application;
  std::vector<int> bits;
  {
    GroupDialog dialog(application);
    CFilterParamGroup* column = nullptr;
    dialog.build = [&](GroupDialog& d) {
      column = static_cast<CFilterParamGroup*>(d.AddChild(new CFilterParamGroup(&d, u"")));
      AddCollapsible(*column, u"A");
      AddCollapsible(*column, u"B");
    };
    ASSERT_TRUE(dialog.Show(nullptr, u"", false));
    // A goes (out of the dialog's list first, as a window that closes), B keeps bit 3.
    Unregister(dialog, column->GetChildAt(0));
    EXPECT_TRUE(column->DeleteChild(0));
    EXPECT_EQ(static_cast<CFilterParamGroup*>(column->GetChildAt(0))->GetCollapseBit(), 3);
    for (int i = 0; i < 2; ++i) {
      CFilterParamGroup* later = AddCollapsible(*column, u"C");
      // Windows are created by hand because the dialog is already shown and the build callback
      // will not run again.
      later->CreateWindows(true);
      bits.push_back(later->GetCollapseBit());
    }
  }
  EXPECT_EQ(bits, (std::vector<int>{5, 7}));
  GroupDialog second(application);
  CFilterParamGroup* first = nullptr;
  second.build = [&](GroupDialog& d) { first = AddCollapsible(d, u"A"); };
  ASSERT_TRUE(second.Show(nullptr, u"", false));
  EXPECT_EQ(first->GetCollapseBit(), 1) << "every dialog numbers its groups from 0";
}

// Stored 1 starts the group collapsed. Expanding clears bit 1 and leaves bit 0 (1); collapsing
// sets bit 1 (1 | 2 = 3). Each change tells the dialog once, relayouts once and leaves no layout
// mark behind.
TEST_F(GroupWindowsTest, TogglingStoresTheGroupsBitAndTellsTheDialogOnce) {
  ScopedApplication application;
  GroupDialog dialog(application);
  CFilterParamGroup* group = ShowOneGroup(dialog, application, 1);
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(group->IsExpanded()) << "bit 0 is read too";
  struct Step {
    bool expand;
    int32_t stored;
  };
  for (const Step& step : {Step{true, 1}, Step{false, 3}, Step{true, 1}}) {
    const size_t told = dialog.toggled.size();
    const int relayouts = dialog.relayouts;
    group->SetExpanded(step.expand);
    EXPECT_EQ(application.Preference("prCg").GetValue(), step.stored);
    EXPECT_EQ(dialog.toggled.size(), told + 1);
    EXPECT_EQ(dialog.toggled.back(), group);
    EXPECT_EQ(dialog.relayouts, relayouts + 1);
    EXPECT_FALSE(group->HasLayoutMark());
  }
}

// SetExpandedFlag changes only the flag and the content's visibility: no preference write, no
// toggle notice, no relayout. Collapsed, a look 0 group measures its 26 band.
TEST_F(GroupWindowsTest, SettingTheExpandedFlagOnlyShowsOrHidesTheContent) {
  ScopedApplication application;
  GroupDialog dialog(application);
  CFilterParamGroup* group = ShowOneGroup(dialog, application, 0);
  ASSERT_NE(group, nullptr);
  const int relayouts = dialog.relayouts;
  for (bool expanded : {false, true, false}) {
    group->SetExpandedFlag(expanded);
    EXPECT_EQ(group->IsExpanded(), expanded);
    EXPECT_EQ(group->GetChildAt(1)->IsVisible(), expanded);
    EXPECT_TRUE(group->GetCaption()->IsVisible());
  }
  EXPECT_EQ(group->GetLayoutHeight(), 26) << "collapsed, it measures its caption";
  EXPECT_EQ(dialog.relayouts, relayouts);
  EXPECT_TRUE(dialog.toggled.empty());
  EXPECT_EQ(application.Preference("prCg").GetValue(), 0) << "the stored state is left alone";
}

// CollapseOthers collapses one group, searching the children from the last: it passes kept-open
// and already collapsed groups, and in recursive mode tries a child's own nested groups before the
// child itself (index 3 lies inside groups[2]). It returns whether it collapsed one.
TEST(FilterParamGroupTest, CollapseOthersSkipsTheCaptionKeptOpenAndCollapsedGroups) {
  struct Case {
    const char* name;
    bool keepLastOpen;
    bool collapseLast;
    bool recursive;
    int expectedCollapsed;  // index among the children groups, -1 = none
  };
  const Case cases[] = {
      {"last first", false, false, false, 2},
      {"kept open is skipped", true, false, false, 1},
      {"recursive tries a child's own groups first", false, false, true, 3},
      {"collapsed ones are passed", false, true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFilterParamGroup root(nullptr, u"Root");
    std::vector<CFilterParamGroup*> groups;
    for (int i = 0; i < 3; ++i) groups.push_back(AddCollapsible(root, u"G"));
    groups.push_back(AddCollapsible(*groups[2], u"Nested"));
    groups[2]->SetKeptOpen(c.keepLastOpen);
    // With groups[2] already collapsed, the next candidate is groups[1]; groups[2] is expected
    // collapsed by the case's own setup.
    if (c.collapseLast) groups[2]->SetExpanded(false);
    EXPECT_TRUE(root.CollapseOthers(c.recursive));
    for (int i = 0; i < 4; ++i) {
      const bool collapsedHere = i == c.expectedCollapsed || (c.collapseLast && i == 2);
      EXPECT_EQ(groups[static_cast<size_t>(i)]->IsExpanded(), !collapsedHere) << i;
    }
  }
  // Only a kept-open, a folded and a fixed group remain, so nothing qualifies, false is returned
  // and the kept-open group stays expanded.
  CFilterParamGroup root(nullptr, u"Root");
  CFilterParamGroup* kept = AddCollapsible(root, u"Kept");
  kept->SetKeptOpen(true);
  AddCollapsible(root, u"Folded")->SetExpanded(false);
  root.AddGroup(u"Fixed");
  EXPECT_FALSE(root.CollapseOthers(true));
  EXPECT_TRUE(kept->IsExpanded());
}

// While enabling is not allowed, Enable(true) leaves the group, its content and its caption
// disabled; once allowed, the same call enables all of them.
TEST(FilterParamGroupTest, EnablingFollowsTheEnableAllowedFlag) {
  CFilterParamGroup group(nullptr, u"G");
  CPushButton* child = AddButton(&group, 10, 10);
  group.SetEnableAllowed(false);
  group.Enable(true);
  EXPECT_FALSE(group.IsEnabled());
  EXPECT_FALSE(child->IsEnabled());
  EXPECT_FALSE(group.GetCaption()->IsEnabled());
  group.SetEnableAllowed(true);
  group.Enable(true);
  EXPECT_TRUE(child->IsEnabled());
  EXPECT_TRUE(group.GetCaption()->IsEnabled());
}

// Builds one collapsible group at (10, 10, 210, 120); clicks are sent to the group's own window,
// so points are in group coordinates.
class GroupClickTest : public controls_testing::ScriptedDialogTest {
 protected:
  void Build(GroupDialog& dialog) {
    dialog.build = [this](GroupDialog& d) {
      group_ = AddCollapsible(d, u"Smoothing");
      group_->SetRect(RECT{10, 10, 210, 120});
    };
  }
  CFilterParamGroup* group_ = nullptr;
};

// The toggle fires after a delay lying between 100 and 300 ms. A second click within it cancels; a
// click after it starts a new toggle that completes before the dialog ends at 400 ms; a third
// click within the delay starts a toggle again, which then fires.
TEST_F(GroupClickTest, AClickOnTheArrowTogglesAfterTheDelayAndASecondClickCancels) {
  struct Click {
    int64_t delay;  // virtual milliseconds after the previous click
    vl::ui::Point point;
  };
  struct Case {
    const char* name;
    std::vector<Click> clicks;
    bool expandedAtEnd;
  };
  // Points of later clicks lie apart from the first, so that the window layer does not pair them as a double click.
  const Case cases[] = {
      {"one click", {{10, {12, 12}}}, false},
      {"second click within the delay cancels", {{10, {12, 12}}, {100, {20, 20}}}, true},
      {"second click after the delay toggles back", {{10, {12, 12}}, {300, {20, 20}}}, true},
      {"three clicks within the delay toggle once", {{10, {12, 12}}, {50, {20, 20}}, {50, {6, 6}}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedApplication application;
    GroupDialog dialog(application);
    Build(dialog);
    bool pendingAfterFirst = false;
    bool expandedWhilePending = false;
    for (size_t i = 0; i < c.clicks.size(); ++i) {
      const vl::ui::Point point = c.clicks[i].point;
      // The probe after the first click takes 1 ms, so the second click's delay is shortened by 1
      // to keep it measured from the first click.
      Step(c.clicks[i].delay - (i == 1 ? 1 : 0), [&, point] { HeadlessBackend::Click(group_->GetHwnd(), point); });
      if (i == 0) {
        // Samples state 1 ms after the first click, while the toggle is still pending.
        Step(1, [&] {
          pendingAfterFirst = group_->IsTogglePending();
          expandedWhilePending = group_->IsExpanded();
        });
      }
    }
    // 400 ms is past the toggle delay, so any pending toggle has fired or been cancelled before
    // the loop ends.
    Step(400, [&] { dialog.EndWithCancel(); });
    dialog.DoModal(nullptr, u"Test", false);
    EXPECT_TRUE(pendingAfterFirst);
    EXPECT_TRUE(expandedWhilePending) << "nothing changes before the delay";
    EXPECT_EQ(group_->IsExpanded(), c.expandedAtEnd);
    EXPECT_FALSE(group_->IsTogglePending());
  }
}

// A single click on the band beside the arrow does nothing; a double click on the band toggles; a
// double click on the arrow toggles once, not once per click; (100, 60) lies below look 0's 26
// band; a non-collapsible group ignores all of them.
TEST_F(GroupClickTest, ClicksOutsideTheArrowAndOnPlainGroupsDoNothingButADoubleClickOnTheBandToggles) {
  struct Case {
    const char* name;
    vl::ui::Point point;
    bool doubleClick;
    bool collapsible;
    bool expandedAtEnd;
  };
  const Case cases[] = {
      {"single click on the band beside the arrow", {100, 12}, false, true, true},
      {"double click on the band", {100, 12}, true, true, false},
      {"double click on the arrow toggles once", {12, 12}, true, true, false},
      {"double click below the band", {100, 60}, true, true, true},
      {"a group that is not collapsible", {12, 12}, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedApplication application;
    GroupDialog dialog(application);
    Build(dialog);
    Step(10, [&] {
      // Set inside the step, after the dialog's windows exist.
      group_->SetCollapsible(c.collapsible);
      if (c.doubleClick) {
        HeadlessBackend::DoubleClick(group_->GetHwnd(), c.point);
      } else {
        HeadlessBackend::Click(group_->GetHwnd(), c.point);
      }
    });
    Step(400, [&] { dialog.EndWithCancel(); });
    dialog.DoModal(nullptr, u"Test", false);
    EXPECT_EQ(group_->IsExpanded(), c.expandedAtEnd);
  }
}

// A 6 x 2 grid: one column per look at a 130 pitch, expanded in the top row and collapsed in the
// bottom row, each 124 x 94. Only look 2 gets a caption button.
TEST(FilterParamGroupGoldenTest, EveryLookExpandedAndCollapsedInBothThemes) {
  auto build = [](CGenericDialog& d) {
    for (int look = 0; look < 6; ++look) {
      for (int state = 0; state < 2; ++state) {
        auto* group = static_cast<CFilterParamGroup*>(d.AddChild(new CFilterParamGroup(&d, u"Skin Tone")));
        group->SetLook(look);
        group->SetCollapsible(true);
        if (look == 2) group->AddCaptionButton(50, 10001, 0, u"Reset");
        AddButton(group, 60, 20)->SetText(u"Value");
        const int left = 6 + look * 130;
        const int top = 6 + state * 100;
        group->SetRect(RECT{left, top, left + 124, top + 94});
        // Collapsed after SetRect, so the cell keeps its rect and the painting shows the collapsed
        // state within it.
        if (state == 1) group->SetExpanded(false);
      }
    }
  };
  controls_testing::ExpectGoldenInBothThemes("param_groups", [&](int theme, int dpi) {
    // The canvas is 6 + 6 x 130 = 786 wide, matching the grid, and 206 tall for the two rows.
    return controls_testing::PaintDialog(theme, dpi, 6 + 6 * 130, 206, build);
  });
}

// A section as panels build it: a row of buttons in its caption packed at the right, an overlay holding a row of
// round image buttons, and a row packed at the right; beside it a group whose caption bar has its own look.
TEST(FilterParamGroupGoldenTest, PanelSectionsWithCaptionRowsOverlaysAndFarEndRowsInBothThemes) {
  // An unframed look-4 group with no margin or inset, used as a pure layout container in the given
  // direction.
  auto plainGroup = [](CGenericContainer* parent, int direction) {
    auto* group = static_cast<CFilterParamGroup*>(parent->AddChild(new CFilterParamGroup(parent, u"")));
    group->SetFramed(false);
    group->SetLook(4);
    group->SetDirection(direction);
    group->SetMargin(0);
    group->SetFrameInset(0);
    return group;
  };
  // A sized, labelled button with the given frame kind, font kind 7 and padding 3.
  auto button = [](CGenericContainer* parent, const char16_t* text, int width, int height, int kind) {
    CPushButton* made = AddButton(parent, width, height);
    made->SetText(text);
    made->SetFrameKind(kind);
    made->SetFontKind(7);
    made->SetPadding(3);
    return made;
  };
  auto build = [&](CGenericDialog& d) {
    auto* section = static_cast<CFilterParamGroup*>(d.AddChild(new CFilterParamGroup(&d, u"Smoothing")));
    section->SetLook(5);
    section->SetCollapsible(true);
    section->SetMargin(0);
    section->SetFrameInset(10);
    section->SetFarInset(5);
    // kLayoutLeft with far alignment packs the strip of three buttons at the caption bar's right,
    // as the test for the caption strip layout measures.
    CFilterParamGroup* strip = plainGroup(section->GetCaption(), kLayoutLeft);
    strip->SetHAlign(kAlignFar);
    strip->SetVAlign(kAlignFillOffsets);
    strip->SetMargin(2);
    for (const char16_t* text : {u"Normal", u"Medium", u"Strong"}) button(strip, text, 62, 32, 4);
    // A spacer of 3 between the caption and the overlay.
    section->AddSpacer(3);
    CFilterParamGroup* overlay = plainGroup(section, kLayoutOverlay);
    CFilterParamGroup* row = plainGroup(overlay, kLayoutRight);
    row->SetHAlign(kAlignNear);
    row->SetVAlign(kAlignFillOffsets);
    const int images[] = {10008, 10009, 30004};
    for (int image : images) {
      CPushButton* round = button(row, u"", 38, 38, 3);
      round->SetImageId(image);
      round->SetDrawMode(image == 30004 ? 2 : 0);
      if (image == 30004) round->SetTextColor(0x000000u);
    }
    CFilterParamGroup* bar = plainGroup(section, kLayoutLeft);
    bar->SetHeight(40);
    button(bar, u"Cancel", 88, 40, 4)->SetFontKind(6);
    CPushButton* ok = button(bar, u"OK", 88, 40, 4);
    ok->SetFontKind(6);
    ok->SetTextColor(0xFFFFFFu);
    // The section's height comes from its own measured layout, so its children must all be added
    // first.
    section->SetRect(RECT{6, 6, 300, 6 + section->GetLayoutHeight()});

    auto* preview = static_cast<CFilterParamGroup*>(d.AddChild(new CFilterParamGroup(&d, u"Preview")));
    preview->SetLook(5);
    preview->SetMargin(0);
    preview->SetFrameInset(0);
    preview->SetDirection(kLayoutOverlay);
    // The preview drops its caption rule and gives its caption bar look 2, which picks the bar's
    // own background.
    preview->SetCaptionRule(false);
    preview->GetCaption()->SetLook(2);
    // A 120-wide row inside the caption bar; its Undo button is centred vertically within it.
    CFilterParamGroup* tools = plainGroup(preview->GetCaption(), kLayoutRight);
    tools->SetWidth(120);
    tools->SetMargin(2);
    tools->SetVAlign(kAlignFillOffsets);
    button(tools, u"Undo", 60, 34, 4)->SetVAlign(kAlignCentre);
    CFilterParamGroup* body = plainGroup(preview, kLayoutOverlay);
    body->SetHeight(60);
    // As with the section, the height is measured after the body is added.
    preview->SetRect(RECT{310, 6, 520, 6 + preview->GetLayoutHeight()});
  };
  controls_testing::ExpectGoldenInBothThemes("panel_sections", [&](int theme, int dpi) {
    // The extra argument 526 repeats the canvas width.
    return controls_testing::PaintDialog(theme, dpi, 526, 150, build);
  }, 526);
}

}  // namespace
