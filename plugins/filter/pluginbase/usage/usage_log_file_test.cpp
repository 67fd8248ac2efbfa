/*
 * Tests the usage log file. A table of byte strings is run through IsWellFormed. On a settings
 * root scoped to each test, the tests then check appending, setting aside cut-off and foreign
 * logs, deletion, truncation by Replace, Size, and the refusal to touch a log path that is not a
 * regular file.
 */
#include "usage/usage_log_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/testing/settings_root.h"
#include "platform/text/utf.h"

namespace {

using vl::testing::ReadFileBytes;
using vl::testing::WriteFileBytes;

TEST(UsageLogFile, WellFormedLogsAreCompleteRecordsEachEndedByCommaCrLf) {
  struct Case {
    std::string bytes;
    bool wellFormed;
  };
  // Braces inside a string do not count (third case). An escaped quote and an escaped backslash
  // keep the string open (fourth case). Bytes above 0x7F pass. The unclosed-quote case swallows
  // its "}". The zero-byte case needs the explicit length 12 because the literal would otherwise
  // end at the \0.
  const Case cases[] = {
      {"", true},
      {"{\"utc\":\"1\"},\r\n", true},
      {"{\"a\":1},\r\n{\"b\":{\"c\":\"}{\"}},\r\n", true},
      {"{\"s\":\"q\\\"}\\\\\"},\r\n", true},
      {"{\"s\":\"\xC3\xA9\"},\r\n", true},
      {"{\"a\":1}", false},
      {"{\"a\":1},\r", false},
      {"{\"a\":1},\n", false},
      {"{\"a\":1}\r\n", false},
      {"{\"a\":1},\r\n{\"b\":", false},
      {"{\"a\":\"},\r\n", false},
      {"{\"a\":1},\r\n ", false},
      {"[{\"a\":1}],\r\n", false},
      {"{\"a\":\"x\ny\"},\r\n", false},
      {std::string("{\"a\":\"\0\"},\r\n", 12), false},
      {"garbage", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CUsageLogFile::IsWellFormed(c.bytes), c.wellFormed) << c.bytes;
}

class UsageLogFileTest : public ::testing::Test {
 protected:
  std::filesystem::path Log() const { return settings_.Root() / "rtdcl.vls"; }
  std::filesystem::path Damaged() const { return settings_.Root() / "rtdcl.vls.damaged"; }
  // The CUsageLogFile functions take UTF-16 paths, so the filesystem path is converted back.
  std::u16string LogText() const { return vl::text::Utf8ToUtf16(Log().string()); }

  vl::testing::ScopedSettingsRoot settings_;
};

TEST_F(UsageLogFileTest, AppendsAfterRecordsAndStartsAfreshAfterDamage) {
  const std::string record = "{\"evn\":\"x\"},\r\n";
  std::string bytes;
  EXPECT_TRUE(CUsageLogFile::Read(LogText(), bytes));  // a missing log reads as empty
  EXPECT_TRUE(bytes.empty());
  ASSERT_TRUE(CUsageLogFile::Append(LogText(), record));
  ASSERT_TRUE(CUsageLogFile::Append(LogText(), record));
  EXPECT_EQ(ReadFileBytes(Log()), record + record);

  // A record cut short (a crash of an older writer, a full disk) must not have records glued to it.
  WriteFileBytes(Log(), record + "{\"evn\":\"cut");
  // Read sets the cut log aside before the append, so the new log holds only the new record and
  // the cut bytes survive in the damaged copy.
  ASSERT_TRUE(CUsageLogFile::Append(LogText(), record));
  EXPECT_EQ(ReadFileBytes(Log()), record);
  EXPECT_EQ(ReadFileBytes(Damaged()), record + "{\"evn\":\"cut");

  // Bytes below 0x20 make the log foreign. Read still succeeds with empty bytes, and the log
  // itself is gone because it was renamed.
  WriteFileBytes(Log(), "\x01\x02 not a log");
  EXPECT_TRUE(CUsageLogFile::Read(LogText(), bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(std::filesystem::exists(Log()));
  EXPECT_EQ(ReadFileBytes(Damaged()), "\x01\x02 not a log");

  // Delete has to remove the damaged copy as well, not only the log.
  CUsageLogFile::Delete(LogText());
  EXPECT_FALSE(std::filesystem::exists(Log()));
  EXPECT_FALSE(std::filesystem::exists(Damaged()));
}

TEST_F(UsageLogFileTest, ReplaceTruncatesAndSizeCounts) {
  ASSERT_TRUE(CUsageLogFile::Append(LogText(), "{\"a\":1},\r\n"));
  // The record {"a":1} is 7 bytes and kRecordEnd adds 3, which makes 10.
  EXPECT_EQ(CUsageLogFile::Size(LogText()), 10);
  // Unlike Delete, Replace with no bytes leaves an existing zero-byte file.
  ASSERT_TRUE(CUsageLogFile::Replace(LogText(), ""));
  EXPECT_EQ(CUsageLogFile::Size(LogText()), 0);
  EXPECT_TRUE(std::filesystem::exists(Log()));
  EXPECT_EQ(CUsageLogFile::Size(u""), 0);
}

TEST_F(UsageLogFileTest, ALogThatCannotBeReadIsNeverWrittenOver) {
  // A directory at the log path is not a regular file. Read fails, so Append writes nothing and
  // renames nothing. Size of a directory is 0.
  std::filesystem::create_directories(Log());
  EXPECT_FALSE(CUsageLogFile::Append(LogText(), "{\"a\":1},\r\n"));
  EXPECT_TRUE(std::filesystem::is_directory(Log()));
  EXPECT_FALSE(std::filesystem::exists(Damaged()));
  EXPECT_EQ(CUsageLogFile::Size(LogText()), 0);
  // An empty path fails before any filesystem call.
  EXPECT_FALSE(CUsageLogFile::Append(u"", "{\"a\":1},\r\n"));
}

}  // namespace
