/*
 * Tests the application's preset store against a temporary settings folder. It covers which files
 * are listed and in what order, how built-in and user presets are merged and given ids, how saving
 * names, replaces and moves files, how deleting removes presets and files, and how an older
 * settings tree is imported once. The fixture pins the clock and the unique counter, attaches a
 * FakeFunction so the real tables are defined, and loads preferences before each test. Files are
 * written straight to disk and read back through CPresetFile and the application's load, save and
 * delete calls.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "app/application.h"
#include "app/preset_file.h"
#include "tests/application/application_doubles.h"
#include "app/testing/settings_root.h"
#include "app/unique_counter.h"
#include "platform/os/clock.h"

namespace {

using namespace vl::testing;
using vl::text::Utf16ToUtf8;
using vl::text::Utf8ToUtf16;

// Builds a preset document as UTF-16: the ID first, then Name and Group inside CDATA sections,
// then one value element holding threshold. WritePreset stores it as UTF-16LE bytes, while the
// older .hwv documents in these tests are written as plain bytes.
std::u16string PresetDocument(std::u16string_view name, std::u16string_view group, int32_t id, int32_t threshold) {
  std::u16string document = u"<hwv:ID>" + Utf8ToUtf16(std::to_string(id)) + u"</hwv:ID><hwv:Name><![CDATA[" +
                            std::u16string(name) + u"]]></hwv:Name><hwv:Group><![CDATA[" + std::u16string(group) +
                            u"]]></hwv:Group>";
  return document + u"<hwv:V_1937012290>" + Utf8ToUtf16(std::to_string(threshold)) + u"</hwv:V_1937012290>";
}

// Returns the names in list order, converted to UTF-8 so that gtest can compare and print them.
std::vector<std::string> Names(const std::vector<CPreset>& presets) {
  std::vector<std::string> names;
  for (const CPreset& preset : presets) names.push_back(Utf16ToUtf8(preset.GetName()));
  return names;
}

class PresetManagementTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so clock_ exists before scopedClock_ is handed it.
  // With the clock fixed at 1'700'000'000'000 and the counter reset, a saved preset's id is the
  // same on every run.
  PresetManagementTest() : clock_(1'700'000'000'000), scopedClock_(clock_) {
    // The counter is reset before the function is attached and again in the destructor, so no test
    // sees a count left by another.
    ResetUniqueCounter();
    application_.AttachFunction(std::make_unique<FakeFunction>(&application_, log_));
    application_.LoadPreferences();
  }
  ~PresetManagementTest() override { ResetUniqueCounter(); }

  std::filesystem::path Settings() const { return root_.SettingsFolder(); }
  void WritePreset(const char* fileName, std::u16string_view name, std::u16string_view group, int32_t id,
                   int32_t threshold = 5) {
    WriteFileBytes(Settings() / fileName, Utf16LeBytes(PresetDocument(name, group, id, threshold)));
  }
  // GetPresets returns a pointer, dereferenced here so tests can index the list directly.
  std::vector<CPreset>& Presets() { return *application_.GetPresets(); }
  std::vector<std::string> FilesInSettings() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Settings()))
      files.push_back(entry.path().filename().string());
    // directory_iterator order is unspecified, so names are sorted before comparing.
    std::sort(files.begin(), files.end());
    return files;
  }

  // Declared first, so the settings root exists before the application is built and goes only
  // after the application is destroyed; log_ likewise precedes application_, which holds it by
  // reference.
  ScopedSettingsRoot root_;
  vl::os::ManualClock clock_;
  vl::os::ScopedClock scopedClock_;
  EventLog log_;
  TestApplication application_{log_};
};

TEST_F(PresetManagementTest, ListingOrderAndExclusions) {
  for (const char* name : {"B.xml", "a.hwv", "LastUsed.xml", "Last Used.hwv", "lastused.xml", "c.txt"})
    WriteFileBytes(Settings() / name, "x");
  std::filesystem::create_directories(Settings() / "folder.xml");
  std::vector<std::u16string> paths;
  CPresetFile::ListPresetFiles(application_, paths);
  std::vector<std::string> names;
  for (const std::u16string& path : paths) names.push_back(std::filesystem::path(Utf16ToUtf8(path)).filename());
  EXPECT_EQ(names, (std::vector<std::string>{"a.hwv", "B.xml", "lastused.xml"}));
}

// A FIFO in the settings folder has no writer: opening it as a stream would wait for ever.
TEST_F(PresetManagementTest, FifosNamedLikeSettingsFilesAreSkippedWithoutBlocking) {
  WritePreset("Mine_alpha.xml", u"alpha", u"Mine", 12);
  for (const char* name : {"Pipe.xml", "Pipe.hwv", "LastUsed.xml", "Preferences.xml"})
    ASSERT_EQ(::mkfifo((Settings() / name).c_str(), 0600), 0) << name;
  std::vector<std::u16string> paths;
  CPresetFile::ListPresetFiles(application_, paths);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(std::filesystem::path(Utf16ToUtf8(paths[0])).filename(), "Mine_alpha.xml");
  // Preferences.xml here, and LastUsed.xml at the end, are FIFOs too; these calls must return
  // rather than wait on them.
  application_.LoadPreferences();
  application_.LoadPresets(false);
  EXPECT_EQ(Names(Presets()), (std::vector<std::string>{"alpha"}));
  application_.GetSession()->LoadLastUsed();
}

TEST_F(PresetManagementTest, BuiltInsComeFirstThenUserPresetsInPathOrder) {
  WritePreset("Mine_Zeta.xml", u"Zeta", u"Mine", 11);
  WritePreset("Mine_alpha.xml", u"alpha", u"Mine", 12);
  WriteFileBytes(Settings() / "Old8.hwv", "<hwv:Name>Eight</hwv:Name><hwv:V_1937012290>7</hwv:V_1937012290>");
  // A document with a value but no Name gives no preset. The eleven entries are the eight
  // built-ins plus alpha, Zeta and Eight.
  WriteFileBytes(Settings() / "Broken.xml", Utf16LeBytes(u"<hwv:V_1937012290>7</hwv:V_1937012290>"));
  application_.LoadPresets(true);
  ASSERT_EQ(Presets().size(), 11u);
  // User presets follow listing order, so alpha from Mine_alpha.xml precedes Zeta despite case,
  // and Old8.hwv sorts after both.
  EXPECT_EQ(Names(Presets()), (std::vector<std::string>{"Default", "Smoothing: Normal", "Smoothing: Medium",
                                                        "Smoothing: Strong", "Enhance: Glamour", "Enhance: Tones",
                                                        "Enhance: High Key", "Enhance: Low Key", "alpha", "Zeta",
                                                        "Eight"}));
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(Presets()[i].IsBuiltIn());
    EXPECT_EQ(Presets()[i].GetGroup(), u"Generic Presets");
    EXPECT_TRUE(Presets()[i].GetFilePath().empty());
  }
  // The .hwv document has no ID element. The expected 8 matches the digit in Old8.hwv, as the
  // import test expects 3 for Soft3.hwv.
  EXPECT_EQ(Presets()[10].GetId(), 8);
  // With false the built-ins are left out and only the user files are loaded.
  application_.LoadPresets(false);
  EXPECT_EQ(Names(Presets()), (std::vector<std::string>{"alpha", "Zeta", "Eight"}));
}

TEST_F(PresetManagementTest, ACopiedFileGetsAFreshIdInMemory) {
  // One and Two share id 77, and the listing order is One, Three, Two. So One keeps 77 and Two,
  // coming later, needs another id. Three carries the id of the built-in Default, which keeps it,
  // so Three also gets a fresh id.
  WritePreset("Mine_One.xml", u"One", u"Mine", 77);
  WritePreset("Mine_Two.xml", u"Two", u"Mine", 77);
  WritePreset("Mine_Three.xml", u"Three", u"Mine", static_cast<int32_t>(FourCC("setA")));
  application_.LoadPresets(true);
  ASSERT_EQ(Presets().size(), 11u);
  EXPECT_EQ(Presets()[8].GetName(), u"One");
  EXPECT_EQ(Presets()[8].GetId(), 77);
  EXPECT_NE(Presets()[9].GetId(), FourCC("setA"));
  EXPECT_NE(Presets()[10].GetId(), 77);
  EXPECT_EQ(application_.FindPresetById(FourCC("setA"))->GetName(), u"Default");
}

TEST_F(PresetManagementTest, SavingReplacesAPresetOfTheSameNameAndMovesItsFile) {
  CSDKValueDataList values;
  values.Append(CSDKValueData(FourCC("stvB"), 9));
  // No LoadPresets ran, so the list starts empty and its size counts only saved presets.
  CPreset* first = application_.SavePreset(u"soft", u"Old Group", u"", values);
  ASSERT_NE(first, nullptr);
  const int64_t firstId = first->GetId();
  // The fixture's clock and counter fix this number; the replacing save below gets the next one,
  // firstId + 1.
  EXPECT_EQ(firstId, 1'700'000'001);
  values.Items()[0].SetValue(10);
  // soft and Soft name the same preset. The entry is replaced with the new spelling, group,
  // description and a new id, and its file moves from the old group's name to New Group_Soft.xml.
  CPreset* replaced = application_.SavePreset(u"Soft", u"New Group", u"described", values);
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(Presets().size(), 1u);
  EXPECT_EQ(replaced->GetName(), u"Soft");
  EXPECT_EQ(replaced->GetGroup(), u"New Group");
  EXPECT_EQ(replaced->GetId(), firstId + 1);
  // The old file goes once the new one is written, so the preset does not come back twice.
  EXPECT_EQ(FilesInSettings(), (std::vector<std::string>{"New Group_Soft.xml"}));
  // Reloading from disk shows that the new file holds the updated value and the description.
  application_.LoadPresets(false);
  ASSERT_EQ(Presets().size(), 1u);
  EXPECT_EQ(Presets()[0].FindByKey(FourCC("stvB"))->GetValue(), 10);
  EXPECT_EQ(Presets()[0].GetDescription(), u"described");
}

TEST_F(PresetManagementTest, ABuiltInNameMakesANewUserPreset) {
  application_.LoadPresets(true);
  // default matches the built-in Default without regard to case, yet the built-in stays first and
  // unchanged while the save adds a ninth entry.
  CPreset* preset = application_.SavePreset(u"default", u"Mine", u"", CSDKValueDataList());
  ASSERT_NE(preset, nullptr);
  EXPECT_FALSE(preset->IsBuiltIn());
  EXPECT_EQ(Presets().size(), 9u);
  EXPECT_EQ(Presets()[0].GetName(), u"Default");
}

TEST_F(PresetManagementTest, NamesThatCleanToOneFileKeepTwoFiles) {
  CSDKValueDataList values;
  values.Append(CSDKValueData(FourCC("stvB"), 1));
  // The file name is the group, an underscore and the name, with the colon written as an
  // underscore, so a:b becomes G_a_b.xml. The later a_b maps to the same name and takes
  // G_a_b_2.xml instead of writing over it.
  ASSERT_NE(application_.SavePreset(u"a:b", u"G", u"", values), nullptr);
  values.Items()[0].SetValue(2);
  ASSERT_NE(application_.SavePreset(u"a_b", u"G", u"", values), nullptr);
  EXPECT_EQ(FilesInSettings(), (std::vector<std::string>{"G_a_b.xml", "G_a_b_2.xml"}));
  application_.LoadPresets(false);
  // Names come from the documents, not the file names, so both spellings survive the reload, in
  // file order.
  EXPECT_EQ(Names(Presets()), (std::vector<std::string>{"a:b", "a_b"}));
}

// A preset file that could not be read (damaged, or from a later version) is no preset of the list, but it is
// still the user's: a new preset of that name takes the next file name.
TEST_F(PresetManagementTest, APresetFileThatCouldNotBeReadIsNotWrittenOver) {
  // A document cut off mid-tag, in the very file a preset named Soft in group Mine would use.
  WriteFileBytes(Settings() / "Mine_Soft.xml", "<hwv:ID>7</hwv:Na");
  application_.LoadPresets(false);
  EXPECT_TRUE(Presets().empty());
  ASSERT_NE(application_.SavePreset(u"Soft", u"Mine", u"", CSDKValueDataList()), nullptr);
  // The unreadable file keeps its bytes; the save went to Mine_Soft_2.xml.
  EXPECT_EQ(ReadFileBytes(Settings() / "Mine_Soft.xml"), "<hwv:ID>7</hwv:Na");
  EXPECT_EQ(FilesInSettings(), (std::vector<std::string>{"Mine_Soft.xml", "Mine_Soft_2.xml"}));
  // Saved again under its name, the preset keeps its own file.
  ASSERT_NE(application_.SavePreset(u"Soft", u"Mine", u"again", CSDKValueDataList()), nullptr);
  EXPECT_EQ(FilesInSettings(), (std::vector<std::string>{"Mine_Soft.xml", "Mine_Soft_2.xml"}));
}

// A preset file whose name is not UTF-8 is left out; it is not read as the file its lossy spelling names.
TEST_F(PresetManagementTest, APresetFileNamedInBytesThatAreNotUtf8IsLeftOut) {
  WritePreset("G_caf\xE9.xml", u"odd", u"G", 101);
  // The first file name is not valid UTF-8, and the second is spelled as a lossy conversion of the
  // first. Only lookalike loads, so the first file is not read through its converted path, which
  // would load lookalike twice.
  WritePreset("G_caf\xEF\xBF\xBD.xml", u"lookalike", u"G", 102);
  application_.LoadPresets(false);
  EXPECT_EQ(Names(Presets()), (std::vector<std::string>{"lookalike"}));
}

TEST_F(PresetManagementTest, AFailedWriteIsReported) {
  WriteFileBytes(root_.Root() / "blocked", "a file, not a folder");
  // The preset folder is set to a path that is a regular file, so writing into it fails and
  // SavePreset returns null.
  application_.GetPreferences()->SetPresetFolder(Utf8ToUtf16((root_.Root() / "blocked").string()));
  EXPECT_EQ(application_.SavePreset(u"Soft", u"Mine", u"", CSDKValueDataList()), nullptr);
  EXPECT_EQ(Presets().size(), 1u);
}

TEST_F(PresetManagementTest, Deleting) {
  WritePreset("A_one.xml", u"one", u"A", 101);
  WritePreset("A_two.xml", u"two", u"A", 102);
  WritePreset("B_three.xml", u"three", u"B", 103);
  application_.LoadPresets(true);
  std::filesystem::remove(Settings() / "B_three.xml");
  EXPECT_TRUE(application_.DeletePresetById(103));  // a missing file still removes the preset
  // The id is already gone, so a second delete reports false.
  EXPECT_FALSE(application_.DeletePresetById(103));
  EXPECT_TRUE(application_.DeletePresetsByGroup(u"A"));
  EXPECT_FALSE(std::filesystem::exists(Settings() / "A_one.xml"));
  EXPECT_FALSE(std::filesystem::exists(Settings() / "A_two.xml"));
  // Group A is already gone, so no preset has group a either and nothing is deleted.
  EXPECT_FALSE(application_.DeletePresetsByGroup(u"a"));
  // Only the eight built-ins remain.
  EXPECT_EQ(Presets().size(), 8u);
  // Built-ins are deleted by their group name like any other preset.
  EXPECT_TRUE(application_.DeletePresetsByGroup(u"Generic Presets"));
  EXPECT_TRUE(Presets().empty());
  // On an empty list, deleting any id, here 0, returns false.
  EXPECT_TRUE(application_.DeletePresetById(0) == false);
}

TEST_F(PresetManagementTest, ImportRunsOncePerSettingsTree) {
  // This is the older version's settings folder, which ImportOldPresets reads from.
  const auto oldFolder = root_.Folder("Velorette", "1.0", "Settings");
  WriteFileBytes(oldFolder / "Soft3.hwv", "<hwv:Name>Soft</hwv:Name><hwv:Group>Old</hwv:Group>"
                                          "<hwv:V_1937012290>12</hwv:V_1937012290>");
  WriteFileBytes(oldFolder / "Old_Kept.xml", Utf16LeBytes(PresetDocument(u"Kept", u"Old", 9, 30)));
  WritePreset("Old_Kept.xml", u"Kept", u"Old", 9, 31);  // already there: not overwritten
  // Import writes files and its marker but does not fill the in-memory list, which stays empty.
  application_.ImportOldPresets();
  EXPECT_TRUE(Presets().empty());
  // The import marks itself with a preference of 1 and records the current settings folder as the
  // preset folder.
  EXPECT_EQ(application_.GetPreferences()->GetPreference(FourCC("prIm")), 1);
  EXPECT_EQ(application_.GetPreferences()->GetPresetFolder(), root_.SettingsFolderText());
  application_.LoadPresets(false);
  // Kept already existed with 31 and was not replaced by the old 30. Soft3.hwv became
  // Old_Soft.xml, named from its Group element, with id 3.
  ASSERT_EQ(Names(Presets()), (std::vector<std::string>{"Kept", "Soft"}));
  EXPECT_EQ(Presets()[0].FindByKey(FourCC("stvB"))->GetValue(), 31);
  EXPECT_EQ(Presets()[1].GetId(), 3);
  EXPECT_TRUE(std::filesystem::exists(Settings() / "Old_Soft.xml"));

  // The marker is in Preferences.xml: a new run of the same tree imports nothing.
  std::filesystem::remove(Settings() / "Old_Soft.xml");
  // A second application over the same tree reads the marker from Preferences.xml, so nothing is
  // imported again even with Old_Soft.xml removed.
  TestApplication next(log_);
  next.AttachFunction(std::make_unique<FakeFunction>(&next, log_));
  next.LoadPreferences();
  next.ImportOldPresets();
  EXPECT_FALSE(std::filesystem::exists(Settings() / "Old_Soft.xml"));
}

TEST_F(PresetManagementTest, ImportWithAnEmptyOldFolderStillMarksItself) {
  // The old folder is missing: it is only looked for, never created, and the marker is still set
  // and written.
  application_.ImportOldPresets();
  EXPECT_EQ(application_.GetPreferences()->GetPreference(FourCC("prIm")), 1);
  EXPECT_TRUE(std::filesystem::exists(Settings() / "Preferences.xml"));
  EXPECT_FALSE(std::filesystem::exists(root_.Folder("Velorette", "1.0", "Settings")));
}

}  // namespace
