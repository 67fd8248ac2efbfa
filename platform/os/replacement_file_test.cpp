#include "platform/os/replacement_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace vl::os {
namespace {

class ReplacementFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("vl_replacement_file_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path Write(const char* name, const std::string& bytes) {
    const auto path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }
  int FileCount() const {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder_), {}));
  }

  std::filesystem::path folder_;
};

TEST_F(ReplacementFileTest, CommitReplacesTheTargetKeepingItsMode) {
  const auto target = Write("photo.jpg", "old photo");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  {
    ReplacementFile file(target);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.TemporaryPath().parent_path(), folder_);
    std::fputs("new photo", file.Stream());
    ASSERT_TRUE(file.CloseStream());
    // Reworked through another handle, as the metadata step does.
    std::ofstream(file.TemporaryPath(), std::ios::binary | std::ios::app) << "+exif";
    EXPECT_EQ(Read(target), "old photo");
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(Read(target), "new photo+exif");
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(FileCount(), 1);
}

TEST_F(ReplacementFileTest, AnUncommittedFileLeavesTheTargetAndNoTrace) {
  const auto target = Write("photo.tif", "old photo");
  {
    ReplacementFile file(target);
    ASSERT_TRUE(file.IsOpen());
    std::fputs("half a photo", file.Stream());
  }
  EXPECT_EQ(Read(target), "old photo");
  EXPECT_EQ(FileCount(), 1);
}

TEST_F(ReplacementFileTest, ALinkedTargetIsReplacedBehindItsLink) {
  const auto target = Write("photo.png", "old photo");
  std::filesystem::create_symlink(target, folder_ / "link.png");
  ReplacementFile file(folder_ / "link.png");
  ASSERT_TRUE(file.IsOpen());
  std::fputs("new photo", file.Stream());
  ASSERT_TRUE(file.Commit());
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "link.png"));
  EXPECT_EQ(Read(target), "new photo");
}

TEST_F(ReplacementFileTest, AReadOnlyFolderGivesNoFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const auto target = Write("photo.jpg", "old photo");
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  ReplacementFile file(target);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(Read(target), "old photo");
}

TEST_F(ReplacementFileTest, AReadOnlyFileIsNotReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write every file";
  const auto target = Write("photo.jpg", "old photo");
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  ReplacementFile file(target);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(FileCount(), 1);
}

}  // namespace
}  // namespace vl::os
