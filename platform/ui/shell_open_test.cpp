/*
 * Checks which addresses IsOpenableUrl accepts, and that OpenUrl and OpenDocument pass the opener
 * exactly one argument. The fixture installs a shell script as the opener. The script writes each
 * argument it gets on a line of its own to a record file, which the test waits for and reads.
 */
#include "platform/ui/shell_open.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace vl::ui {
namespace {

TEST(ShellOpenTest, OnlyWebAddressesWithoutSpacesAreOpenable) {
  struct Case {
    std::string_view url;
    bool openable;
  };
  const Case cases[] = {
      {"https://www.example.com/help?x=1&y=2", true},
      {"HTTP://example.com", true},
      {"http://", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--flag", false},
      {"-https://example.com", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsOpenableUrl(c.url), c.openable) << c.url;
}

class ShellOpenLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("vl_shell_open_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    opener_ = folder_ / "opener";
    record_ = folder_ / "arguments";
    // The script writes a temporary file and then renames it, so the record appears only once it
    // is complete.
    std::ofstream(opener_) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record_.string()
                           << ".tmp' && mv '" << record_.string() << ".tmp' '" << record_.string() << "'\n";
    // The execute bit is needed: FindProgram accepts only a path that access reports executable.
    std::filesystem::permissions(opener_, std::filesystem::perms::owner_all);
    SetOpenerProgramForTesting(opener_.string());
  }
  void TearDown() override {
    SetOpenerProgramForTesting("");
    std::filesystem::remove_all(folder_);
  }
  std::string WaitForArguments() {
    // Polls for up to 5 s (500 × 10 ms), because "setsid -f" returns before the opener has run.
    for (int i = 0; i < 500 && !std::filesystem::exists(record_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(record_);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removed so that a later call waits for a new record.
    std::filesystem::remove(record_);
    return text;
  }

  std::filesystem::path folder_, opener_, record_;
};

TEST_F(ShellOpenLaunchTest, TheAddressIsOneArgumentAndReachesNoShell) {
  ASSERT_TRUE(OpenUrl("https://example.com/?q=$(touch${IFS}pwned);x=`id`|y"));
  EXPECT_EQ(WaitForArguments(), "https://example.com/?q=$(touch${IFS}pwned);x=`id`|y\n");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "pwned"));
}

TEST_F(ShellOpenLaunchTest, DocumentsMustBeExistingRegularFiles) {
  const std::filesystem::path guide = folder_ / "-Velourette 3PluginUsersGuide.pdf";
  std::ofstream(guide) << "%PDF";
  const auto before = std::filesystem::current_path();
  // A relative name with a leading dash, which realpath resolves against this folder.
  std::filesystem::current_path(folder_);
  ASSERT_TRUE(OpenDocument("-Velourette 3PluginUsersGuide.pdf"));
  std::filesystem::current_path(before);
  EXPECT_EQ(WaitForArguments(), std::filesystem::canonical(guide).string() + "\n")
      << "an absolute path, so that a leading dash cannot read as an option";
  EXPECT_FALSE(OpenDocument((folder_ / "missing.pdf").string()));
  EXPECT_FALSE(OpenDocument(folder_.string()));
  EXPECT_FALSE(OpenDocument(""));
}

}  // namespace
}  // namespace vl::ui
