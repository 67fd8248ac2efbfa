#include "filterui/presets/filter_preset_drop_down.h"

#include <gtest/gtest.h>

#include "filterui/presets/testing/drop_down_test_support.h"
#include "filterui/presetdialogs/preset_tree.h"

namespace {

using presets_testing::Describe;
using presets_testing::DropDownTest;
using presets_testing::kFine;
using presets_testing::kSelector;

class PresetDropDownTest : public DropDownTest {
 protected:
  PresetDropDownTest() {
    dropDown_ = new CFilterPresetDropDown(&window_, u"Preset", application_.FindParameter(kSelector), nullptr);
    window_.AddChild(dropDown_);
    dropDown_->GetSelectionButton()->SetDefaultText(u"Custom");
    AddPreset(FourCC("setB"), u"Natural", u"Generic Presets", u"Even skin", 4);
    AddPreset(FourCC("setG"), u"Glamour", u"Generic Presets", u"", 12);
    AddPreset(301, u"Mine", u"", u"", -6);
  }
  CTreeControl& Tree() { return *dropDown_->GetTree(); }
  std::u16string Rows() { return Describe(Tree().Root(), Tree().GetSelectedItem()); }
  CTreeItem* Row(int group, int row) { return Tree().Root().GetChild(group)->GetChild(row); }

  CFilterPresetDropDown* dropDown_ = nullptr;
};

TEST_F(PresetDropDownTest, FillListsThePresetsAndSelectsTheCurrentOne) {
  struct Case {
    int32_t selector;
    const char16_t* rows;
    const char16_t* shown;
  };
  const Case cases[] = {
      {FourCC("setG"), u"Generic Presets[Natural|Glamour*]|Custom Presets[Mine]", u"  Glamour"},
      {301, u"Generic Presets[Natural|Glamour]|Custom Presets[Mine*]", u"  Mine"},
      // An id no preset has: nothing selected, the button says so.
      {777, u"Generic Presets[Natural|Glamour]|Custom Presets[Mine]", u"  Custom"},
  };
  for (const Case& c : cases) {
    SetValue(kSelector, c.selector);
    dropDown_->Fill();
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(dropDown_->GetSelectionButton()->GetText(), c.shown);
  }
  // Every row is drawn by the drop-down; preset rows show pictures, group rows do not.
  EXPECT_EQ(Tree().Root().GetChild(0)->GetDrawer(), &dropDown_->GetItemDrawer());
  EXPECT_FALSE(Tree().Root().GetChild(0)->HasThumbnail());
  EXPECT_EQ(Row(1, 0)->GetDrawer(), &dropDown_->GetItemDrawer());
  EXPECT_TRUE(Row(1, 0)->HasThumbnail());
  EXPECT_FALSE(Tree().Root().GetChild(0)->IsSelectable());
}

TEST_F(PresetDropDownTest, CollapsedGroupsStayCollapsedAcrossRefillsAndNewGroupsOpen) {
  dropDown_->Fill();
  Tree().Root().GetChild(0)->SetExpanded(false);
  // The preset manager added a group and a preset to an existing one.
  AddPreset(302, u"Beach", u"Outdoor");
  AddPreset(303, u"Another", u"");
  dropDown_->Fill();
  EXPECT_EQ(Rows(), u"Generic Presets[Natural|Glamour]|Custom Presets[Mine|Another]|Outdoor[Beach]");
  EXPECT_FALSE(Tree().Root().GetChild(0)->IsExpanded());
  EXPECT_TRUE(Tree().Root().GetChild(1)->IsExpanded());
  EXPECT_TRUE(Tree().Root().GetChild(2)->IsExpanded());
}

TEST_F(PresetDropDownTest, ChoosingAPresetAppliesItAndTellsTheWindowOnce) {
  dropDown_->Fill();
  // A click on the row, as the list reports it.
  Tree().SelectItem(Row(0, 1), true, true);
  EXPECT_EQ(Value(kSelector), FourCC("setG"));
  EXPECT_EQ(Value(kFine), 12);
  EXPECT_EQ(window_.presetsApplied, 1);
  EXPECT_EQ(window_.valueNotices, 1);
  EXPECT_EQ(dropDown_->GetSelectionButton()->GetText(), u"  Glamour");
  // The same preset again applies again but the selector did not change: no second notice from the binding.
  dropDown_->OnItemChosen(Row(0, 1));
  EXPECT_EQ(window_.presetsApplied, 2);
  EXPECT_EQ(window_.valueNotices, 1);
  // Another preset; and a group row (or none) is never applied.
  dropDown_->OnItemChosen(Row(1, 0));
  EXPECT_EQ(Value(kFine), -6);
  EXPECT_EQ(window_.valueNotices, 2);
  dropDown_->OnItemChosen(Tree().Root().GetChild(0));
  dropDown_->OnItemChosen(nullptr);
  EXPECT_EQ(Value(kSelector), 301);
  EXPECT_EQ(window_.presetsApplied, 3);
}

TEST_F(PresetDropDownTest, RowsStandForTheirPresets) {
  dropDown_->Fill();
  CTreeItem* natural = Row(0, 0);
  EXPECT_EQ(dropDown_->GetItemId(natural), FourCC("setB"));
  EXPECT_EQ(dropDown_->GetItemName(natural), u"Natural");
  ASSERT_NE(dropDown_->GetItemValues(natural), nullptr);
  EXPECT_EQ(dropDown_->GetItemValues(natural)->FindByKey(kFine)->GetValue(), 4);
  EXPECT_EQ(dropDown_->GetItemValues(Tree().Root().GetChild(0)), nullptr);
  EXPECT_EQ(dropDown_->GetItemId(nullptr), 0);
}

}  // namespace
