/*
 * Tests the two atomic writers in real folders under the system's temporary directory: a series of
 * replacements that includes a NUL byte and empty content, failures that must leave the folder as
 * it was, and a new-file write that refuses a name already taken. Each test ends by counting the
 * folder's entries, so a temporary file left beside the target makes it fail.
 */
#include "platform/os/atomic_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vl::os {
namespace {

std::filesystem::path FreshFolder(const char* name) {
  // Each test has a folder of its own, emptied first so that files from an earlier run cannot
  // change the entry counts.
  const auto folder = std::filesystem::temp_directory_path() / ("vl_atomic_file_" + std::string(name));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(AtomicFile, CreatesAndReplacesWithoutLeavingTemporaryFiles) {
  const auto folder = FreshFolder("replace");
  const auto target = folder / "Preferences.xml";
  // Seven bytes with a NUL in the middle: a write that stopped at the first NUL would leave only
  // "first".
  ASSERT_TRUE(WriteFileAtomically(target, std::string("first\0x", 7)));
  EXPECT_EQ(ReadAll(target), std::string("first\0x", 7));
  ASSERT_TRUE(WriteFileAtomically(target, "second"));
  EXPECT_EQ(ReadAll(target), "second");
  ASSERT_TRUE(WriteFileAtomically(target, ""));
  EXPECT_EQ(ReadAll(target), "");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, FailureLeavesTheTargetAlone) {
  const auto folder = FreshFolder("failure");
  // The missing parent folder cannot be opened, so no temporary file is ever created.
  EXPECT_FALSE(WriteFileAtomically(folder / "missing" / "file.xml", "x"));
  // A folder in the target's place cannot be replaced by a file.
  std::filesystem::create_directories(folder / "taken.xml");
  // The temporary file is written, but renameat cannot put a file over a folder, so the destructor
  // unlinks it and the folder keeps its single entry.
  EXPECT_FALSE(WriteFileAtomically(folder / "taken.xml", "x"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.xml"));
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, ANewFileNeverReplacesOneThatExists) {
  const auto folder = FreshFolder("new");
  const auto target = folder / "Group_Name.xml";
  ASSERT_TRUE(WriteNewFileAtomically(target, "first"));
  EXPECT_EQ(ReadAll(target), "first");
  // linkat fails on the existing name; placed_ stays false, so the destructor removes the
  // temporary file.
  EXPECT_FALSE(WriteNewFileAtomically(target, "second"));
  EXPECT_EQ(ReadAll(target), "first");
  EXPECT_FALSE(WriteNewFileAtomically(folder / "missing" / "file.xml", "x"));
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

}  // namespace
}  // namespace vl::os
