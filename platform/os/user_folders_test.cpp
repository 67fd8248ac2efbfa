/*
 * Tests where the settings folder is found and that it is created, using environment variables set
 * for one scope and folders under the temporary directory.
 */
#include "platform/os/user_folders.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/os/testing/scoped_environment.h"

namespace vl::os {
namespace {

using testing::ScopedEnvironment;

TEST(UserFolders, ConfigHomeIsCreatedAndRelativeValuesAreIgnored) {
  const auto root = std::filesystem::temp_directory_path() / "vl_user_folders";
  // Removed first so the test starts without the folder an earlier run made.
  std::filesystem::remove_all(root);
  const auto configHome = root / "config";
  {
    ScopedEnvironment xdg("XDG_CONFIG_HOME", configHome.c_str());
    // Where it is, without making it.
    EXPECT_EQ(SettingsHomeFolder(), configHome);
    EXPECT_FALSE(std::filesystem::exists(configHome));
    EXPECT_EQ(RoamingAppDataFolder(), configHome);
    EXPECT_TRUE(std::filesystem::is_directory(configHome));
  }
  {
    ScopedEnvironment xdg("XDG_CONFIG_HOME", "relative/folder");
    ScopedEnvironment home("HOME", (root / "home").c_str());
    // The relative XDG_CONFIG_HOME is skipped, so HOME decides: root/home/.config, created by the
    // call.
    EXPECT_EQ(RoamingAppDataFolder(), root / "home" / ".config");
  }
  {
    ScopedEnvironment xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnvironment home("HOME", nullptr);
    // With neither variable set, no home is known.
    EXPECT_EQ(RoamingAppDataFolder(), std::nullopt);
  }
}

TEST(UserFolders, AFileInTheFolderPlaceFails) {
  const auto root = std::filesystem::temp_directory_path() / "vl_user_folders_file";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  { std::ofstream(root / "config") << "x"; }
  ScopedEnvironment xdg("XDG_CONFIG_HOME", (root / "config").c_str());
  EXPECT_EQ(RoamingAppDataFolder(), std::nullopt);
}

}  // namespace
}  // namespace vl::os
