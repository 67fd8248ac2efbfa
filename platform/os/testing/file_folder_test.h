// For the tests of file code: a folder of the test's own, empty at its start and removed at its end (made writable
// first, for a test that took that away), with files written and read whole, whether it keeps extended attributes,
// and a wait for the system's clock of change times.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vl::os::testing {

class FileFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::temp_directory_path() /
              ("vl_" + std::string(test->test_suite_name()) + "_" + std::to_string(::getpid()) + "_" + test->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path Write(const std::filesystem::path& name, const std::string& bytes) {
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

  // The test's folder keeps extended attributes of the user's own.
  bool KeepsAttributes() const {
    const auto probe = folder_ / "probe";
    std::ofstream{probe};
    const bool kept = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    std::filesystem::remove(probe);
    return kept;
  }

  // Returns once a change made now gets a later change time than the file's: the system stamps changes with a
  // clock that may advance only every few milliseconds.
  static void AfterTheChangeTimeOf(const struct stat& status) {
    for (timespec now{};;) {
      ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
      if (now.tv_sec > status.st_ctim.tv_sec ||
          (now.tv_sec == status.st_ctim.tv_sec && now.tv_nsec > status.st_ctim.tv_nsec))
        return;
    }
  }

  std::filesystem::path folder_;
};

}  // namespace vl::os::testing
