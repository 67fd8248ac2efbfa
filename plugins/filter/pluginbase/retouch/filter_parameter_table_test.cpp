/*
 * Checks the filter's parameter table: its rows against a stored golden listing, some scaled
 * defaults, that the console edition differs from the filter edition only in the Use Mask key, and
 * that the definition pass lets the image engine prepare its smoothing tables only once all 41
 * rows are in the session.
 */
#include "retouch/filter_parameter_table.h"

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/testing/value_table_golden.h"

namespace {

// Stands in for the image engine. It records how many parameters the session holds at the moment
// PrepareSmoothingTables runs, and its other overrides do nothing.
class RecordingEngine final : public CGenericImageFilter {
 public:
  explicit RecordingEngine(CApplication& application) : application_(application) {}
  bool Process() override { return true; }
  void Cancel() override {}
  bool PrepareSmoothingTables() override {
    parametersWhenPrepared = application_.GetSession()->GetParameters()->size();
    return true;
  }
  CProcessingParams* GetParameterBlock() override { return nullptr; }
  size_t parametersWhenPrepared = 0;

 private:
  CApplication& application_;
};

TEST(FilterParameterTable, RowsMatchTheGoldenTable) {
  CApplication application;
  DefineFilterParameterTable(application);
  vl::testing::ExpectMatchesGolden(*application.GetSession()->GetParameters(), "filter_parameter_table.golden");
}

TEST(FilterParameterTable, ScaledDefaults) {
  CApplication application;
  DefineFilterParameterTable(application);
  CSDKValueList& parameters = *application.GetSession()->GetParameters();
  EXPECT_EQ(parameters.GetScaledValueAt(-1, FourCC("vlSh")), 7680);
  EXPECT_EQ(parameters.GetScaledValueAt(-1, FourCC("stvB")), 100);
  parameters.FindByKey(FourCC("stvS"))->SetValue(40);
  EXPECT_EQ(parameters.GetScaledValueAt(-1, FourCC("stvS")), 0);
}

TEST(FilterParameterTable, TheConsoleEditionDiffersOnlyInTheUseMaskKey) {
  CApplication filter, console;
  DefineFilterParameterTable(filter, FilterTableEdition::kFilter);
  DefineFilterParameterTable(console, FilterTableEdition::kConsole);
  const CSDKValueList& filterRows = *filter.GetSession()->GetParameters();
  const CSDKValueList& consoleRows = *console.GetSession()->GetParameters();
  ASSERT_EQ(filterRows.size(), consoleRows.size());
  for (size_t i = 0; i < filterRows.size(); ++i) {
    const CSDKValue& row = consoleRows.Items()[i];
    // Only the stUM row may differ between the editions, and only in its key; every other row must
    // give the same full definition line in both.
    if (row.GetCode() == FourCC("stUM")) {
      EXPECT_EQ(row.GetXmlKey(), u"UseMask");
      EXPECT_EQ(filterRows.Items()[i].GetXmlKey(), u"Use Mask");
    } else {
      EXPECT_EQ(vl::testing::DefinitionLine(row), vl::testing::DefinitionLine(filterRows.Items()[i]));
    }
  }
}

TEST(FilterParameterTable, TheEnginePreparesItsTablesAfterTheLastRow) {
  CApplication application;
  auto* engine = new RecordingEngine(application);
  application.SetImageFilter(engine);  // the application owns and deletes it
  DefineFilterParameters(application);
  // A count of 41 proves the tables were prepared after the last row was added, not part way
  // through the table.
  EXPECT_EQ(engine->parametersWhenPrepared, 41u);

  // With no engine set, the pass still defines the whole table and there is nothing to prepare.
  CApplication withoutEngine;
  DefineFilterParameters(withoutEngine);
  EXPECT_EQ(withoutEngine.GetSession()->GetParameters()->size(), 41u);
}

}  // namespace
