// The last moments of a replacement, when another process acts between its checks and its renames or the run is
// killed right before them. This binary is linked with renameat2, renameat and fsync wrapped (see CMakeLists.txt), so
// that a test can act at exactly those moments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/os/atomic_file.h"
#include "platform/os/replacement_file.h"
#include "platform/os/temporary_files.h"
#include "platform/os/testing/file_folder_test.h"

namespace {

// What the wrapped calls do once besides their own work, when a test has set it.
std::function<void()> beforeTheSync;
std::function<void()> beforeTheExchange;
// Before a rename over a file (renameat).
std::function<void()> beforeTheRename;
bool failTheSwapBack = false;
int exchanges = 0;

}  // namespace

extern "C" {

int __real_renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags);
int __real_renameat(int fromFolder, const char* from, int toFolder, const char* to);
int __real_fsync(int fd);

int __wrap_renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
  if (flags == RENAME_EXCHANGE && ++exchanges == 1) {
    if (const std::function<void()> act = std::exchange(beforeTheExchange, nullptr)) act();
  }
  if (flags == RENAME_EXCHANGE && exchanges == 2 && failTheSwapBack) {
    errno = EIO;
    return -1;
  }
  return __real_renameat2(fromFolder, from, toFolder, to, flags);
}

int __wrap_renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  if (const std::function<void()> act = std::exchange(beforeTheRename, nullptr)) act();
  return __real_renameat(fromFolder, from, toFolder, to);
}

int __wrap_fsync(int fd) {
  if (const std::function<void()> act = std::exchange(beforeTheSync, nullptr)) act();
  return __real_fsync(fd);
}

}  // extern "C"

namespace vl::os {
namespace {

class ReplacementExchangeTest : public testing::FileFolderTest {
 protected:
  void SetUp() override {
    FileFolderTest::SetUp();
    photo_ = Write("photo.jpg", "old photo");
    exchanges = 0;
  }
  void TearDown() override {
    beforeTheSync = nullptr;
    beforeTheExchange = nullptr;
    beforeTheRename = nullptr;
    failTheSwapBack = false;
    FileFolderTest::TearDown();
  }
  // Every file of the folder by name, with its content.
  std::map<std::string, std::string> Folder() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      files[entry.path().filename().string()] = Read(entry.path());
    return files;
  }
  // Writes a new photo over the one read and commits it; the refusal.
  ReplacementFile::Refusal Replace(bool& committed) { return ReplaceFile(photo_, committed); }
  static ReplacementFile::Refusal ReplaceFile(const std::filesystem::path& photo, bool& committed) {
    FileLocation location;
    std::FILE* stream = OpenLocatedFile(photo, location);
    EXPECT_NE(stream, nullptr);
    if (stream) std::fclose(stream);
    ReplacementFile file(location);
    EXPECT_TRUE(file.IsOpen());
    std::fputs("retouched", file.Stream());
    committed = file.Commit();
    return file.GetRefusal();
  }
  // Another program puts a file of its own in the photo's place.
  void PutAnotherFileInPlace() {
    std::filesystem::rename(Write("other.jpg", "another program's file"), photo_);
  }

  std::filesystem::path photo_;
};

// The photo rewritten in place with its old size and times while the new file is synced: only the change time
// shows it, and the rename that follows would move that time.
TEST_F(ReplacementExchangeTest, ARewriteInPlaceJustBeforeTheSwapIsNoticed) {
  beforeTheSync = [this] {
    struct stat before {};
    ASSERT_EQ(::stat(photo_.c_str(), &before), 0);
    AfterTheChangeTimeOf(before);
    std::ofstream(photo_, std::ios::binary) << "old PHOTO";
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, photo_.c_str(), times, 0), 0);
  };
  bool committed = true;
  EXPECT_EQ(Replace(committed), ReplacementFile::Refusal::Changed);
  EXPECT_FALSE(committed);
  EXPECT_EQ(Folder(), (std::map<std::string, std::string>{{"photo.jpg", "old PHOTO"}}));
}

// Another file takes the photo's name between the last check and the swap: it is swapped back into its place and the
// new photo is dropped. When even the swap back fails, the other file stays under the temporary name and the new
// photo under the photo's: nothing is removed, and the photo is named as changed.
TEST_F(ReplacementExchangeTest, AFileThatTookThePhotosPlaceAtTheLastMomentIsNeverRemoved) {
  for (const bool swapBackFails : {false, true}) {
    SCOPED_TRACE(swapBackFails ? "the swap back fails" : "the swap back succeeds");
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    photo_ = Write("photo.jpg", "old photo");
    exchanges = 0;
    beforeTheExchange = [this] { PutAnotherFileInPlace(); };
    failTheSwapBack = swapBackFails;
    bool committed = true;
    EXPECT_EQ(Replace(committed), ReplacementFile::Refusal::Changed);
    EXPECT_FALSE(committed);
    const std::map<std::string, std::string> files = Folder();
    if (!swapBackFails) {
      EXPECT_EQ(files, (std::map<std::string, std::string>{{"photo.jpg", "another program's file"}}));
      continue;
    }
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.at("photo.jpg"), "retouched");
    EXPECT_EQ(files.rbegin()->second, "another program's file") << files.rbegin()->first;
  }
}

// A run killed at its last step, right before its temporary file takes the target's place (a photo's swap, a settings
// file's rename), leaves that file beside the target, still marked as its own: the next run's first write in the
// folder removes it, and the target holds what it held before until then.
TEST_F(ReplacementExchangeTest, ATemporaryFileLeftByARunKilledAtTheLastStepIsRemovedByTheNextRun) {
  if (!KeepsAttributes()) GTEST_SKIP() << "the file system keeps no extended attributes";
  struct Case {
    const char* what;
    const char* name;
    std::function<void()>* lastStep;
    // Writes "retouched" over the target.
    std::function<void(const std::filesystem::path&)> write;
  };
  const Case cases[] = {
      {"a photo", "photo.jpg", &beforeTheExchange,
       [](const std::filesystem::path& photo) {
         bool committed = false;
         ReplaceFile(photo, committed);
       }},
      {"a settings file", "LastUsed.xml", &beforeTheRename,
       [](const std::filesystem::path& settings) { WriteFileAtomically(settings, "retouched"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder of its own: each folder is cleared once per process.
    const std::filesystem::path folder = folder_ / c.what;
    std::filesystem::create_directories(folder);
    const std::filesystem::path target = Write(folder / c.name, "as before");
    const pid_t child = ::fork();
    if (child == 0) {
      *c.lastStep = [] { ::kill(::getpid(), SIGKILL); };
      c.write(target);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path() != target) left.push_back(entry.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(Read(target), "as before");
    EXPECT_EQ(Read(left[0]), "retouched");
    EXPECT_GT(::getxattr(left[0].c_str(), kTemporaryMark, nullptr, 0), 0) << left[0];
    // The next run starts later than the killed one wrote.
    const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, left[0].c_str(), anHourAgo, 0), 0);

    c.write(target);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    EXPECT_EQ(Read(target), "retouched");
    EXPECT_LT(::getxattr(target.c_str(), kTemporaryMark, nullptr, 0), 0) << "the mark went with the temporary file";
  }
}

}  // namespace
}  // namespace vl::os
