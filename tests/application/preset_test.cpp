/*
 * Tests CPreset and CPresetFile: how a preset is written as an XML document into the Settings
 * folder under a scoped settings root, and how it is read back through the parameter definitions.
 * ReadXml takes the header (name, id, description) and the value elements that the definitions
 * know. WriteXml writes the id from the selector value. The tests also cover how file names are
 * built and what becomes of text that a CDATA section or a file cannot hold.
 */
#include "app/preset.h"

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/preset_file.h"
#include "app/testing/settings_root.h"
#include "app/unique_counter.h"
#include "platform/os/clock.h"
#include "platform/text/utf.h"
#include "retouch/filter_parameters.h"

namespace {

using vl::testing::ReadFileBytes;
using vl::testing::ScopedSettingsRoot;
using vl::testing::Utf16LeBytes;
using vl::testing::WriteFileBytes;

class PresetTest : public ::testing::Test {
 protected:
  PresetTest() {
    DefineFilterParameters(application_);
    application_.GetPreferences()->ResetPresetLocation();  // also makes the Settings folder
  }
  const CSDKValueList* Definitions() { return application_.GetSession()->GetParameters(); }

  // root_ is declared first so the settings root is in place before the application and its
  // preferences are built.
  ScopedSettingsRoot root_;
  CApplication application_;
};

TEST_F(PresetTest, WritesTheDocumentByteForByte) {
  CSDKValueDataList values;
  values.Append(CSDKValueData(FourCC("stvN"), 20));
  values.Append(CSDKValueData(FourCC("stvB"), 10));
  CPreset preset(&application_, u"Soft", u"Mine", u"", &values);
  preset.SetId(42);
  CPresetFile file;
  // The third argument allows overwriting; the file is named group, '_', name and .xml inside the
  // Settings folder.
  ASSERT_TRUE(file.Save(preset, false, true));
  const auto path = root_.SettingsFolder() / "Mine_Soft.xml";
  EXPECT_EQ(vl::text::Utf16ToUtf8(preset.GetFilePath()), path.string());
  // The reference document sits in the folder named by the VL_TESTDATA environment variable and
  // must match byte for byte.
  EXPECT_EQ(ReadFileBytes(path),
            ReadFileBytes(std::filesystem::path(std::getenv("VL_TESTDATA")) / "preset_soft.xml"));

  CPreset read(&application_);
  read.SetFilePath(preset.GetFilePath());
  ASSERT_TRUE(file.Load(read, false));
  EXPECT_EQ(read.GetId(), 42);
  EXPECT_EQ(read.GetName(), u"Soft");
  EXPECT_EQ(read.GetGroup(), u"Mine");
  EXPECT_EQ(read.GetDescription(), u"");
  // The reader follows the definitions' order, not the document's.
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read.Items()[0].GetCode(), FourCC("stvN"));
  EXPECT_EQ(read.Items()[0].GetValue(), 20);
  EXPECT_EQ(read.Items()[1].GetValue(), 10);
}

TEST_F(PresetTest, TheSelectorValueBecomesTheWrittenId) {
  CPreset preset(&application_);
  preset.Append(CSDKValueData(FourCC("stvS"), 1234));
  preset.SetId(42);
  std::u16string document;
  // Writing replaces the id with the selector's value: 42 becomes 1234, both in the object and in
  // the ID element.
  preset.WriteXml(document, Definitions(), kGroupLastUsed);
  EXPECT_EQ(preset.GetId(), 1234);
  EXPECT_NE(document.find(u"<hwv:ID>1234</hwv:ID>"), std::u16string::npos);
}

TEST_F(PresetTest, HeaderTexts) {
  struct Case {
    std::u16string_view element;
    std::u16string_view expectedName;
  };
  // A CDATA section is taken literally, while an entity outside one is kept as written: &amp; is
  // not decoded.
  const Case cases[] = {
      {u"<hwv:Name><![CDATA[A&B]]></hwv:Name>", u"A&B"},
      {u"<hwv:Name>&amp;</hwv:Name>", u"&amp;"},
  };
  for (const Case& c : cases) {
    CPreset preset(&application_);
    ASSERT_TRUE(preset.ReadXml(std::u16string(c.element) + u"<hwv:V_1937012290>5</hwv:V_1937012290>", Definitions()));
    EXPECT_EQ(preset.GetName(), c.expectedName);
  }
  CPreset written(&application_, u"A&B", u"G", u"ends ]]> here");
  written.Append(CSDKValueData(FourCC("stvB"), 5));
  std::u16string document;
  written.WriteXml(document, Definitions(), kGroupPresets);
  CPreset read(&application_);
  ASSERT_TRUE(read.ReadXml(document, Definitions()));
  EXPECT_EQ(read.GetName(), u"A&B");
  // Written and read back, a description holding "]]>" returns with a space inserted.
  EXPECT_EQ(read.GetDescription(), u"ends ]] > here");
}

// A document counts as a preset only with a non-empty name and at least one value element the
// definitions know; V_1 is not one of them, and then the header is left unread.
TEST_F(PresetTest, WhatIsNotAPreset) {
  CPreset withoutName(&application_);
  EXPECT_FALSE(withoutName.ReadXml(u"<hwv:V_1937012290>5</hwv:V_1937012290>", Definitions()));
  EXPECT_EQ(withoutName.size(), 1u);  // the values found are kept
  CPreset emptyName(&application_);
  EXPECT_FALSE(emptyName.ReadXml(u"<hwv:Name></hwv:Name><hwv:V_1937012290>5</hwv:V_1937012290>", Definitions()));
  CPreset withoutValues(&application_);
  EXPECT_FALSE(withoutValues.ReadXml(u"<hwv:Name>X</hwv:Name><hwv:V_1>5</hwv:V_1>", Definitions()));
  EXPECT_EQ(withoutValues.GetName(), u"");  // the header is not read without values
}

TEST_F(PresetTest, IdsFromFileNames) {
  vl::os::ManualClock clock(1'700'000'000'000);
  vl::os::ScopedClock scoped(clock);
  // The unique counter is reset before and after, so ids handed out here neither depend on other
  // tests nor affect them.
  ResetUniqueCounter();
  struct Case {
    std::u16string_view path;
    int64_t expected;  // 0: a new unique id
  };
  // The id is the run of digits right before a .hwv extension in either case; no digits, another
  // extension or digits not at the end give a new unique id above 1'700'000'000 with the clock
  // fixed.
  const Case cases[] = {
      {u"/p/Old7.hwv", 7}, {u"/p/Soft12.HWV", 12}, {u"/p/Old.hwv", 0}, {u"/p/Old7.xml", 0}, {u"/p/7x.hwv", 0},
  };
  for (const Case& c : cases) {
    CPreset preset(&application_);
    preset.SetFilePath(c.path);
    const int64_t id = preset.IdFromFileName();
    if (c.expected != 0) EXPECT_EQ(id, c.expected);
    else EXPECT_GT(id, 1'700'000'000);
  }
  CPreset fromDocument(&application_);
  fromDocument.SetFilePath(u"/p/Old7.hwv");
  // An ID of 0 in the document falls back to the file name, so the id becomes 7.
  ASSERT_TRUE(fromDocument.ReadXml(u"<hwv:Name>X</hwv:Name><hwv:ID>0</hwv:ID><hwv:V_1937012290>5</hwv:V_1937012290>",
                                   Definitions()));
  EXPECT_EQ(fromDocument.GetId(), 7);
  ResetUniqueCounter();
}

TEST_F(PresetTest, EightBitFilesAreReadTheSecondTime) {
  const auto path = root_.SettingsFolder() / "Old_Preset.hwv";
  // A file of 8-bit text rather than UTF-16 still loads its name, id and value.
  WriteFileBytes(path, "<hwv:ID>5</hwv:ID><hwv:Name>Old Preset</hwv:Name><hwv:V_1937012290>33</hwv:V_1937012290>");
  CPreset preset(&application_);
  preset.SetFilePath(vl::text::Utf8ToUtf16(path.string()));
  CPresetFile file;
  ASSERT_TRUE(file.Load(preset, false));
  EXPECT_EQ(preset.GetName(), u"Old Preset");
  EXPECT_EQ(preset.GetId(), 5);
  EXPECT_EQ(preset.FindByKey(FourCC("stvB"))->GetValue(), 33);

  // The same load on UTF-16LE bytes without a name reports failure.
  WriteFileBytes(path, Utf16LeBytes(u"<hwv:V_1937012290>33</hwv:V_1937012290>"));
  CPreset nameless(&application_);
  nameless.SetFilePath(vl::text::Utf8ToUtf16(path.string()));
  EXPECT_FALSE(file.Load(nameless, false));
}

TEST_F(PresetTest, FileNamesReplaceWhatAFileNameCannotHold) {
  EXPECT_EQ(PresetFileName(u"My/Group", u"a\"b*c:d<e>f?g\\h|i"), u"My_Group_a_b_c_d_e_f_g_h_i");
  EXPECT_EQ(PresetFileName(u"..", u".."), u".._..");
  // The explicit length 8 keeps the embedded U+0000 in the view; characters below U+0020 (U+0001,
  // U+0000, tab, U+001F) become '_', while U+007F and é stay.
  EXPECT_EQ(PresetFileName(u"g\u0001", std::u16string_view(u"a\0b\tc\u001f\u007f\u00e9", 8)), u"g__a_b_c_\u007f\u00e9");
}

TEST_F(PresetTest, SavingWithoutOverwriteKeepsAnExistingFile) {
  CPreset preset(&application_, u"Soft", u"Mine", u"");
  preset.Append(CSDKValueData(FourCC("stvB"), 1));
  CPresetFile file;
  ASSERT_TRUE(file.Save(preset, false, false));
  // Without overwrite the second save fails because the first one created the file.
  EXPECT_FALSE(file.Save(preset, false, false));
  EXPECT_TRUE(file.Save(preset, false, true));
}

// Documents that once read the wrong name, description or values, or lost the document's rest on writing.
TEST_F(PresetTest, RegressionDocumentsReadAndWriteBackIntact) {
  const struct {
    const char* file;
    std::u16string name;
    std::u16string description;
    int32_t value;
  } cases[] = {
      {"tags_inside_cdata.xml", u"a</hwv:Name><hwv:Name>b",
       u"<hwv:VM_1937012290><rdf:Seq><rdf:_1>-1,77</rdf:_1></rdf:Seq></hwv:VM_1937012290>\r\n", 12},
      {"null_in_name_and_description.xml", std::u16string(u"a\0b", 3), std::u16string(1, u'\0'), 12},
      {"null_joins_section_end.xml", u"n", std::u16string(u"a]\0]>b", 6), 12},
  };
  const auto folder = std::filesystem::path(std::getenv("VL_TESTDATA")) / "regressions" / "preset";
  for (const auto& c : cases) {
    const std::string bytes = ReadFileBytes(folder / c.file);
    std::u16string document;
    // Each pair of bytes is one UTF-16 code unit, low byte first; a trailing odd byte is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      document.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                               static_cast<unsigned char>(bytes[i + 1]) << 8));
    CPreset preset(&application_);
    ASSERT_TRUE(preset.ReadXml(document, Definitions())) << c.file;
    EXPECT_EQ(preset.GetName(), c.name) << c.file;
    EXPECT_EQ(preset.GetDescription(), c.description) << c.file;
    EXPECT_EQ(preset.FindByKey(FourCC("stvB"))->GetValue(), c.value) << c.file;

    // Written to its file and loaded as the application loads it, the preset keeps its values and texts (less
    // the U+0000 that a file cannot hold).
    preset.SetFilePath(u"");
    CPresetFile file;
    ASSERT_TRUE(file.Save(preset, false, true)) << c.file;
    CPreset loaded(&application_);
    loaded.SetFilePath(file.GetPath());
    ASSERT_TRUE(CPresetFile().Load(loaded, false)) << c.file;
    // In the third case "a]\0]>b" loses its U+0000 and becomes "a]]>b", which is then expected
    // back as "a]] >b".
    std::u16string name = c.name, description = c.description;
    std::erase(name, u'\0');
    std::erase(description, u'\0');
    if (description == u"a]]>b") description = u"a]] >b";  // a section cannot hold "]]>"
    EXPECT_EQ(loaded.GetName(), name) << c.file;
    EXPECT_EQ(loaded.GetDescription(), description) << c.file;
    EXPECT_EQ(loaded.FindByKey(FourCC("stvB"))->GetValue(), c.value) << c.file;
  }
}

}  // namespace
