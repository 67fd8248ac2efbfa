// Files the host reads whole (scripts, preset files, window scripts): read only when they are regular files
// (never waiting on a FIFO), and refused from their size when they are larger than the bound of their kind, before
// anything is read into memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vl::host {

// The file's bytes; null with `error` (without the file name) when it cannot be read, is not a file, or holds more
// than `limit` bytes (`kind` names what it is in that message: "a script").
std::optional<std::string> ReadInputFile(const std::filesystem::path& file, std::uint64_t limit, const char* kind,
                                         std::string& error);

}  // namespace vl::host
