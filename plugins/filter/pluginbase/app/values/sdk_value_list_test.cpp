/*
 * Unit tests for the lists and the scaling helpers: integer engine units truncating toward zero,
 * the current-or-index choice, hue wrapping, lookups that need the code in both lists, first-match
 * lookups, and range-checked writes. They also cover the saturating single-precision variant, and
 * copy semantics that keep or replace the list id.
 */
#include "app/values/sdk_value_list.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Only code, range, default and scale vary; every other constructor argument is fixed for these
// tests.
CSDKValue Definition(FourCharCode code, int32_t min, int32_t max, int32_t defaultValue, int32_t scale) {
  return CSDKValue(code, u"n", u"n", u"n", min, max, defaultValue, 1, scale, 0, 2, 2, -1, u"", false);
}

TEST(SDKValueList, ScaledValuesTruncateTowardZero) {
  struct Case {
    int32_t value;
    int32_t scale;
    int32_t step;
    int32_t expected;
  };
  // Each expected value is value x scale x step / 100, truncated. For example, {7, 100, 3} gives
  // 2100 / 100 = 21, and {-3, 128, 1} gives -384 / 100 = -3.
  const Case cases[] = {
      {50, 57344, 1, 28672},  // vlSs
      {-20, 400, 1, -80},     // st4X
      {100, 128, 1, 128},     // stnS
      {20, 500, 1, 100},      // stvB
      {-7, 1200, 1, -84},     // st4W
      {3, 128, 1, 3},
      {-3, 128, 1, -3},
      {5, 0, 1, 0},           // stvS has scale 0
      {7, 100, 3, 21},
  };
  for (const Case& c : cases) {
    CSDKValue definition = Definition(FourCC("test"), -100, 100, 0, c.scale);
    // The step is set after construction so that each case can override the fixed argument.
    definition.SetStep(c.step);
    // The case's value becomes the common value at current index -1, which GetValue then reads.
    CSDKValueData value(FourCC("test"), c.value);
    EXPECT_EQ(GetScaledValue(value, definition, true, -1), c.expected) << c.value << " x " << c.scale;
  }
}

TEST(SDKValueList, ScaledValueReadsTheCurrentOrTheAskedIndex) {
  const CSDKValue definition = Definition(FourCC("stvB"), 0, 40, 20, 500);
  CSDKValueData value(FourCC("stvB"), 20);
  value.SetValueAt(3, 40);
  value.SetIndex(3);
  // Current index 3 holds 40, giving 40 x 500 / 100 = 200. Index -1 holds 20, giving 100.
  EXPECT_EQ(GetScaledValue(value, definition, true, -1), 200);
  EXPECT_EQ(GetScaledValue(value, definition, false, -1), 100);
  // Index 7 has no entry, so it reads the common 20 and gives 100.
  EXPECT_EQ(GetScaledValue(value, definition, false, 7), 100);
}

TEST(SDKValueList, HueValuesWrapOntoTheHueCircle) {
  const CSDKValue hue = Definition(FourCC("vlSh"), 0, 200, 100, 7680);
  struct Case {
    int32_t value;
    int32_t expected;
  };
  // 61 x 7680 / 100 = 4684, minus 4608 is 76. 59 gives 4531 - 4608 = -77, plus 65535 is 65458.
  const Case cases[] = {{100, 3072}, {61, 76}, {60, 0}, {59, 65458}, {0, 60927}};
  for (const Case& c : cases)
    EXPECT_EQ(GetScaledHueValue(CSDKValueData(FourCC("vlSh"), c.value), hue, -1), c.expected) << c.value;
}

TEST(SDKValueList, ParameterValueNeedsTheCodeInBothLists) {
  CSDKValueList definitions;
  definitions.Append(Definition(FourCC("stvB"), 0, 40, 20, 500));
  CSDKValueDataList values;
  values.Append(CSDKValueData(FourCC("stvB"), 10));
  values.Append(CSDKValueData(FourCC("stvM"), 10));
  EXPECT_EQ(GetScaledParameterValue(FourCC("stvB"), values, definitions, true, -1), 50);
  // stvM has a value but no definition, so the result is 0.
  EXPECT_EQ(GetScaledParameterValue(FourCC("stvM"), values, definitions, true, -1), 0);
  EXPECT_EQ(GetScaledParameterValue(FourCC("stvN"), values, definitions, true, -1), 0);
}

TEST(SDKValueList, LookupsByCode) {
  CSDKValueList list;
  list.Append(Definition(FourCC("stvB"), 0, 40, 20, 500));
  list.Append(Definition(FourCC("stvB"), 0, 40, 33, 500));  // a second element with the code is never found
  list.Append(Definition(FourCC("stnS"), 0, 100, 100, 128));
  EXPECT_EQ(list.FindByKey(FourCC("stvB"))->GetValue(), 20);
  EXPECT_EQ(list.FindByKey(FourCC("none")), nullptr);
  EXPECT_EQ(list.GetValueById(FourCC("stvB")), 20);
  EXPECT_EQ(list.GetValueById(FourCC("none")), INT_MAX);
  EXPECT_EQ(list.GetValueByIdAt(4, FourCC("none")), INT_MAX);
  // GetValueByIdAt reads the common 20 and leaves index 4 with its own entry, as the next line
  // checks.
  EXPECT_EQ(list.GetValueByIdAt(4, FourCC("stvB")), 20);
  EXPECT_TRUE(list.FindByKey(FourCC("stvB"))->GetValueMap().contains(4));
  // 100 x 128 / 100 = 128.
  EXPECT_EQ(list.GetScaledValueAt(-1, FourCC("stnS")), 128);
  EXPECT_EQ(list.GetScaledValueAt(-1, FourCC("none")), 0);

  // 41 lies above the maximum of 40 and -1 below the minimum of 0, so both writes are ignored.
  list.SetValueById(FourCC("stvB"), 41);
  EXPECT_EQ(list.GetValueById(FourCC("stvB")), 20);
  list.SetValueById(FourCC("stvB"), -1);
  EXPECT_EQ(list.GetValueById(FourCC("stvB")), 20);
  list.SetValueById(FourCC("stvB"), 40);
  EXPECT_EQ(list.GetValueById(FourCC("stvB")), 40);
  // An absent code neither changes nor appends anything.
  list.SetValueById(FourCC("none"), 1);
  EXPECT_EQ(list.size(), 3u);
}

TEST(SDKValueList, SinglePrecisionScaledValue) {
  CSDKValueList list;
  list.Append(Definition(FourCC("st4W"), -20, 20, -3, 128));
  list.Append(Definition(FourCC("prCg"), 0, INT_MAX, INT_MAX, 100));
  EXPECT_EQ(list.GetScaledValueAt(-1, FourCC("st4W")), -3);  // -3.84 truncated
  // INT_MAX x 100 / 100 in single precision reaches 2147483648, which is clamped to INT_MAX.
  EXPECT_EQ(list.GetScaledValueAt(-1, FourCC("prCg")), INT_MAX);  // saturates instead of overflowing
}

TEST(SDKValueList, CopiesAndBareValues) {
  CSDKValueList definitions;
  definitions.Append(Definition(FourCC("stvN"), -20, 20, 5, 100));
  definitions.Append(Definition(FourCC("stvO"), -20, 20, 6, 100));
  CSDKValueDataList values;
  values.SetId(77);
  values.Append(CSDKValueData(FourCC("gone"), 1));
  // The earlier element is discarded and the id 77 is kept.
  values.AssignFromValues(definitions);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values.GetId(), 77);
  EXPECT_EQ(values.Items()[1].GetCode(), FourCC("stvO"));
  EXPECT_EQ(values.Items()[1].GetValue(), 6);

  CSDKValueDataList other;
  other.Assign(values);
  EXPECT_EQ(other.GetId(), 77);
  CSDKValueDataList valuesOnly;
  valuesOnly.SetId(5);
  // AssignValues copies the two elements but leaves the id 5.
  valuesOnly.AssignValues(values);
  EXPECT_EQ(valuesOnly.GetId(), 5);
  EXPECT_EQ(valuesOnly.size(), 2u);

  CSDKValueList copy;
  copy.Assign(definitions);
  // Changing the copy leaves the original's value at 5, so elements are copied and not shared.
  copy.FindByKey(FourCC("stvN"))->SetValue(1);
  EXPECT_EQ(definitions.GetValueById(FourCC("stvN")), 5);
}

}  // namespace
