/*
 * Checks the definition pass. The engine prepares its smoothing tables only after every default
 * row is in the session, the pass also works without an engine, and each edition's session holds
 * its whole table, with the console edition keying stUM as UseMask.
 */
#include "retouch/filter_parameters.h"

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/values/testing/value_table_golden.h"
#include "retouch/table/filter_parameter_table.h"

namespace {

// Records the session's parameter count when PrepareSmoothingTables is called; its other overrides
// are inert.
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

TEST(FilterParameters, TheEnginePreparesItsTablesAfterTheLastRow) {
  CApplication application;
  // Ownership moves to the application; the raw pointer is kept only to read the recorded count,
  // and it stays valid while the application lives.
  auto owned = std::make_unique<RecordingEngine>(application);
  RecordingEngine* engine = owned.get();
  application.SetImageFilter(std::move(owned));
  DefineFilterParameters(application);
  EXPECT_EQ(engine->parametersWhenPrepared, FilterParameterDefaults().size());

  CApplication withoutEngine;
  DefineFilterParameters(withoutEngine);
  EXPECT_EQ(withoutEngine.GetSession()->GetParameters()->size(), FilterParameterDefaults().size());
}

TEST(FilterParameters, TheSessionHoldsTheWholeTableOfTheEdition) {
  CApplication filter, console;
  DefineFilterParameters(filter);
  DefineFilterParameters(console, FilterTableEdition::kConsole);
  vl::testing::ExpectMatchesGolden(*filter.GetSession()->GetParameters(), "filter_parameter_table.golden");
  EXPECT_EQ(console.FindParameter(FourCC("stUM"))->GetXmlKey(), u"UseMask");
}

}  // namespace
