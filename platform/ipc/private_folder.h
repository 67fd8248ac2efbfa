// The per-user private folder that holds the program's run-time objects (the single-instance locks and the socket
// through which a second start hands its files over). It lies under $XDG_RUNTIME_DIR, or in the temporary folder
// with the user id in its name when no run-time folder is set, and only its owner may enter it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace vl::ipc {

// What the folder check needs of an existing entry, as lstat reports it.
struct FolderStatus {
  bool isFolder = false;  // a real folder, not a link to one
  uint32_t owner = 0;
  uint32_t mode = 0;  // permission bits
};

// An existing folder may be used only when it is a real folder of the user that no one else may enter or change.
bool IsPrivateFolder(const FolderStatus& status, uint32_t userId);

// The folder `name` under `base`, created with mode 0700 when missing; nothing when it cannot be created or an
// existing entry of that name fails IsPrivateFolder.
std::optional<std::filesystem::path> PrivateFolderIn(const std::filesystem::path& base, std::string_view name);

// $XDG_RUNTIME_DIR/name when that variable names an absolute folder, else <TMPDIR or /tmp>/name-<user id>.
std::optional<std::filesystem::path> PrivateRuntimeFolder(std::string_view name);

// The real user id of the process.
uint32_t CurrentUserId();

}  // namespace vl::ipc
