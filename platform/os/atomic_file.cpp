#include "platform/os/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/os/new_file_mode.h"
#include "platform/os/temporary_files.h"

namespace vl::os {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

namespace {

// A temporary file that a signal ending the process removes, for as long as this object lives.
class SignalSafeTemporary {
 public:
  explicit SignalSafeTemporary(const std::string& path) : ticket_(RegisterTemporaryFile(AT_FDCWD, path.c_str())) {}
  SignalSafeTemporary(const SignalSafeTemporary&) = delete;
  SignalSafeTemporary& operator=(const SignalSafeTemporary&) = delete;
  ~SignalSafeTemporary() { UnregisterTemporaryFile(ticket_); }

 private:
  const int ticket_;
};

// The bytes in a synced temporary file beside the target; its path, or "" on failure.
std::string WriteTemporaryBeside(const std::filesystem::path& target, std::string_view bytes,
                                 std::optional<SignalSafeTemporary>& registration) {
  if (target.filename().empty()) return {};
  // mkstemp puts letters in place of the X's.
  std::string temporary = target.string() + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return {};
  registration.emplace(temporary);
  // Keep the mode of the file being replaced; a new file gets what the user's umask allows.
  struct stat existing {};
  const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : NewFileMode();
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    ::unlink(temporary.c_str());
    return {};
  }
  return temporary;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
  std::optional<SignalSafeTemporary> registration;
  const std::string temporary = WriteTemporaryBeside(target, bytes, registration);
  if (temporary.empty()) return false;
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  SyncFolder(target.parent_path());
  return true;
}

bool WriteNewFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
  std::optional<SignalSafeTemporary> registration;
  const std::string temporary = WriteTemporaryBeside(target, bytes, registration);
  if (temporary.empty()) return false;
  // link() never replaces an existing name: the check and the creation are one step.
  const bool linked = ::link(temporary.c_str(), target.c_str()) == 0;
  ::unlink(temporary.c_str());
  if (linked) SyncFolder(target.parent_path());
  return linked;
}

}  // namespace vl::os
