/*
 * Unit tests for CSDKValue. They check that the definition constructor stores the default as the
 * common value without clamping it, and that ResetToDefault writes both the current and common
 * entries. They also check that external storage takes over reads and writes while it is set, and
 * that Assign copies every definition field from another definition but only the values from bare
 * value data. A table fixes IsInGroups for combinations of flag words and group masks.
 */
#include "app/values/sdk_value.h"

#include <gtest/gtest.h>

namespace {

// A default-constructed value with only its flag word set, as the group table needs.
CSDKValue WithFlags(int32_t flags) {
  CSDKValue value;
  value.SetFlags(flags);
  return value;
}

TEST(SDKValue, DefinitionConstructorStoresTheDefaultAsCommonValue) {
  const CSDKValue definition(FourCC("stvB"), u"Threshold", u"Threshold long", u"Description", 0, 40, 45, 1, 500,
                             kValueKindNumber, kValueLevelParameter, 2, -1, u"Threshold", false);
  EXPECT_EQ(definition.GetValueMap(), (CSDKValueData::ValueMap{{-1, 45}}));  // outside the range, unchanged
  EXPECT_EQ(definition.GetIndex(), -1);
  EXPECT_EQ(definition.GetFlags(), 0);
  EXPECT_EQ(definition.GetParentGroup(), 2);
  EXPECT_EQ(definition.GetDisplayName(), u"Threshold long");
  EXPECT_TRUE(definition.GetChoices().empty());

  // The default constructor uses -1 for level, parent group and reserved, and 0 as the common
  // value.
  const CSDKValue empty;
  EXPECT_EQ(empty.GetLevel(), -1);
  EXPECT_EQ(empty.GetParentGroup(), -1);
  EXPECT_EQ(empty.GetReserved(), -1);
  EXPECT_EQ(empty.GetValueMap(), (CSDKValueData::ValueMap{{-1, 0}}));
}

TEST(SDKValue, ResetToDefaultSetsCurrentAndCommonValue) {
  CSDKValue value(FourCC("prBl"), u"Brightness", u"Brightness", u"Brightness", 0, 100, 80, 1, 100, 0, 0, -1, -1,
                  u"", false);
  value.SetValue(3);
  value.SetIndex(4);
  // The current index is 4 here, so reset writes 80 to index 4 and to the common value, replacing
  // the 3 written earlier.
  value.ResetToDefault();
  EXPECT_EQ(value.GetValueAt(4), 80);
  EXPECT_EQ(value.GetCommonValue(), 80);
}

TEST(SDKValue, ExternalStorageTakesReadsAndWritesWhileSet) {
  CSDKValue value(FourCC("prBl"), u"Brightness", u"Brightness", u"Brightness", 0, 100, 80, 1, 100, 0, 0, -1, -1,
                  u"", false);
  int32_t storage = 7;
  // While the pointer is set, GetValue reads the pointee and SetValue writes to it.
  value.SetValueStorage(&storage);
  EXPECT_EQ(value.GetValue(), 7);
  value.SetValue(12);
  EXPECT_EQ(storage, 12);
  EXPECT_EQ(value.GetCommonValue(), 80) << "the value's own entries stay untouched";
  value.SetValueStorage(nullptr);
  // Once the pointer is cleared, reads return to the value's own entries, whose common value
  // stayed 80.
  EXPECT_EQ(value.GetValue(), 80);
}

TEST(SDKValue, AssignCopiesEveryDefinitionField) {
  CSDKValue source(FourCC("vlMs"), u"Mask", u"Mask", u"Mask", 0, 10, 0, 1, 100, 0, 2, 3, -1, u"SkinColorMask", true);
  source.AddChoice(u"One");
  source.AddLinkedCode(FourCC("vlSh"));
  source.SetFlags(0x800000);
  CSDKValue target;
  target.Assign(source);
  EXPECT_EQ(target.GetXmlKey(), u"SkinColorMask");
  EXPECT_EQ(target.GetChoices(), source.GetChoices());
  EXPECT_EQ(target.GetLinkedCodes(), source.GetLinkedCodes());
  EXPECT_EQ(target.GetFlags(), 0x800000);
  EXPECT_TRUE(target.GetPerIndexFlag());
  EXPECT_EQ(target.GetMax(), 10);
  // Assigning bare value data leaves the definition alone.
  CSDKValueData bare(FourCC("vlMs"), 9);
  target.Assign(bare);
  // The value of 9 comes from the bare data's common entry.
  EXPECT_EQ(target.GetValue(), 9);
  EXPECT_EQ(target.GetXmlKey(), u"SkinColorMask");
}

TEST(SDKValue, GroupMembership) {
  struct Case {
    int32_t flags;
    int32_t mask;
    bool member;
  };
  // Each case pairs a flag word with one mask and the expected IsInGroups result. One flag word
  // can answer differently per mask: 0xD90000 is in the last-used and script groups but not in
  // presets, undo or refresh.
  const Case cases[] = {
      {0, kGroupPresets, true},
      {0x800000, kGroupPresets, true},
      {0xD90000, kGroupPresets, false},
      {0x1FF0000, kGroupPresets, false},
      {0x800000, kGroupBracketing, false},
      {0xD90000, kGroupLastUsed, true},
      {0xD90000, kGroupScript, true},
      {0xD90000, kGroupUndo, false},
      {0xD90000, kGroupRefresh, false},
      {0x1FB0000, kGroupScript, true},
      {0x1FB0000, kGroupLastUsed, false},
      {0x10, kGroupUndo, true},       // an explicit membership
      {0x10, kGroupPresets, false},   // explicit memberships drop the implicit ones
      {0x100000, kExcludeKeepInAllStates, true},
      {0xD90000, kExcludeKeepInAllStates, true},
      {0x800000, kExcludeKeepInAllStates, false},
      {0, kExcludeKeepInAllStates, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WithFlags(c.flags).IsInGroups(c.mask), c.member) << std::hex << c.flags << " " << c.mask;
}

}  // namespace
