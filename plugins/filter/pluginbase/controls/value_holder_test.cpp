/*
 * Tests CValueHolder against real CSDKValue definitions. A table of ranges, steps and styles is
 * checked against the tooltip text, along with the empty holder's tooltip and truncation into a
 * short buffer. A second test reads and writes through the definition's common value, an indexed
 * value, an external int storage, a plain int variable and a holder with nothing bound.
 */
#include "controls/value_holder.h"

#include <gtest/gtest.h>

#include <climits>

#include "app/values/sdk_value.h"

namespace {

// Only min, max, step and kind vary; the third string is the name the tooltips show.
CSDKValue Definition(int32_t min, int32_t max, int32_t step, int32_t kind) {
  return CSDKValue(FourCC("vlSa"), u"Amount", u"Smoothing Amount", u"", min, max, 0, step, 100, kind, 2, -1, -1,
                   u"Amount", false);
}

TEST(ValueHolderTest, TooltipByStyleRangeAndStep) {
  struct Case {
    int32_t min, max, step;
    int style;
    const char16_t* expected;
  };
  // The ranges are multiplied by the step. For example, -50..50 with step 2 shows -100...100, and
  // INT_MIN..INT_MAX with step 100 gives -214748364800, which only fits because the product is
  // wider than 32 bits. A 0..1 range shows the name alone for non-percent styles, such as style 7,
  // while style 9 falls back to plain numbers.
  const Case cases[] = {
      {0, 100, 1, 0, u"Smoothing Amount (0...100)"},
      {0, 100, 1, 1, u"Smoothing Amount (0%...100%)"},
      {-50, 50, 2, 2, u"Smoothing Amount (-100...100)"},
      {-50, 50, 2, 3, u"Smoothing Amount (-100%...100%)"},
      {0, 1, 1, 0, u"Smoothing Amount"},
      {0, 1, 5, 1, u"Smoothing Amount (0%...5%)"},
      {0, 1, 1, 7, u"Smoothing Amount"},
      {0, 40, 5, 9, u"Smoothing Amount (0...200)"},
      {INT_MIN, INT_MAX, 100, 0, u"Smoothing Amount (-214748364800...214748364700)"},
  };
  for (const Case& c : cases) {
    CSDKValue definition = Definition(c.min, c.max, c.step, 0);
    CValueHolder holder(&definition, c.style);
    EXPECT_EQ(BuildTooltipText(holder), c.expected);
  }
  CValueHolder empty;
  EXPECT_EQ(BuildTooltipText(empty), u"");

  CSDKValue definition = Definition(0, 100, 1, 0);
  CValueHolder holder(&definition, 1);
  // A capacity of 6 leaves room for 5 characters and the terminator.
  char16_t small[6];
  holder.BuildTooltip(small, 6);
  EXPECT_EQ(std::u16string(small), u"Smoot") << "cut to the capacity and terminated";
}

TEST(ValueHolderTest, ReadsAndWritesTheDefinitionAtItsIndexOrTheVariable) {
  CSDKValue definition = Definition(0, 100, 1, kValueKindSigned);
  CValueHolder holder(&definition, -1);
  EXPECT_EQ(holder.GetStyle(), kValueKindSigned) << "style -1 takes the definition's kind";
  holder.SetValue(140);
  EXPECT_EQ(definition.GetValue(), 140) << "no clamping in the holder";
  holder.SetIndex(3);
  // Index 3 has not been written yet, so it reads the common value 140 set through index -1.
  EXPECT_EQ(holder.GetValue(), 140) << "a new index starts from the common value";
  holder.SetValue(7);
  EXPECT_EQ(definition.GetValueAt(3), 7);
  EXPECT_EQ(definition.GetCommonValue(), 140);
  EXPECT_EQ(holder.GetMin(), 0);
  EXPECT_EQ(holder.GetMax(), 100);

  int32_t storage = 9;
  holder.SetIndex(-1);
  holder.SetValueStorage(&storage);
  EXPECT_EQ(holder.GetValue(), 9) << "the definition now keeps its value in the int";
  holder.SetValue(11);
  EXPECT_EQ(storage, 11);
  // Detaches the local int from the definition before the test moves on to other holders.
  definition.SetValueStorage(nullptr);

  int32_t variable = 4;
  CValueHolder overInt(&variable, -1);
  EXPECT_EQ(overInt.GetStyle(), 0);
  overInt.SetRawMin(-5);
  overInt.SetRawMax(5);
  EXPECT_EQ(overInt.GetMin(), -5);
  EXPECT_EQ(overInt.GetMax(), 5);
  overInt.SetValue(3);
  EXPECT_EQ(variable, 3);
  int32_t other = 8;
  overInt.SetValueStorage(&other);
  EXPECT_EQ(overInt.GetValue(), 8);

  CValueHolder empty;
  empty.SetValue(5);
  EXPECT_EQ(empty.GetValue(), 0) << "reads give 0 and writes are dropped with nothing bound";
  EXPECT_EQ(empty.GetIndex(), -1);
}

}  // namespace
