/*
 * Tests CHistory, the undo states kept by the application's session. The fixture fixes the wall
 * clock and defines the filter parameters. It then copies their starting values into the history's
 * base values and makes changes the way the filter window does. The tests check how changes close
 * in time merge into one state, how undo and redo restore values, how a change after undo drops
 * the later states, how AddValueToAllStates spreads a live value, and how Truncate shortens the
 * list.
 */
#include "app/history.h"

#include <gtest/gtest.h>

#include "app/application.h"
#include "platform/os/clock.h"
#include "retouch/filter_parameters.h"

namespace {

class HistoryTest : public ::testing::Test {
 protected:
  // clock_ is declared before scoped_ and application_, so the manual clock exists before scoped_
  // takes it, and the history is built only afterwards; every time stamp below counts from
  // 1'700'000'000'000.
  HistoryTest() : clock_(1'700'000'000'000), scoped_(clock_) {
    DefineFilterParameters(application_);
    // The base values are the state before any push: going back to index -1 restores them, which
    // is why stvB reads 20 after a full undo.
    History().GetBaseValues().AssignFromValues(Parameters());
  }
  CHistory& History() { return *application_.GetSession()->GetHistory(); }
  CSDKValueList& Parameters() { return *application_.GetSession()->GetParameters(); }
  int32_t Value(const char (&code)[5]) { return Parameters().FindByKey(FourCC(code))->GetValue(); }

  // What the filter window does on a change: set the value, then push the state.
  void Change(const char (&code)[5], int32_t value) {
    CSDKValue& parameter = *Parameters().FindByKey(FourCC(code));
    // The old value is read before SetValue so the changed value carries both; when changes merge,
    // the first change's previous value (20) is the one kept.
    const int32_t previous = parameter.GetValue();
    parameter.SetValue(value);
    CHistoryEntry state;
    state.changedValues.emplace_back(parameter, previous, parameter.GetName(), u"group");
    state.values.AssignFromValues(Parameters());
    History().Push(state);
  }

  vl::os::ManualClock clock_;
  vl::os::ScopedClock scoped_;
  CApplication application_;
};

TEST_F(HistoryTest, EmptyHistory) {
  EXPECT_FALSE(History().CanUndo());
  EXPECT_FALSE(History().CanRedo());
  // With no states the current index is already -1, and GoTo returns false for the index it is
  // already at.
  EXPECT_FALSE(History().GoTo(-1));
  EXPECT_EQ(History().GetCurrentIndex(), -1);
}

TEST_F(HistoryTest, ChangesWithin500MillisecondsOfEachOtherMerge) {
  Change("stvB", 21);
  clock_.Advance(200);
  Change("stvB", 22);
  clock_.Advance(200);
  Change("stvB", 23);
  ASSERT_EQ(History().size(), 1u);
  // The first three changes each come 200 ms after the last, so they merge and the state's time
  // stamp moves to the third (…400); this change comes 600 ms after that one and starts a second
  // state.
  clock_.Advance(600);
  Change("stvB", 24);
  ASSERT_EQ(History().size(), 2u);
  const CHistoryEntry& merged = History().Items()[0];
  ASSERT_EQ(merged.changedValues.size(), 1u);
  EXPECT_EQ(merged.changedValues[0].GetValue(), 23);
  EXPECT_EQ(merged.changedValues[0].GetPreviousValue(), 20);
  EXPECT_EQ(merged.values.FindByKey(FourCC("stvB"))->GetValue(), 23);
  EXPECT_EQ(merged.timeStamp, 1'700'000'000'400);
}

TEST_F(HistoryTest, MergedChangesOfDifferentParametersShareOneState) {
  Change("stvN", 3);
  clock_.Advance(300);
  Change("stvO", 4);
  ASSERT_EQ(History().size(), 1u);
  EXPECT_EQ(History().Items()[0].changedValues.size(), 2u);
}

TEST_F(HistoryTest, AClockSetBackStartsANewState) {
  Change("stvN", 3);
  clock_.SetWallMilliseconds(1'700'000'000'000 - 10);
  Change("stvN", 4);
  EXPECT_EQ(History().size(), 2u);
}

TEST_F(HistoryTest, UndoAndRedo) {
  Change("stvB", 30);
  EXPECT_TRUE(History().CanUndo());
  EXPECT_FALSE(History().CanRedo());
  ASSERT_TRUE(History().StepBack(1));
  EXPECT_EQ(Value("stvB"), 20);
  EXPECT_EQ(History().GetCurrentIndex(), -1);
  EXPECT_TRUE(History().CanRedo());
  ASSERT_TRUE(History().Step(1));
  EXPECT_EQ(Value("stvB"), 30);
  EXPECT_FALSE(History().GoTo(0));  // the current state
  EXPECT_FALSE(History().GoTo(1));
  EXPECT_FALSE(History().GoTo(-2));
}

TEST_F(HistoryTest, ANewChangeAfterUndoDropsTheRedoStates) {
  for (int i = 0; i < 4; ++i) {
    Change("stvB", 30 + i);
    clock_.Advance(1000);
  }
  // Four states, one second apart, hold 30 to 33 at indices 0 to 3, and two steps back lands on
  // index 1; the next change drops indices 2 and 3 and appends, leaving three states.
  ASSERT_TRUE(History().StepBack(2));
  EXPECT_EQ(Value("stvB"), 31);
  Change("stvN", 5);
  ASSERT_EQ(History().size(), 3u);
  EXPECT_EQ(History().GetCurrentIndex(), 2);

  // Within 500 ms of the current state's time stamp the change merges into it instead.
  ASSERT_TRUE(History().StepBack(1));
  // Back at index 1 and 100 ms after its stamp, the change merges into that state and the state at
  // index 2 is dropped.
  clock_.SetWallMilliseconds(History().Items()[1].timeStamp + 100);
  Change("stvO", 6);
  ASSERT_EQ(History().size(), 2u);
  EXPECT_EQ(History().GetCurrentIndex(), 1);
  EXPECT_EQ(History().Items()[1].changedValues.size(), 2u);
}

TEST_F(HistoryTest, ValuesOutsideTheUndoGroupKeepTheirLiveValue) {
  Change("stvB", 30);
  clock_.Advance(1000);
  Parameters().FindByKey(FourCC("pdOu"))->SetValue(2);  // an output option, not undone
  Change("stvB", 31);
  // Only the undo group is restored: stvB returns to 20 while pdOu keeps its live 2, although
  // state 0 was taken before pdOu changed.
  ASSERT_TRUE(History().GoTo(-1));
  EXPECT_EQ(Value("stvB"), 20);
  EXPECT_EQ(Value("pdOu"), 2);
  ASSERT_TRUE(History().GoTo(1));
  EXPECT_EQ(Value("pdOu"), 2);
}

TEST_F(HistoryTest, AValueKeptInAllStatesReachesEveryState) {
  Change("stvB", 30);
  clock_.Advance(1000);
  Change("stvB", 31);
  Parameters().FindByKey(FourCC("pdNo"))->SetValue(55);
  History().AddValueToAllStates(FourCC("pdNo"));
  for (const CHistoryEntry& state : History()) EXPECT_EQ(state.values.FindByKey(FourCC("pdNo"))->GetValue(), 55);
  EXPECT_EQ(History().GetBaseValues().FindByKey(FourCC("pdNo"))->GetValue(), 55);
  History().AddValueToAllStates(FourCC("none"));  // nothing happens

  CHistory alone;  // without an owner there are no live values
  alone.AddValueToAllStates(FourCC("pdNo"));
  EXPECT_TRUE(alone.GetBaseValues().empty());
}

TEST_F(HistoryTest, Truncate) {
  for (int i = 0; i < 3; ++i) {
    Change("stvB", 30 + i);
    clock_.Advance(1000);
  }
  // From three states at indices 0 to 2, Truncate(1) leaves two at index 1; a count of 5, more
  // than there are, and later -1 on one state both empty the history at index -1.
  History().Truncate(1);
  EXPECT_EQ(History().size(), 2u);
  EXPECT_EQ(History().GetCurrentIndex(), 1);
  History().Truncate(5);
  EXPECT_EQ(History().size(), 0u);
  EXPECT_EQ(History().GetCurrentIndex(), -1);
  Change("stvB", 40);
  History().Truncate(-1);
  EXPECT_TRUE(History().empty());
  EXPECT_EQ(History().GetCurrentIndex(), -1);
}

}  // namespace
