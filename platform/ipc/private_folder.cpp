/*
 * Finds or makes a per-user folder that only its owner can enter. `PrivateFolderIn` creates the
 * folder with mode 0700 and then judges whatever entry now has that name, using lstat and
 * `IsPrivateFolder`. `PrivateRuntimeFolder` tries the run-time folder first and otherwise falls
 * back to a temporary folder whose name carries the user id.
 */
#include "platform/ipc/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace vl::ipc {

bool IsPrivateFolder(const FolderStatus& status, uint32_t userId) {
  // Any group or other permission bit refuses the folder: 0750 masks to 050 and fails, while 0500
  // masks to 0 and passes.
  return status.isFolder && status.owner == userId && (status.mode & 077) == 0;
}

uint32_t CurrentUserId() { return static_cast<uint32_t>(::getuid()); }

std::optional<std::filesystem::path> PrivateFolderIn(const std::filesystem::path& base, std::string_view name) {
  if (base.empty() || !base.is_absolute() || name.empty()) return std::nullopt;
  const std::filesystem::path folder = base / std::string(name);
  // EEXIST is let through on purpose: an existing entry is then judged by the check below, whoever
  // made it.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  // Checked after creating: an entry someone else made first (a link, a folder open to others) is refused, never
  // repaired.
  struct stat status {};
  // lstat does not follow a link, so a link to a folder reports as a non-folder and is refused.
  if (::lstat(folder.c_str(), &status) != 0) return std::nullopt;
  const FolderStatus found{S_ISDIR(status.st_mode), static_cast<uint32_t>(status.st_uid),
                           static_cast<uint32_t>(status.st_mode & 07777)};
  if (!IsPrivateFolder(found, CurrentUserId())) return std::nullopt;
  return folder;
}

std::optional<std::filesystem::path> PrivateRuntimeFolder(std::string_view name) {
  // An unset, empty or relative value skips the run-time folder. So does a run-time folder that
  // fails the check; all of these fall through to the temporary folder.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    if (auto folder = PrivateFolderIn(runtime, name)) return folder;
  }
  std::filesystem::path temporary = "/tmp";
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && tmpdir[0] == '/') temporary = tmpdir;
  // The user id in the name keeps different users from meeting at one fallback name, e.g.
  // "app-1000" for user 1000.
  return PrivateFolderIn(temporary, std::string(name) + "-" + std::to_string(CurrentUserId()));
}

}  // namespace vl::ipc
