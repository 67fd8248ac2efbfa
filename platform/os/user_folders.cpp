/*
 * Finds the per-user settings folder from XDG_CONFIG_HOME or HOME, and RoamingAppDataFolder also
 * creates it.
 */
#include "platform/os/user_folders.h"

#include <cstdlib>
#include <system_error>

namespace vl::os {

std::optional<std::filesystem::path> SettingsHomeFolder() {
  // A relative XDG_CONFIG_HOME is to be ignored, as the base-directory rules say.
  if (const char* configHome = std::getenv("XDG_CONFIG_HOME"); configHome && configHome[0] == '/') {
    return std::filesystem::path(configHome);
  }
  // A HOME that is unset or relative is ignored as well, leaving nothing.
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    return std::filesystem::path(home) / ".config";
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> RoamingAppDataFolder() {
  std::optional<std::filesystem::path> folder = SettingsHomeFolder();
  if (!folder) return std::nullopt;
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  // Errors from create_directories are ignored and this check decides, so an existing file in that
  // place gives nothing.
  if (!std::filesystem::is_directory(*folder, error)) return std::nullopt;
  return folder;
}

}  // namespace vl::os
