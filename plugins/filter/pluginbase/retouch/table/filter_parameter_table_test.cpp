/*
 * Pins the default table to a golden file and checks the scaled defaults of a few codes. It also
 * compares the two editions row by row, where only the Use Mask key may differ.
 */
#include "retouch/table/filter_parameter_table.h"

#include <gtest/gtest.h>

#include "app/values/testing/value_table_golden.h"

namespace {

TEST(FilterParameterTable, RowsMatchTheGoldenTable) {
  vl::testing::ExpectMatchesGolden(FilterParameterDefaults(), "filter_parameter_table.golden");
}

TEST(FilterParameterTable, ScaledDefaults) {
  CSDKValueList parameters = FilterParameterDefaults();
  EXPECT_EQ(parameters.GetScaledValueAt(-1, FourCC("vlSh")), 7680);
  EXPECT_EQ(parameters.GetScaledValueAt(-1, FourCC("stvB")), 100);
  parameters.FindByKey(FourCC("stvS"))->SetValue(40);
  EXPECT_EQ(parameters.GetScaledValueAt(-1, FourCC("stvS")), 0);
}

TEST(FilterParameterTable, TheConsoleEditionDiffersOnlyInTheUseMaskKey) {
  const CSDKValueList filterRows = FilterParameterDefaults(FilterTableEdition::kFilter);
  const CSDKValueList consoleRows = FilterParameterDefaults(FilterTableEdition::kConsole);
  // Equal sizes let the loop below pair the two editions' rows by index.
  ASSERT_EQ(filterRows.size(), consoleRows.size());
  for (size_t i = 0; i < filterRows.size(); ++i) {
    const CSDKValue& row = consoleRows.Items()[i];
    if (row.GetCode() == FourCC("stUM")) {
      EXPECT_EQ(row.GetXmlKey(), u"UseMask");
      EXPECT_EQ(filterRows.Items()[i].GetXmlKey(), u"Use Mask");
    } else {
      // Every other row must give the same definition line in both editions.
      EXPECT_EQ(vl::testing::DefinitionLine(row), vl::testing::DefinitionLine(filterRows.Items()[i]));
    }
  }
}

}  // namespace
