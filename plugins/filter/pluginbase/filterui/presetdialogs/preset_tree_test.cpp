#include "filterui/presetdialogs/preset_tree.h"

#include <gtest/gtest.h>

#include "controls/tree_control.h"
#include "filterui/presetdialogs/testing/preset_test_application.h"

namespace {

using presetdialogs_testing::PresetDialogTest;

// The rows under a parent as "text[children]" joined by "|".
std::u16string Describe(CTreeItem& parent) {
  std::u16string out;
  for (CTreeItem& child : parent.Children()) {
    if (!out.empty()) out += u"|";
    out += child.GetText();
    if (child.HasChildren()) out += u"[" + Describe(child) + u"]";
  }
  return out;
}

class PresetTreeTest : public PresetDialogTest {
 protected:
  void SetUp() override {
    PresetDialogTest::SetUp();
    application_.GetPresets()->clear();
  }
  CPreset& AddPreset(int64_t id, const char16_t* name, const char16_t* group, const char16_t* notes = u"") {
    CPreset preset(&application_, name, group, notes);
    preset.SetId(id);
    preset.Append(CSDKValueData(FourCC("vlSx"), 30));
    application_.GetPresets()->push_back(preset);
    return application_.GetPresets()->back();
  }

  CTreeControl tree_{nullptr, u"", true, false};
};

TEST_F(PresetTreeTest, GroupsComeInOrderWithTheirPresetsInStoredOrder) {
  // Stored order as the application keeps it: built-ins first, then the files.
  AddPreset(FourCC("setB"), u"Natural", u"Generic Presets");
  AddPreset(FourCC("setG"), u"Glamour", u"Generic Presets");
  AddPreset(101, u"Zeta", u"Mine");
  AddPreset(102, u"Loose", u"");
  AddPreset(103, u"Alpha", u"Mine");
  AddPreset(104, u"Outdoor", u"Albums");
  struct Case {
    bool genericFirst;
    const char16_t* expected;
  };
  const Case cases[] = {
      // The built-in group leads even though "Albums" and "Custom Presets" sort before it.
      {true, u"Generic Presets[Natural|Glamour]|Custom Presets[Loose]|Albums[Outdoor]|Mine[Zeta|Alpha]"},
      // Without the flag every group takes its place by name; the group without a name sorts first.
      {false, u"Custom Presets[Loose]|Albums[Outdoor]|Generic Presets[Natural|Glamour]|Mine[Zeta|Alpha]"},
  };
  for (const Case& c : cases) {
    FillPresetTree(application_, tree_, false, false, c.genericFirst);
    EXPECT_EQ(Describe(tree_.Root()), c.expected);
  }
}

TEST_F(PresetTreeTest, RowsCarryTheirPresetsAndGroupRowsFollowTheSelectableFlag) {
  CPreset& glamour = AddPreset(FourCC("setG"), u"Glamour", u"Generic Presets", u"Soft light");
  for (bool selectable : {false, true}) {
    FillPresetTree(application_, tree_, selectable, false, true);
    CTreeItem* group = tree_.Root().GetChild(0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->IsSelectable(), selectable);
    EXPECT_TRUE(group->IsExpanded());
    EXPECT_EQ(GetItemPreset(group), nullptr);
    CTreeItem* row = group->GetChild(0);
    EXPECT_EQ(GetItemPreset(row), &glamour);
    EXPECT_EQ(row->GetSecondText(), u"Soft light");
    EXPECT_TRUE(row->IsSelectable());
  }
  // A refill drops the old rows and the selection.
  tree_.SelectItem(tree_.Root().GetChild(0)->GetChild(0), false, false);
  application_.GetPresets()->clear();
  FillPresetTree(application_, tree_, false, true, true);
  EXPECT_EQ(tree_.Root().GetChildCount(), 0);
  EXPECT_EQ(tree_.GetSelectedItem(), nullptr);
}

TEST_F(PresetTreeTest, FinderMatchesPresetRowsByIdAndNeverAGroupRow) {
  AddPreset(FourCC("setB"), u"Natural", u"Generic Presets");
  AddPreset(202, u"Mine", u"Custom");
  FillPresetTree(application_, tree_, false, false, true);
  struct Case {
    int64_t id;
    const char16_t* expected;  // the text of the row found, or null
  };
  // Id 0 is what a group row's missing preset would read as.
  const Case cases[] = {{FourCC("setB"), u"Natural"}, {202, u"Mine"}, {0, nullptr}, {999, nullptr}};
  for (const Case& c : cases) {
    CPresetTreeItemFinder finder(c.id);
    CTreeItem* found = tree_.Root().FindItem(finder);
    if (c.expected == nullptr) {
      EXPECT_EQ(found, nullptr) << c.id;
    } else {
      ASSERT_NE(found, nullptr) << c.id;
      EXPECT_EQ(found->GetText(), c.expected);
    }
  }
}

}  // namespace
