/*
 * Tests the undo/redo drop-down in a fixture that supplies a filter window, an application with
 * presets, and a history built state by state with PushState. Each test fills the list and reads
 * it back through Describe, where "|" separates row titles and "*" marks the selected row. The
 * window fixture records what the drop-down asks of it: the undo and redo steps and the state
 * indices it goes to. This lets the tests check both the rows and the calls.
 */
#include "filterui/presets/undo_redo_drop_down.h"

#include <gtest/gtest.h>

#include "filterui/presets/testing/drop_down_test_support.h"

namespace {

using presets_testing::Describe;
using presets_testing::DropDownTest;
using presets_testing::kFine;
using presets_testing::kMatte;
using presets_testing::kOpacity;
using presets_testing::kSelector;
using presets_testing::kUseMask;

// The drop-down is added to the fixture's window_, which records the undo, redo and go-to calls
// checked below.
class UndoRedoDropDownTest : public DropDownTest {
 protected:
  UndoRedoDropDownTest() { dropDown_ = AddUndoRedoDropDown(&window_, u""); }
  CTreeControl& Tree() { return *dropDown_->GetTree(); }
  std::u16string Rows() { return Describe(Tree().Root(), Tree().GetSelectedItem()); }
  CTreeItem* Row(int index) { return Tree().Root().GetChild(index); }
  // Undo is the down button and Redo the up button.
  bool UndoEnabled() { return dropDown_->GetDownButton()->IsEnabled(); }
  bool RedoEnabled() { return dropDown_->GetUpButton()->IsEnabled(); }

  CUndoRedoDropDown* dropDown_ = nullptr;
};

// kMatte values 3 and -1 lie outside its labels, so they print bare. kFine has a signed range, so
// 5 gets "+" but 0 stays "0". Code 0 passes no definition at all.
TEST_F(UndoRedoDropDownTest, ValuesAreFormattedByTheirKind) {
  const CSDKValueList& parameters = *application_.GetSession()->GetParameters();
  struct Case {
    FourCharCode code;  // 0: no definition
    int32_t value;
    const char16_t* expected;
  };
  const Case cases[] = {
      {kUseMask, 1, u"On"},         {kUseMask, 0, u"Off"},          {kMatte, 1, u"'White'"},
      {kMatte, 3, u"3"},            {kMatte, -1, u"-1"},            {kFine, 5, u"+5"},
      {kFine, 0, u"0"},             {kFine, -7, u"-7"},             {kOpacity, 40, u"40%"},
      {0, 12, u"12"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CUndoRedoDropDown::FormatValue(c.code != 0 ? parameters.FindByKey(c.code) : nullptr, c.value),
              c.expected)
        << c.value;
  }
}

// Even an empty history gets row 0, and it is selected because the current index is -1.
TEST_F(UndoRedoDropDownTest, EmptyHistoryShowsOnlyTheInitialSettingsWithBothStepsOff) {
  dropDown_->Fill();
  dropDown_->UpdateButtonStates();
  EXPECT_EQ(Rows(), u"<initial settings>*");
  EXPECT_FALSE(UndoEnabled());
  EXPECT_FALSE(RedoEnabled());
  EXPECT_EQ(dropDown_->GetUpButton()->GetImageId(), CUndoRedoDropDown::kRedoImage);
  EXPECT_EQ(dropDown_->GetDownButton()->GetDisabledImageId(), CUndoRedoDropDown::kUndoDisabledImage);
}

TEST_F(UndoRedoDropDownTest, RowsSayWhatChangedInEachState) {
  AddPreset(FourCC("setG"), u"Glamour", u"Generic Presets");
  PushState({Change(kFine, 0, 5, u"Fine", u"Detail Smoothing")});
  PushState({Change(kFine, 5, -3, u"Fine", u"Detail Smoothing"), Change(kUseMask, 0, 1, u"Use Mask", u"Enhancements"),
             Change(kOpacity, 10, 40, u"Opacity", u"Enhancements")});
  // A preset application names the preset, whatever else changed with it.
  PushState({Change(kFine, -3, 2, u"Fine", u"Detail Smoothing"), Change(kSelector, 0, FourCC("setG"), u"", u"")});
  // A value outside any group is its own group; the selector pointing at no preset lists nothing.
  PushState({Change(kMatte, 0, 2, u"Matte", u"")});
  PushState({Change(kSelector, FourCC("setG"), 999, u"", u"")});
  dropDown_->Fill();
  // Five states give five rows after row 0. The last one is selected since the current state is
  // the last pushed.
  EXPECT_EQ(Rows(), u"<initial settings>|Detail Smoothing|Multiple Group Changes|Preset|Matte|Multiple Group Changes*");
  EXPECT_EQ(Row(1)->GetSecondText(), u"Fine from 0 to +5");
  EXPECT_EQ(Row(3)->GetSecondText(), u"Glamour");
  EXPECT_EQ(Row(4)->GetSecondText(), u"Matte from 'None' to 'Black'");
  // Pictures for the states of one group and for presets; the rows of several groups list their lines instead.
  for (int row : {1, 3, 4}) {
    EXPECT_TRUE(Row(row)->HasThumbnail()) << row;
    EXPECT_EQ(Row(row)->GetDrawer(), &dropDown_->GetItemDrawer()) << row;
  }
  EXPECT_FALSE(Row(0)->HasThumbnail());
  EXPECT_EQ(Row(2)->GetDrawer(), &dropDown_->GetHistoryDrawer());
  // Groups come in ordinal order (Detail Smoothing before Enhancements). Texts within a group keep
  // the state's order (Use Mask before Opacity).
  const CHistoryTreeItemDrawer::LineSet* lines = dropDown_->GetHistoryDrawer().GetLines(Row(2));
  ASSERT_NE(lines, nullptr);
  std::u16string shown;
  for (const auto& line : *lines) shown += (line.header ? u"#" : u"") + line.text + u";";
  EXPECT_EQ(shown,
            u"#Detail Smoothing;Fine from +5 to -3;#Enhancements;Use Mask from Off to On;Opacity from 10% to 40%;");
  // Row 5 holds only a selector naming no preset, so it is a multiple-groups row with no lines.
  EXPECT_EQ(dropDown_->GetHistoryDrawer().GetLines(Row(5)), nullptr);
}

TEST_F(UndoRedoDropDownTest, ChoosingARowGoesToItsStateAndTheSelectionFollowsTheHistory) {
  for (int32_t value : {1, 2, 3}) PushState({Change(kFine, value - 1, value, u"Fine", u"Detail Smoothing")});
  dropDown_->Fill();
  EXPECT_EQ(Tree().GetSelectedItem(), Row(3));
  struct Case {
    int row;
    int state;
    int32_t fine;
  };
  // Row 0 is the initial state (-1); every other row its state's index.
  const Case cases[] = {{1, 0, 1}, {0, -1, 0}, {3, 2, 3}};
  for (const Case& c : cases) {
    // Selecting with byClick true goes through OnListSelection to the window's GoToHistoryState.
    Tree().SelectItem(Row(c.row), true, true);
    ASSERT_FALSE(window_.goneTo.empty());
    EXPECT_EQ(window_.goneTo.back(), c.state);
    EXPECT_EQ(Value(kFine), c.fine);
    // Refilling must select the chosen row again, because the selection follows the history's
    // current index.
    dropDown_->Fill();
    EXPECT_EQ(Tree().GetSelectedItem(), Row(c.row));
  }
  // Each row stands for its state's full values, row 0 for the base values.
  EXPECT_EQ(dropDown_->GetItemValues(Row(0)), &History().GetBaseValues());
  // A row gives its state's full values, not only its changes.
  EXPECT_EQ(dropDown_->GetItemValues(Row(2))->FindByKey(kFine)->GetValue(), 2);
  EXPECT_EQ(dropDown_->GetItemId(Row(2)), 2);
}

TEST_F(UndoRedoDropDownTest, StepButtonsUndoAndRedoThroughTheWindowAndFollowWhatIsPossible) {
  PushState({Change(kFine, 0, 4, u"Fine", u"Detail Smoothing")});
  PushState({Change(kFine, 4, 9, u"Fine", u"Detail Smoothing")});
  dropDown_->Fill();
  dropDown_->UpdateButtonStates();
  EXPECT_TRUE(UndoEnabled());
  EXPECT_FALSE(RedoEnabled());
  struct Step {
    bool undo;
    int32_t fine;
    bool undoEnabled, redoEnabled;
    const char16_t* rows;
  };
  const Step steps[] = {
      {true, 4, true, true, u"<initial settings>|Detail Smoothing*|Detail Smoothing"},
      {true, 0, false, true, u"<initial settings>*|Detail Smoothing|Detail Smoothing"},
      {false, 4, true, true, u"<initial settings>|Detail Smoothing*|Detail Smoothing"},
      {false, 9, true, false, u"<initial settings>|Detail Smoothing|Detail Smoothing*"},
  };
  for (const Step& step : steps) {
    // As the buttons' clicks do: a step only when it is possible.
    if (step.undo) {
      ASSERT_TRUE(dropDown_->CanStepDown());
      dropDown_->StepDown();
    } else {
      ASSERT_TRUE(dropDown_->CanStepUp());
      dropDown_->StepUp();
    }
    EXPECT_EQ(Value(kFine), step.fine);
    EXPECT_EQ(UndoEnabled(), step.undoEnabled);
    EXPECT_EQ(RedoEnabled(), step.redoEnabled);
    EXPECT_EQ(Rows(), step.rows);
  }
  // The window records every step in call order.
  EXPECT_EQ(window_.steps, (std::vector<std::string>{"undo", "undo", "redo", "redo"}));
}

// With a null parent and no owner, Window() finds no filter window, and AddUndoRedoDropDown
// refuses a null group.
TEST_F(UndoRedoDropDownTest, OutsideAFilterWindowNothingCanStep) {
  CGenericContainer* detached = nullptr;
  CUndoRedoDropDown alone(detached, u"", nullptr);
  EXPECT_FALSE(alone.CanStepUp());
  EXPECT_FALSE(alone.CanStepDown());
  EXPECT_EQ(AddUndoRedoDropDown(nullptr, u""), nullptr);
}

}  // namespace
