#include "platform/os/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/os/file_descriptor.h"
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

// A temporary file beside the target, of the same name form, lock and mark as a photo's (CreateTemporaryFile), which
// a signal ending the process removes while this object lives, and this object too unless it took the target's name.
class TemporaryBeside {
 public:
  explicit TemporaryBeside(const std::filesystem::path& target)
      : folderPath_(target.parent_path()), name_(target.filename().string()) {
    if (name_.empty()) return;
    folder_.Reset(::open(folderPath_.empty() ? "." : folderPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_.IsOpen()) return;
    // The temporary files that a run killed while writing here left behind.
    RemoveStaleTemporaryFiles(folderPath_, folder_.Get());
    file_ = CreateTemporaryFile(folder_.Get(), name_, temporaryName_, marked_);
    if (file_.IsOpen()) ticket_ = RegisterTemporaryFile(folder_.Get(), temporaryName_.c_str());
  }
  TemporaryBeside(const TemporaryBeside&) = delete;
  TemporaryBeside& operator=(const TemporaryBeside&) = delete;
  ~TemporaryBeside() {
    if (file_.IsOpen() && !placed_) ::unlinkat(folder_.Get(), temporaryName_.c_str(), 0);
    UnregisterTemporaryFile(ticket_);
  }

  // The bytes, synced, with the permissions of the file being replaced (a new file gets what the user's umask
  // allows).
  bool Write(std::string_view bytes) {
    if (!file_.IsOpen()) return false;
    struct stat existing {};
    const mode_t mode =
        ::fstatat(folder_.Get(), name_.c_str(), &existing, 0) == 0 ? (existing.st_mode & 07777) : NewFileMode();
    return ::fchmod(file_.Get(), mode) == 0 && WriteAll(file_.Get(), bytes) && ::fsync(file_.Get()) == 0;
  }
  // Renames the file over the target.
  bool Replace() {
    return Placed(::renameat(folder_.Get(), temporaryName_.c_str(), folder_.Get(), name_.c_str()) == 0);
  }
  // Gives the file the target's name where no file has it: link() never replaces a name, so the check and the
  // creation are one step.
  bool PlaceNew() {
    if (!Placed(::linkat(folder_.Get(), temporaryName_.c_str(), folder_.Get(), name_.c_str(), 0) == 0)) return false;
    ::unlinkat(folder_.Get(), temporaryName_.c_str(), 0);
    return true;
  }

 private:
  // The mark stays until the file holds the target's name: a run killed before leaves a file the next one removes.
  bool Placed(bool placed) {
    if (!placed) return false;
    placed_ = true;
    if (marked_) UnmarkTemporaryFile(file_.Get());
    ::fsync(folder_.Get());
    return true;
  }

  const std::filesystem::path folderPath_;
  const std::string name_;
  FileDescriptor folder_;
  FileDescriptor file_;
  std::string temporaryName_;
  int ticket_ = -1;
  bool marked_ = false;
  bool placed_ = false;
};

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
  TemporaryBeside temporary(target);
  return temporary.Write(bytes) && temporary.Replace();
}

bool WriteNewFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
  TemporaryBeside temporary(target);
  return temporary.Write(bytes) && temporary.PlaceNew();
}

}  // namespace vl::os
