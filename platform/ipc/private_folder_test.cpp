/*
 * Tests the private folder helpers. The pure check is driven with a table of lstat-like values.
 * Creation and refusal run on real entries in a mkdtemp base folder. The folder choice is driven
 * by the environment variables, which are set and restored by `ScopedEnvironment`.
 */
#include "platform/ipc/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace vl::ipc {
namespace {

class PrivateFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vl_private_folder_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    base_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(base_); }

  // Uses lstat, so a link reports its own mode, and only the permission bits are returned for
  // comparison with octal literals.
  static uint32_t ModeOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
  }

  std::filesystem::path base_;
};

// Covers each way to fail alone: group or other bits, another owner, owner 0, and an entry that is
// not a real folder.
TEST(PrivateFolderCheck, AcceptsOnlyARealFolderOfTheUserClosedToOthers) {
  const uint32_t user = 1000;
  const struct {
    FolderStatus status;
    bool accepted;
  } cases[] = {
      {{true, user, 0700}, true},   {{true, user, 0500}, true},   {{true, user, 0750}, false},
      {{true, user, 0701}, false},  {{true, user, 0777}, false},  {{true, 1001, 0700}, false},
      {{true, 0, 0700}, false},     {{false, user, 0700}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPrivateFolder(c.status, user), c.accepted) << std::oct << c.status.mode << " owner "
                                                            << c.status.owner << " folder " << c.status.isFolder;
  }
}

TEST_F(PrivateFolderTest, CreatesTheFolderClosedToOthersAndFindsItAgain) {
  const auto first = PrivateFolderIn(base_, "instance");
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, base_ / "instance");
  EXPECT_EQ(ModeOf(*first), 0700u);
  const auto again = PrivateFolderIn(base_, "instance");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);
}

TEST_F(PrivateFolderTest, RefusesAnEntryItDidNotMakeSafe) {
  // A folder open to others is refused and left as it is.
  std::filesystem::create_directory(base_ / "open");
  ::chmod((base_ / "open").c_str(), 0755);
  // The refusal must also leave the folder's mode unchanged, at 0755 as checked next.
  EXPECT_FALSE(PrivateFolderIn(base_, "open"));
  EXPECT_EQ(ModeOf(base_ / "open"), 0755u);
  // A link to a private folder elsewhere is refused: the objects would live where the link's maker chose.
  std::filesystem::create_directory(base_ / "elsewhere");
  ::chmod((base_ / "elsewhere").c_str(), 0700);
  std::filesystem::create_directory_symlink(base_ / "elsewhere", base_ / "linked");
  // The link's target is itself a valid private folder; only the link in between makes it fail.
  EXPECT_FALSE(PrivateFolderIn(base_, "linked"));
  // A file with the name.
  std::ofstream(base_ / "file") << "x";
  EXPECT_FALSE(PrivateFolderIn(base_, "file"));
  // A relative base is refused before anything is created.
  EXPECT_FALSE(PrivateFolderIn("relative", "name"));
  // mkdir does not create missing parents, so it fails with an error other than EEXIST.
  EXPECT_FALSE(PrivateFolderIn(base_ / "missing" / "deeper", "name"));
}

// Sets or, with a null value, unsets one variable for a scope, and on destruction restores the old
// value or unsets it again.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

TEST_F(PrivateFolderTest, LiesInTheRunTimeFolderOrFallsBackToOnePerUserInTheTemporaryFolder) {
  {
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", base_.c_str());
    EXPECT_EQ(PrivateRuntimeFolder("app"), base_ / "app");
  }
  const std::string expected = "app-" + std::to_string(::getuid());
  // Null unsets the variable; the empty and relative values fail the leading '/' test. All three
  // must therefore land in TMPDIR with the user id appended.
  for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative/folder"}) {
    const ScopedEnvironment unset("XDG_RUNTIME_DIR", runtime);
    const ScopedEnvironment temporary("TMPDIR", base_.c_str());
    const auto folder = PrivateRuntimeFolder("app");
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, base_ / expected);
    EXPECT_EQ(ModeOf(*folder), 0700u);
  }
}

}  // namespace
}  // namespace vl::ipc
