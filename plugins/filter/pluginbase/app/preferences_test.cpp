#include "app/preferences.h"

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/preference_table.h"
#include "app/preferences_file.h"
#include "app/testing/settings_root.h"
#include "app/values/testing/value_table_golden.h"
#include "app/values/xml_document.h"
#include "platform/text/ascii.h"

namespace {

using vl::testing::ReadFileBytes;
using vl::testing::ScopedSettingsRoot;
using vl::testing::Utf16LeBytes;
using vl::testing::WriteFileBytes;

std::string Golden(const char* name) { return ReadFileBytes(std::filesystem::path(std::getenv("VL_TESTDATA")) / name); }

class PreferencesTest : public ::testing::Test {
 protected:
  PreferencesTest() { DefinePreferenceTable(application_); }

  CPreferences& Preferences() { return *application_.GetPreferences(); }
  void WritePreferencesFile(std::u16string_view document) {
    WriteFileBytes(root_.SettingsFolder() / "Preferences.xml", Utf16LeBytes(document));
  }

  ScopedSettingsRoot root_;
  CApplication application_;
};

TEST_F(PreferencesTest, TableMatchesTheGoldenTable) {
  vl::testing::ExpectMatchesGolden(Preferences(), "preference_table.golden");
  CApplication console;
  DefinePreferenceTable(console, false);
  EXPECT_EQ(console.GetPreferences()->size(), 34u);
  EXPECT_EQ(console.GetPreferences()->FindByKey(FourCC("prDc")), nullptr);
}

TEST_F(PreferencesTest, WithoutAFileTheDefaultsAreWrittenByteForByte) {
  EXPECT_FALSE(CPreferencesFile::Load(Preferences()));
  EXPECT_EQ(Preferences().GetPresetFolder(), root_.SettingsFolderText());
  ASSERT_TRUE(CPreferencesFile::Save(Preferences()));
  EXPECT_EQ(ReadFileBytes(root_.SettingsFolder() / "Preferences.xml"), Golden("preferences_default.xml"));
}

TEST_F(PreferencesTest, ReadingClampsToTheRanges) {
  WritePreferencesFile(
      u"<hwv:V_1886541687>500</hwv:V_1886541687>"                 // prWw below its minimum
      u"<hwv:VM_1886540899><rdf:Seq><rdf:_1>-1,12</rdf:_1></rdf:Seq></hwv:VM_1886540899>"  // prTc above 8
      u"<hwv:V_1886536304>1937012302</hwv:V_1886536304>"          // prBp holding a code
      u"<hwv:V_1886536803>4</hwv:V_1886536803>");                 // prDc above 1
  ASSERT_TRUE(CPreferencesFile::Load(Preferences()));
  EXPECT_EQ(Preferences().GetPreference(FourCC("prWw")), 1050);
  EXPECT_EQ(Preferences().GetPreference(FourCC("prTc")), 8);
  EXPECT_EQ(Preferences().GetPreference(FourCC("prBp")), 0);
  EXPECT_EQ(Preferences().GetDataCollection(), 1);
  EXPECT_EQ(Preferences().GetPreference(FourCC("prBl")), 80);  // absent: default kept
  EXPECT_EQ(Preferences().GetPreference(FourCC("none")), 0);
}

TEST_F(PreferencesTest, PresetLocation) {
  struct Case {
    std::u16string_view stored;
    std::u16string expected;
  };
  const std::u16string settings = root_.SettingsFolderText();
  const Case cases[] = {
      {u"", settings},
      {u"/does/not/exist", u"/does/not/exist"},
  };
  for (const Case& c : cases) {
    WritePreferencesFile(u"<hwv:PresetLocation><![CDATA[" + std::u16string(c.stored) + u"]]></hwv:PresetLocation>");
    ASSERT_TRUE(CPreferencesFile::Load(Preferences()));
    EXPECT_EQ(Preferences().GetPresetFolder(), c.expected);
  }
  WritePreferencesFile(u"<hwv:V_1886536300>7</hwv:V_1886536300>");  // no PresetLocation element: reset
  ASSERT_TRUE(CPreferencesFile::Load(Preferences()));
  EXPECT_EQ(Preferences().GetPresetFolder(), settings);

  auto writtenLocation = [&](const std::u16string& folder) {
    Preferences().SetPresetFolder(folder);
    std::u16string document;
    Preferences().WriteXml(document);
    std::u16string location;
    XmlExtractElement(location, document, u"hwv", u"PresetLocation");
    return location;
  };
  EXPECT_EQ(writtenLocation(settings), u"");
  EXPECT_EQ(writtenLocation(u"/my/presets"), u"/my/presets");
  std::u16string otherCase = settings;
  otherCase[1] = vl::text::AsciiToUpper(otherCase[1]) == otherCase[1] ? vl::text::AsciiToLower(otherCase[1])
                                                                       : vl::text::AsciiToUpper(otherCase[1]);
  EXPECT_EQ(writtenLocation(otherCase), otherCase);
}

TEST_F(PreferencesTest, ThreadCount) {
  struct Case {
    int32_t stored;
    int hardware;
    int32_t expected;
  };
  const Case cases[] = {{0, 12, 8}, {0, 4, 4}, {0, 1, 1}, {8, 12, 8}, {3, 2, 3}, {9, 4, 2}, {-1, 4, 2}};
  for (const Case& c : cases) {
    Preferences().FindByKey(FourCC("prTc"))->SetValue(c.stored);
    EXPECT_EQ(Preferences().GetThreadCount(c.hardware), c.expected) << c.stored << " on " << c.hardware;
  }
  CPreferences empty;
  EXPECT_EQ(empty.GetThreadCount(6), 6);
}

}  // namespace
