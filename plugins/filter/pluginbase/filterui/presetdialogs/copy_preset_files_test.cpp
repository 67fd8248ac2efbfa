/*
 * Tests for the preset copy helpers. SplitPathAtLastBackslash is checked against a table of paths.
 * The fixture writes three presets, One, Two and Three, of group Mine into a source folder and
 * creates an empty destination. CopyPresetFiles is then driven through a backend that records each
 * message box and replays queued answers. The cases cover the overwrite question and both answers,
 * case-sensitive name clashes, a non-preset source, a missing source and the singular in the
 * report.
 */
#include "filterui/presetdialogs/copy_preset_files.h"

#include <gtest/gtest.h>

#include "filterui/presetdialogs/testing/preset_test_application.h"
#include "platform/text/decimal.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_messages.h"

namespace {

namespace fs = std::filesystem;
using presetdialogs_testing::PresetDialogTest;
using vl::testing::ReadFileBytes;
using vl::testing::WriteFileBytes;

TEST(SplitPathAtLastBackslash, SplitsAtTheLastSlash) {
  struct Case {
    std::u16string path;
    bool after;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"/a/b/Mine_Soft.xml", true, u"Mine_Soft.xml"},
      {u"/a/b/Mine_Soft.xml", false, u"/a/b/"},
      {u"Mine_Soft.xml", true, u"Mine_Soft.xml"},
      {u"Mine_Soft.xml", false, u"Mine_Soft.xml"},
      {u"/a/b/", true, u""},
      // A backslash is an ordinary character of a file name here.
      {u"/a/b\\c.xml", true, u"b\\c.xml"},
  };
  for (const Case& c : cases) {
    // out starts non-empty, so each case proves the function assigns out rather than appending to
    // it or leaving it unchanged.
    std::u16string out = u"stale";
    SplitPathAtLastBackslash(c.path, out, c.after);
    // The failure message names the path and the mode.
    EXPECT_EQ(out, c.expected) << vl::text::Utf16ToUtf8(c.path) << " after=" << c.after;
  }
}

class CopyPresetFilesTest : public PresetDialogTest {
 protected:
  void SetUp() override {
    PresetDialogTest::SetUp();
    source_ = root_.Root() / "source";
    destination_ = root_.Root() / "destination";
    // sources_[0..2] hold the paths of One, Two and Three, so index 1 is the file that lands as
    // Mine_Two.xml.
    for (const char16_t* name : {u"One", u"Two", u"Three"}) sources_.push_back(Text(WritePresetFile(source_, name, u"Mine")));
    // The destination exists and is empty before each test.
    fs::create_directories(destination_);
  }
  std::u16string Destination() const { return Text(destination_); }

  fs::path source_;
  fs::path destination_;
  std::vector<std::u16string> sources_;
};

TEST_F(CopyPresetFilesTest, ATakenNameIsAskedOnceAndKeptOrReplacedByTheAnswer) {
  struct Case {
    const char* name;
    int answer;
    int copied;
    std::string takenContent;
  };
  // With No, only two files are copied and the taken file keeps "theirs". With Yes, all three are
  // copied and the taken file holds the source's bytes.
  const Case cases[] = {
      {"No keeps the file that was there", vl::ui::IDNO, 2, "theirs"},
      {"Yes replaces it", vl::ui::IDYES, 3, ReadFileBytes(Path(sources_[1]))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a destination holding only a taken Mine_Two.xml, because the previous
    // case left its copies behind.
    fs::remove_all(destination_);
    WriteFileBytes(destination_ / "Mine_Two.xml", "theirs");
    // Counting starts from the boxes already recorded, so boxes from earlier cases do not shift
    // the indexes.
    const size_t shown = Backend().MessageBoxes().size();
    // Only the answer to the overwrite question is queued.
    Backend().QueueMessageBoxAnswer(c.answer);
    CopyPresetFiles(sources_, Destination(), nullptr, application_);
    const auto& boxes = Backend().MessageBoxes();
    // Exactly two boxes: the question first, then the report.
    ASSERT_EQ(boxes.size(), shown + 2);
    EXPECT_EQ(boxes[shown].text,
              u"There are already some presets with the same names in the destination folder, overwrite?");
    EXPECT_EQ(boxes[shown].type, vl::ui::MB_YESNO | vl::ui::MB_ICONQUESTION);
    EXPECT_EQ(boxes[shown].title, u"Velourette 3");
    // Both expected counts, 2 and 3, take the plural.
    EXPECT_EQ(boxes[shown + 1].text, vl::text::FormatInteger(c.copied) + u" files copied");
    EXPECT_EQ(boxes[shown + 1].type, vl::ui::MB_OK | vl::ui::MB_ICONINFORMATION);
    EXPECT_EQ(ReadFileBytes(destination_ / "Mine_Two.xml"), c.takenContent);
    // A name that was not taken is copied whatever the answer.
    EXPECT_EQ(ReadFileBytes(destination_ / "Mine_One.xml"), ReadFileBytes(Path(sources_[0])));
  }
}

TEST_F(CopyPresetFilesTest, NamesClashOnlyWhenEqualToTheLetter) {
  // This name differs from Mine_Two.xml only in letter case, so it must not clash.
  WriteFileBytes(destination_ / "mine_two.xml", "theirs");
  EXPECT_FALSE(HasNameClash(sources_, Destination()));
  fs::create_directories(destination_ / "Mine_One.xml.d");
  EXPECT_FALSE(HasNameClash(sources_, Destination())) << "folders are no files";
  // One exact match makes the whole check true, even though the other names are free.
  WriteFileBytes(destination_ / "Mine_Three.xml", "theirs");
  EXPECT_TRUE(HasNameClash(sources_, Destination()));
}

TEST_F(CopyPresetFilesTest, AFileWithoutAPresetIsNamedAndNotCopied) {
  // A readable file that holds no preset, so its name must land in notPresets.
  WriteFileBytes(source_ / "notes.xml", "<nothing/>");
  std::vector<std::u16string> sources = sources_;
  // Inserted second, so the test shows the loop carries on past a non-preset.
  sources.insert(sources.begin() + 1, Text(source_ / "notes.xml"));
  // A path to no file: reading it fails, and it is dropped without being named.
  sources.push_back(Text(source_ / "missing.xml"));
  const PresetCopyResult result = CopyPresetFilesInto(sources, Destination(), false, application_);
  // Three of the five sources are real presets.
  EXPECT_EQ(result.copied, 3);
  EXPECT_EQ(result.notPresets, std::vector<std::u16string>{u"notes.xml"});
  EXPECT_FALSE(fs::exists(destination_ / "notes.xml"));
  EXPECT_EQ(PresetCopyReport(result), u"3 files copied\n'notes.xml' is not a preset file and was not copied.");
  // Nothing is left behind but the copies.
  int entries = 0;
  // Any temporary file left behind by the atomic writes would push this count above 3.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(destination_)) ++entries;
  EXPECT_EQ(entries, 3);
}

TEST(PresetCopyReport, CountsInTheSingularOnlyForOne) {
  // Zero takes the plural.
  EXPECT_EQ(PresetCopyReport({0, {}}), u"0 files copied");
  EXPECT_EQ(PresetCopyReport({1, {}}), u"1 file copied");
  EXPECT_EQ(PresetCopyReport({2, {}}), u"2 files copied");
}

}  // namespace
