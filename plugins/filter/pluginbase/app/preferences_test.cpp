/*
 * Tests the preference table, the preferences document and its file in a Settings folder provided
 * by ScopedSettingsRoot. Each test starts from a fixture that defines the full table. Tests either
 * write raw UTF-16 fragments or bytes into Preferences.xml and load them, or save and compare with
 * golden files. The cases cover the console edition's table, the default document, clearing stale
 * temporary files, clamping on read, setting aside damaged files, the preset location and the
 * thread-count rule.
 */
#include "app/preferences.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <ctime>

#include <filesystem>
#include <string>
#include <vector>

#include "app/preference_table.h"
#include "app/preferences_file.h"
#include "app/testing/settings_root.h"
#include "app/values/testing/value_table_golden.h"
#include "app/values/xml_document.h"
#include "platform/os/temporary_files.h"
#include "platform/os/testing/golden_files.h"
#include "platform/text/ascii.h"
#include "platform/text/utf.h"

namespace {

using vl::testing::ReadFileBytes;
using vl::testing::ScopedSettingsRoot;
using vl::testing::Utf16LeBytes;
using vl::testing::WriteFileBytes;

class PreferencesTest : public ::testing::Test {
 protected:
  // Every test starts with the full table, prDc included, holding its default values.
  PreferencesTest() { DefinePreferenceTable(preferences_); }

  CPreferences& Preferences() { return preferences_; }
  // Writes the text as UTF-16 LE bytes. The tests show that a bare fragment without an enclosing
  // document element still loads.
  void WritePreferencesFile(std::u16string_view document) {
    WriteFileBytes(root_.SettingsFolder() / "Preferences.xml", Utf16LeBytes(document));
  }

  ScopedSettingsRoot root_;
  CPreferences preferences_;
};

TEST_F(PreferencesTest, TableMatchesTheGoldenTable) {
  vl::testing::ExpectMatchesGolden(Preferences(), "preference_table.golden");
  // The console's edition is the table without the data-collection consent.
  CPreferences console;
  DefinePreferenceTable(console, false);
  // The full table's definition lines without prDc must equal the console's lines exactly and in
  // the same order.
  std::vector<std::string> withoutConsent = vl::testing::DefinitionLines(Preferences());
  std::erase_if(withoutConsent, [](const std::string& line) { return line.starts_with("prDc\t"); });
  EXPECT_EQ(vl::testing::DefinitionLines(console), withoutConsent);
  // This guards against prDc missing from both tables, which would make the equality hold
  // trivially.
  EXPECT_LT(withoutConsent.size(), Preferences().size());
}

TEST_F(PreferencesTest, WithoutAFileTheDefaultsAreWrittenByteForByte) {
  // With no file, Load fails but has already reset the preset folder to the Settings folder.
  EXPECT_FALSE(CPreferencesFile::Load(Preferences()));
  EXPECT_EQ(Preferences().GetPresetFolder(), root_.SettingsFolderText());
  // Saving the untouched defaults must reproduce the golden document byte for byte, including the
  // empty PresetLocation.
  ASSERT_TRUE(CPreferencesFile::Save(Preferences()));
  const std::string differences = vl::testing::CompareWithGoldenFile(
      "preferences_default.xml", ReadFileBytes(root_.SettingsFolder() / "Preferences.xml"));
  EXPECT_TRUE(differences.empty()) << differences;
}

// Read at every start, the preferences clear the settings folder of the temporary files that a run killed while
// writing a settings file left: marked as the program's and older than this run. A look-alike without the mark stays.
TEST_F(PreferencesTest, TheFirstReadClearsTheSettingsFolderOfStaleTemporaryFiles) {
  const std::filesystem::path folder = root_.SettingsFolder();
  std::filesystem::create_directories(folder);
  WriteFileBytes(folder / "LastUsed.xml", "settings");
  // Both names have the same form; only the extended attribute set below marks one as the
  // program's own.
  const std::filesystem::path marked = folder / "LastUsed.xml.tmp-velourette3-AbCdEf123456";
  const std::filesystem::path unmarked = folder / "LastUsed.xml.tmp-velourette3-Unmarked1234";
  WriteFileBytes(marked, "half written");
  WriteFileBytes(unmarked, "the user's");
  // The attribute value is the 12 bytes of "LastUsed.xml". A file system without extended
  // attributes skips the test.
  if (::setxattr(marked.c_str(), vl::os::kTemporaryMark, "LastUsed.xml", 12, 0) != 0)
    GTEST_SKIP() << "the file system keeps no extended attributes";
  // Access and modification times both go back an hour, so both files count as older than this
  // run.
  const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  for (const auto& file : {marked, unmarked}) ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), anHourAgo, 0), 0);

  // Load returns false because there is no Preferences.xml, yet the sweep has already run before
  // that check.
  EXPECT_FALSE(CPreferencesFile::Load(Preferences()));
  EXPECT_FALSE(std::filesystem::exists(marked));
  EXPECT_TRUE(std::filesystem::exists(unmarked));
  // The real settings file that shares the prefix is left in place.
  EXPECT_TRUE(std::filesystem::exists(folder / "LastUsed.xml"));
}

TEST_F(PreferencesTest, ReadingClampsToTheRanges) {
  // Each element stands for the preference named in its trailing comment. prBl is deliberately
  // left out of the document.
  WritePreferencesFile(
      u"<hwv:V_1886541687>500</hwv:V_1886541687>"                 // prWw below its minimum
      u"<hwv:VM_1886540899><rdf:Seq><rdf:_1>-1,12</rdf:_1></rdf:Seq></hwv:VM_1886540899>"  // prTc above 8
      u"<hwv:V_1886536304>1937012302</hwv:V_1886536304>"          // prBp holding a code
      u"<hwv:V_1886536803>4</hwv:V_1886536803>");                 // prDc above 1
  ASSERT_TRUE(CPreferencesFile::Load(Preferences()));
  // 500 is below prWw's minimum and clamps up to 1050, and prTc clamps down to its maximum 8.
  EXPECT_EQ(Preferences().GetPreference(FourCC("prWw")), 1050);
  EXPECT_EQ(Preferences().GetPreference(FourCC("prTc")), 8);
  // prBp's range 0..-1 is empty, so any stored value ends up 0, and prDc's 4 clamps to its maximum
  // 1.
  EXPECT_EQ(Preferences().GetPreference(FourCC("prBp")), 0);
  EXPECT_EQ(Preferences().GetDataCollection(), 1);
  EXPECT_EQ(Preferences().GetPreference(FourCC("prBl")), 80);  // absent: default kept
  // An undefined code reads as 0.
  EXPECT_EQ(Preferences().GetPreference(FourCC("none")), 0);
}

// A damaged preferences file would be written over with the defaults at the end of the run: it is set aside
// instead, whole, and the defaults apply.
TEST_F(PreferencesTest, ADamagedFileIsSetAsideAndTheDefaultsApply) {
  // The whole document holds prWw 1200, which differs from the 1100 set before each load, so
  // reading any part of a case would show.
  std::u16string whole;
  Preferences().FindByKey(FourCC("prWw"))->SetValue(1200);
  Preferences().WriteXml(whole);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not a settings document", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)},
      {"empty", ""},
      {"cut short", Utf16LeBytes(whole.substr(0, whole.size() / 2))},
  };
  for (const auto& c : cases) {
    // Emptying the folder first leaves the set-aside copy as the only file afterwards.
    for (const auto& entry : std::filesystem::directory_iterator(root_.SettingsFolder()))
      std::filesystem::remove(entry.path());
    WriteFileBytes(root_.SettingsFolder() / "Preferences.xml", c.bytes);
    Preferences().FindByKey(FourCC("prWw"))->SetValue(1100);
    std::u16string problem;
    EXPECT_FALSE(CPreferencesFile::Load(Preferences(), &problem)) << c.name;
    EXPECT_EQ(Preferences().GetPreference(FourCC("prWw")), 1100) << c.name << ": nothing of it is read";
    // The damaged file is moved aside, not copied: Preferences.xml no longer exists.
    EXPECT_FALSE(std::filesystem::exists(root_.SettingsFolder() / "Preferences.xml")) << c.name;
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(root_.SettingsFolder()))
      aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u) << c.name;
    EXPECT_TRUE(aside[0].filename().string().starts_with("Preferences.xml.damaged-")) << aside[0];
    EXPECT_EQ(ReadFileBytes(aside[0]), c.bytes) << c.name;
    const std::string text = vl::text::Utf16ToUtf8(problem);
    // The message names the file's path followed by a quote and " is damaged", and also the
    // set-aside path.
    EXPECT_NE(text.find((root_.SettingsFolder() / "Preferences.xml").string() + "\" is damaged"), std::string::npos)
        << text;
    EXPECT_NE(text.find(aside[0].string()), std::string::npos) << text;
    // The next save makes a fresh file beside the one set aside.
    ASSERT_TRUE(CPreferencesFile::Save(Preferences()));
    // Save makes a fresh Preferences.xml, and the set-aside bytes stay as they were.
    EXPECT_EQ(ReadFileBytes(aside[0]), c.bytes) << c.name;
  }
}

TEST_F(PreferencesTest, PresetLocation) {
  struct Case {
    std::u16string_view stored;
    std::u16string expected;
  };
  const std::u16string settings = root_.SettingsFolderText();
  // An empty stored location resets to the Settings folder; a folder that does not exist is kept
  // as stored.
  const Case cases[] = {
      {u"", settings},
      {u"/does/not/exist", u"/does/not/exist"},
  };
  for (const Case& c : cases) {
    WritePreferencesFile(u"<hwv:PresetLocation><![CDATA[" + std::u16string(c.stored) + u"]]></hwv:PresetLocation>");
    ASSERT_TRUE(CPreferencesFile::Load(Preferences()));
    EXPECT_EQ(Preferences().GetPresetFolder(), c.expected);
  }
  // Load resets the folder before reading, so a document without the element leaves the Settings
  // folder in place.
  WritePreferencesFile(u"<hwv:V_1886536300>7</hwv:V_1886536300>");  // no PresetLocation element: reset
  ASSERT_TRUE(CPreferencesFile::Load(Preferences()));
  EXPECT_EQ(Preferences().GetPresetFolder(), settings);

  // Sets a folder, writes the document and returns the stored PresetLocation text.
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
  // Flips the case of the path's second character. The exact comparison treats the result as a
  // different folder and writes it out in full.
  std::u16string otherCase = settings;
  otherCase[1] = vl::text::AsciiToUpper(otherCase[1]) == otherCase[1] ? vl::text::AsciiToLower(otherCase[1])
                                                                       : vl::text::AsciiToUpper(otherCase[1]);
  EXPECT_EQ(writtenLocation(otherCase), otherCase);
}

// A host may keep its settings elsewhere: the default preset folder, stored as the empty text, follows it.
TEST_F(PreferencesTest, TheOwnerPlacesTheSettingsFolder) {
  class ElsewhereOwner : public CPreferencesOwner {
   public:
    void GetSettingsFolder(std::u16string& out) override { out = u"/elsewhere/Settings"; }
  } owner;
  CPreferences preferences(&owner);
  // The owner's folder becomes the preset folder in place of the one CPreferencesFile would give.
  preferences.ResetPresetLocation();
  EXPECT_EQ(preferences.GetPresetFolder(), u"/elsewhere/Settings");
  std::u16string document;
  preferences.WriteXml(document);
  // Starts non-empty, so the check proves the element was found and holds the empty text.
  std::u16string location = u"unread";
  XmlExtractElement(location, document, u"hwv", u"PresetLocation");
  EXPECT_EQ(location, u"");
}

TEST_F(PreferencesTest, ThreadCount) {
  struct Case {
    int32_t stored;
    int hardware;
    int32_t expected;
  };
  // A stored 0 takes the hardware count capped at 8, and 1..8 are used as stored even above the
  // hardware count (3 on 2). 9 and -1 fall back to 2.
  const Case cases[] = {{0, 12, 8}, {0, 4, 4}, {0, 1, 1}, {8, 12, 8}, {3, 2, 3}, {9, 4, 2}, {-1, 4, 2}};
  for (const Case& c : cases) {
    Preferences().FindByKey(FourCC("prTc"))->SetValue(c.stored);
    EXPECT_EQ(Preferences().GetThreadCount(c.hardware), c.expected) << c.stored << " on " << c.hardware;
  }
  // A list without the table has no prTc and reads 0, so it follows the hardware count: 6.
  CPreferences empty;
  EXPECT_EQ(empty.GetThreadCount(6), 6);
}

}  // namespace
