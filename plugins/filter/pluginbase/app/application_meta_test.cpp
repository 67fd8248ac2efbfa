/*
 * Tests the meta function object attached to an application on its own. It must define the
 * product's parameter table and the shared preference table, yet create no panel or image filter
 * and ignore error messages. It must also define the built-in presets with their ids, values,
 * groups and texts. The expected preference table comes from a freshly defined CPreferences, so
 * the test follows any change to DefinePreferenceTable.
 */
#include "app/application_meta.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app/preference_table.h"
#include "app/testing/settings_root.h"
#include "app/values/testing/value_table_golden.h"

namespace {

using ValueMap = CSDKValueData::ValueMap;

// The preference table as an application defines it.
std::vector<std::string> PreferenceTable() {
  CPreferences preferences;
  DefinePreferenceTable(preferences);
  return vl::testing::DefinitionLines(preferences);
}

// A product's parameter table of two rows; the second repeats the first code with another key.
void DefineTwoRows(CApplication& application) {
  for (const char16_t* key : {u"First", u"Second"}) {
    application.AddParameter(CSDKValue(FourCC("tstA"), key, key, key, 0, 10, 5, 1, 100, 0, 1, -1, -1, key, false));
  }
}

TEST(ApplicationMeta, AttachedAloneItDefinesTablesButNoWindowOrEngine) {
  vl::testing::ScopedSettingsRoot root;
  CApplication application;
  auto owned = std::make_unique<CVLApplicationMeta>(&application, DefineTwoRows);
  CVLApplicationMeta* meta = owned.get();
  // Attaching runs the definition steps, which the next checks observe through the application.
  ASSERT_TRUE(application.AttachFunction(std::move(owned)));
  // Two rows, not one: the session keeps both rows even though they share a code.
  EXPECT_EQ(application.GetSession()->GetParameters()->size(), 2u);
  EXPECT_EQ(vl::testing::DefinitionLines(*application.GetPreferences()), PreferenceTable());
  // No image filter exists, since CreateImageFilter returns null.
  EXPECT_EQ(application.GetImageFilter(), nullptr);
  EXPECT_EQ(meta->CreateFilterPanel(), nullptr);
  EXPECT_EQ(meta->GetErrorMessage(), u"");
  // SetErrorMessage discards its text, so the message stays empty afterwards.
  meta->SetErrorMessage(u"ignored");
  EXPECT_EQ(meta->GetErrorMessage(), u"");
  // Of the two rows sharing tstA, the lookup returns the one defined first.
  EXPECT_EQ(meta->FindParameter(FourCC("tstA"))->GetXmlKey(), u"First");
  // A code that the table never defined gives null.
  EXPECT_EQ(meta->FindParameter(FourCC("stUM")), nullptr);
  // With no filter panel, showing the main dialog fails.
  EXPECT_FALSE(application.ShowMainDialog());
}

TEST(ApplicationMeta, WithoutATableTheSessionHasNoParameters) {
  vl::testing::ScopedSettingsRoot root;
  CApplication application;
  // DefineParameters skips the null table, while the preference table is still defined in full.
  ASSERT_TRUE(application.AttachFunction(std::make_unique<CVLApplicationMeta>(&application, nullptr)));
  EXPECT_EQ(application.GetSession()->GetParameters()->size(), 0u);
  EXPECT_EQ(vl::testing::DefinitionLines(*application.GetPreferences()), PreferenceTable());
}

TEST(ApplicationMeta, BuiltInPresets) {
  CApplication application;
  // Not attached: DefineBuiltInPresets works directly on the owner's preset list.
  CVLApplicationMeta meta(&application, nullptr);
  meta.DefineBuiltInPresets(u"Generic Presets");
  const std::vector<CPreset>& presets = *application.GetPresets();
  // Eight presets, one for each closing record with code 0 in kPresetTable.
  ASSERT_EQ(presets.size(), 8u);
  const FourCharCode ids[] = {FourCC("setA"), FourCC("setB"), FourCC("setC"), FourCC("setE"),
                              FourCC("setG"), FourCC("setH"), FourCC("setJ"), FourCC("setL")};
  // Each count is the number of records before that preset's closing record: 14 for the default, 6
  // for each smoothing preset and 9 for each enhancement preset.
  const size_t valueCounts[] = {14, 6, 6, 6, 9, 9, 9, 9};
  for (size_t i = 0; i < presets.size(); ++i) {
    EXPECT_EQ(presets[i].GetId(), ids[i]);
    EXPECT_EQ(presets[i].size(), valueCounts[i]);
    EXPECT_TRUE(presets[i].IsBuiltIn());
    EXPECT_EQ(presets[i].GetGroup(), u"Generic Presets");
    EXPECT_TRUE(presets[i].GetFilePath().empty());
  }
  // The same id compared as a plain 32-bit integer, showing that the FourCC is kept as its numeric
  // value.
  EXPECT_EQ(presets[0].GetId(), 0x73657441);
  EXPECT_EQ(presets[0].GetDescription(),
            u"Default settings applied to whole image with skin tones selection set to Auto");

  // Index 3 is the fourth preset, the strongest smoothing; its six values must appear in table
  // order.
  const CPreset& strong = presets[3];
  EXPECT_EQ(strong.GetName(), u"Smoothing: Strong");
  const std::pair<FourCharCode, int32_t> strongValues[] = {{FourCC("stvB"), 28}, {FourCC("stvN"), 10},
                                                           {FourCC("stvO"), 16}, {FourCC("stvP"), 20},
                                                           {FourCC("stnS"), 100}, {FourCC("stnP"), 0}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(strong.Items()[i].GetCode(), strongValues[i].first);
    // Each value is stored in its value map under index -1.
    EXPECT_EQ(strong.Items()[i].GetValueMap(), (ValueMap{{-1, strongValues[i].second}}));
    EXPECT_EQ(strong.Items()[i].GetIndex(), -1);
  }
  EXPECT_EQ(presets[6].GetName(), u"Enhance: High Key");
  // FindByKey looks a value up by code; High Key sets st4V to -8.
  EXPECT_EQ(presets[6].FindByKey(FourCC("st4V"))->GetValue(), -8);
  EXPECT_EQ(presets[7].GetDescription(), u"Enhancements to achieve more of a typical low key look");
}

}  // namespace
