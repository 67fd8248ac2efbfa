// Setting a file aside instead of deleting it: a damaged settings file keeps its bytes, under a name that says what
// happened to it, while a fresh file takes its place.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vl::os {

// Renames the file within its folder to "<name>.<label>-<UTC date and time>" ("-2", "-3" ... added when that is
// taken), never replacing anything. The new path; nothing when the file could not be renamed.
std::optional<std::filesystem::path> SetFileAside(const std::filesystem::path& file, std::string_view label);

}  // namespace vl::os
