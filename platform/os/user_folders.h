// The per-user folder under which the system keeps its settings tree: $XDG_CONFIG_HOME when it names an absolute
// folder, else ~/.config. It stands where the original platform's roaming application-data folder stood.
#pragma once

#include <filesystem>
#include <optional>

namespace vl::os {

// Where the folder is, as the environment names it, whether or not it exists; nothing when no home folder is known.
std::optional<std::filesystem::path> SettingsHomeFolder();

// The folder, created when missing; nothing when no home folder is known or the folder cannot be created.
std::optional<std::filesystem::path> RoamingAppDataFolder();

}  // namespace vl::os
