/*
 * Unit tests for the observable rules of CSDKValueData: reads falling back to the common value,
 * SetValue touching the current and common entries, indices that stop following the common value
 * once they have an entry, and equality that ignores the code. They also cover entry lists that
 * fall back on reads but not on removal, and the exact state a move leaves behind.
 */
#include "app/values/sdk_value_data.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using ValueMap = CSDKValueData::ValueMap;

// Replacing the whole map through ValueMapRef lets a test start without a -1 entry, which neither
// constructor produces.
CSDKValueData ValueWith(ValueMap values, ValueIndex current = -1) {
  CSDKValueData value;
  value.ValueMapRef() = std::move(values);
  value.SetIndex(current);
  return value;
}

TEST(SDKValueData, ConstructionHoldsTheCommonValue) {
  const CSDKValueData value;
  EXPECT_EQ(value.GetCode(), 0);
  EXPECT_EQ(value.GetIndex(), -1);
  EXPECT_EQ(value.GetValueMap(), (ValueMap{{-1, 0}}));
  EXPECT_EQ(CSDKValueData(FourCC("stvN"), 7).GetValueMap(), (ValueMap{{-1, 7}}));
}

TEST(SDKValueData, ReadsFallBackToTheCommonValue) {
  CSDKValueData value = ValueWith({{-1, 30}});
  EXPECT_EQ(value.GetValueAt(5), 30);
  // An empty map reads 0 at -1 and, through the common fallback, at any other index too.
  EXPECT_EQ(ValueWith({}).GetValueAt(-1), 0);
  EXPECT_EQ(ValueWith({}).GetValueAt(3), 0);
  EXPECT_EQ(value.GetOrCreateValueAt(5), 30);
  EXPECT_EQ(value.GetValueMap(), (ValueMap{{-1, 30}, {5, 30}}));
  CSDKValueData empty = ValueWith({});
  // Creating -1 on an empty map inserts 0 and nothing else.
  EXPECT_EQ(empty.GetOrCreateValueAt(-1), 0);
  EXPECT_EQ(empty.GetValueMap(), (ValueMap{{-1, 0}}));
}

TEST(SDKValueData, SetValueMovesTheCurrentIndexAndTheCommonValue) {
  CSDKValueData indexed = ValueWith({{-1, 30}}, 2);
  indexed.SetValue(7);
  EXPECT_EQ(indexed.GetValueMap(), (ValueMap{{-1, 7}, {2, 7}}));
  EXPECT_EQ(indexed.GetValue(), 7);
  CSDKValueData common = ValueWith({{-1, 30}});
  common.SetValue(7);
  EXPECT_EQ(common.GetValueMap(), (ValueMap{{-1, 7}}));
}

TEST(SDKValueData, AnIndexWithAnEntryNoLongerFollowsTheCommonValue) {
  CSDKValueData value = ValueWith({{-1, 30}});
  value.EnsureIndex(3);
  value.SetCommonValue(40);
  // Index 3 got its own entry of 30 before the common value became 40, so it keeps 30. Index 4 has
  // none and follows the new 40.
  EXPECT_EQ(value.GetValueAt(3), 30);
  EXPECT_EQ(value.GetValueAt(4), 40);
  // MaterializeIndex freezes 4 at 40, so the later change to 50 does not reach it.
  value.MaterializeIndex(4);
  value.SetCommonValue(50);
  EXPECT_EQ(value.GetValueAt(4), 40);
  // Only -1 survives, still holding 50; the entries for 3 and 4 are dropped.
  value.KeepOnlyIndex(-1);
  EXPECT_EQ(value.GetValueMap(), (ValueMap{{-1, 50}}));
  std::vector<ValueIndex> indices;
  ValueWith({{-1, 1}, {0, 2}, {9, 3}}).CollectIndices(indices);
  EXPECT_EQ(indices, (std::vector<ValueIndex>{-1, 0, 9}));
}

TEST(SDKValueData, EqualityIgnoresTheCodeButNotTheIndexOrEntries) {
  CSDKValueData fine(FourCC("stvN"), 0), medium(FourCC("stvO"), 0);
  // Different codes, equal maps and index: equal.
  EXPECT_TRUE(fine.Equals(medium));
  medium.SetIndex(0);
  EXPECT_FALSE(fine.Equals(medium));
  medium.SetIndex(-1);
  medium.AddEntryAt(-1, 5);
  EXPECT_FALSE(fine.Equals(medium));
  fine.AddCommonEntry(5);
  EXPECT_TRUE(fine.Equals(medium));
  // Index 1 would read 0 through the fallback anyway, but an explicit entry still makes the maps
  // differ.
  medium.SetValueAt(1, 0);
  EXPECT_FALSE(fine.Equals(medium));
}

TEST(SDKValueData, EntryListsFallBackAndStayWhenEmptied) {
  CSDKValueData value;
  EXPECT_EQ(value.GetCommonEntries(), nullptr);
  EXPECT_EQ(value.GetEntriesAt(3), nullptr);
  value.AddCommonEntry(11);
  value.AddCommonEntry(12);
  value.AddCommonEntry(11);
  // Index 3 has no list of its own, so it reads the common list.
  ASSERT_NE(value.GetEntriesAt(3), nullptr);
  EXPECT_EQ(*value.GetEntriesAt(3), (ValueEntryList{11, 12, 11}));
  // Index 3 has no list, so nothing is removed, not even from the common list it reads.
  value.RemoveEntryAt(3, 11);  // no fallback when removing
  EXPECT_EQ(value.GetCommonEntries()->size(), 3u);
  value.RemoveCommonEntry(11);
  EXPECT_EQ(*value.GetCommonEntries(), (ValueEntryList{12, 11}));
  value.RemoveCommonEntry(12);
  value.RemoveCommonEntry(11);
  // An emptied list stays in the map, so the pointer is non-null but points to an empty vector.
  ASSERT_NE(value.GetCommonEntries(), nullptr);
  EXPECT_TRUE(value.GetCommonEntries()->empty());
  value.SetValueAt(2, 4);
  value.AddEntryAt(2, 8);
  value.EraseIndex(2);
  EXPECT_FALSE(value.GetValueMap().contains(2));
  EXPECT_FALSE(value.GetEntryMap().contains(2));
}

TEST(SDKValueData, CopiesAreDeepAndMovesEmptyTheSource) {
  CSDKValueData source(FourCC("vlSh"), 100);
  source.SetValueAt(1, 5);
  source.AddCommonEntry(3);
  CSDKValueData copy(source);
  copy.SetValueAt(1, 6);
  EXPECT_EQ(source.GetValueAt(1), 5);
  CSDKValueData assigned;
  assigned.Assign(source);
  EXPECT_TRUE(assigned.Equals(source));
  EXPECT_EQ(assigned.GetCode(), FourCC("vlSh"));
  assigned.Assign(assigned);
  EXPECT_TRUE(assigned.Equals(source));
  source.SetIndex(1);
  // The source's current index is 1, and the moved-to value keeps the entry 1:5.
  CSDKValueData moved(std::move(source));
  EXPECT_EQ(moved.GetValueAt(1), 5);
  EXPECT_EQ(source.GetCode(), FourCC("vlSh"));  // NOLINT: the moved-from state is specified
  // Code and index survive the move; only the two maps are emptied.
  EXPECT_EQ(source.GetIndex(), 1);
  EXPECT_TRUE(source.GetValueMap().empty());
  EXPECT_TRUE(source.GetEntryMap().empty());
}

}  // namespace
