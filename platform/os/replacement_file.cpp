#include "platform/os/replacement_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/os/extended_attributes.h"
#include "platform/os/new_file_mode.h"
#include "platform/os/temporary_files.h"

namespace vl::os {
namespace {

// Root may write every file, but a photo its owner made read-only is kept as it is for root too.
bool OwnerMayWrite(int folderFd, const std::string& name, const struct stat& status) {
  if (::geteuid() == 0) return (status.st_mode & S_IWUSR) != 0;
  return ::faccessat(folderFd, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

bool IsRegularFile(int folderFd, const std::string& name, struct stat& status) {
  return ::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
}

bool ExchangeUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

}  // namespace

ReplacementFile::ReplacementFile(const FileLocation& target) : target_(target) { Open(); }

ReplacementFile::ReplacementFile(const std::filesystem::path& target) {
  std::optional<FileLocation> location = LocateForWriting(target);
  if (!location) {
    Refuse(Refusal::NotAFile);
    return;
  }
  target_ = std::move(*location);
  Open();
}

void ReplacementFile::Open() {
  if (!target_.IsKnown()) {
    Refuse(Refusal::NoTemporaryFile);
    return;
  }
  folder_ = OpenLocatedFolder(target_);
  if (!folder_.IsOpen()) {
    Refuse(Refusal::Changed);
    return;
  }
  struct stat status {};
  if (target_.file) {
    // A photo made read-only meanwhile is named as read-only: that change of its permissions moved its change time.
    const bool sameContent =
        IsRegularFile(folder_.Get(), target_.name, status) && FileIdentity::Of(status).SameContent(*target_.file);
    if (sameContent && !OwnerMayWrite(folder_.Get(), target_.name, status)) {
      Refuse(Refusal::ReadOnly);
      return;
    }
    if (!sameContent || FileIdentity::Of(status) != *target_.file) {
      Refuse(Refusal::Changed);
      return;
    }
  } else if (::fstatat(folder_.Get(), target_.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    Refuse(Refusal::Changed);
    return;
  }
  RemoveStaleTemporaryFiles(target_.folder, folder_.Get());

  // Held until the file is in place or gone: a later run that clears away stale temporary files skips it.
  FileDescriptor file = CreateTemporaryFile(folder_.Get(), target_.name, temporaryName_, marked_);
  if (!file.IsOpen()) {
    Refuse(Refusal::NoTemporaryFile);
    return;
  }
  ticket_ = RegisterTemporaryFile(folder_.Get(), temporaryName_.c_str());
  stream_ = ::fdopen(file.Get(), "w+b");
  if (!stream_) {
    Refuse(Refusal::NoTemporaryFile);
    return;
  }
  file.Release();
}

ReplacementFile::~ReplacementFile() {
  if (stream_) std::fclose(stream_);
  if (!committed_ && !temporaryName_.empty()) ::unlinkat(folder_.Get(), temporaryName_.c_str(), 0);
  UnregisterTemporaryFile(ticket_);
}

bool ReplacementFile::Refuse(Refusal refusal) {
  refusal_ = refusal;
  return false;
}

bool ReplacementFile::Flush() { return stream_ && std::fflush(stream_) == 0 && !std::ferror(stream_); }

void StartWriteback(std::FILE* stream) {
  if (!stream || std::fflush(stream) != 0) return;
  const int fd = ::fileno(stream);
  if (fd >= 0) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool ReplacementFile::Restart() {
  if (!stream_ || committed_) return false;
  // A write that failed leaves the stream's error set; what it wrote goes with the rest.
  std::clearerr(stream_);
  if (std::fflush(stream_) != 0 || ::ftruncate(::fileno(stream_), 0) != 0) return false;
  std::rewind(stream_);
  return true;
}

bool ReplacementFile::Commit() {
  if (!stream_ || committed_ || !Flush()) return false;
  const int fd = ::fileno(stream_);
  FileDescriptor original;
  struct stat status {};
  if (target_.file) {
    original = OpenTarget();
    if (!original.IsOpen() || !CarryAccess(original.Get(), fd)) return false;
  } else if (::fstatat(folder_.Get(), target_.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    return Refuse(Refusal::Changed);
  } else if (::fchmod(fd, NewFileMode()) != 0) {
    return false;
  }
  if (::fsync(fd) != 0) return false;

  bool placed = false;
  if (target_.file) {
    placed = ExchangeWithTarget(original.Get());
  } else if (::renameat2(folder_.Get(), temporaryName_.c_str(), folder_.Get(), target_.name.c_str(),
                         RENAME_NOREPLACE) == 0) {
    placed = true;
  } else if (ExchangeUnsupported(errno)) {
    // link() never replaces a name either.
    placed = ::linkat(folder_.Get(), temporaryName_.c_str(), folder_.Get(), target_.name.c_str(), 0) == 0;
    if (placed) ::unlinkat(folder_.Get(), temporaryName_.c_str(), 0);
  }
  // The mark goes only once the new file holds the target's name (placed, or left there by a swap back that
  // failed): a run killed at any step before leaves a marked temporary file, which the next run removes. One killed
  // in the moment after leaves the mark on a file whose name no sweep takes, and the next replacement drops it.
  if (marked_ && (placed || temporaryName_.empty())) UnmarkTemporaryFile(fd);
  // Closed only now (its content is synced already): the lock keeps the file from a cleaning run until it is in
  // place.
  std::fclose(stream_);
  stream_ = nullptr;
  if (!placed) return false;
  committed_ = true;
  UnregisterTemporaryFile(ticket_);
  ticket_ = -1;
  ::fsync(folder_.Get());
  return true;
}

FileDescriptor ReplacementFile::OpenTarget() {
  FileDescriptor original(
      ::openat(folder_.Get(), target_.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (original.IsOpen() && TargetUnchanged(original.Get())) return original;
  struct stat status {};
  // A file still as it was that this process may write but not read: its attributes cannot be read, nor carried.
  if (!original.IsOpen() && IsRegularFile(folder_.Get(), target_.name, status) &&
      FileIdentity::Of(status) == *target_.file) {
    RefuseAccess("extended attributes");
  } else {
    Refuse(Refusal::Changed);
  }
  return FileDescriptor();
}

bool ReplacementFile::TargetUnchanged(int originalFd) const {
  struct stat status {};
  if (::fstat(originalFd, &status) != 0 || FileIdentity::Of(status) != *target_.file) return false;
  return IsRegularFile(folder_.Get(), target_.name, status) && FileIdentity::Of(status).SameFile(*target_.file);
}

bool ReplacementFile::CarryAccess(int originalFd, int fd) {
  struct stat original {};
  if (::fstat(originalFd, &original) != 0) return false;
  // Owner and group before the rest: a change of owner clears the set-id bits and file capabilities. A user who
  // may not give the file away still keeps the group when they belong to it.
  if (::fchown(fd, original.st_uid, original.st_gid) != 0)
    (void)::fchown(fd, static_cast<uid_t>(-1), original.st_gid);
  std::optional<std::vector<ExtendedAttribute>> attributes = ReadExtendedAttributes(originalFd);
  if (!attributes) return RefuseAccess("extended attributes");
  std::erase_if(*attributes, [](const ExtendedAttribute& attribute) { return attribute.name == kTemporaryMark; });
  if (marked_) attributes->push_back({kTemporaryMark, target_.name});
  // The ACL among them: the new file's own, inherited from a folder's default ACL, goes.
  if (const std::optional<std::string> failed = GiveExtendedAttributes(fd, *attributes))
    return RefuseAccess(failed->empty() ? "extended attributes" : "extended attribute \"" + *failed + "\"");
  // The permission bits after the ACL: where a file has one, the group bits of its mode are the ACL's mask, which
  // the mode set here sets again to what it was.
  const mode_t mode = original.st_mode & 07777;
  struct stat made {};
  if (::fchmod(fd, mode) != 0 || ::fstat(fd, &made) != 0 || (made.st_mode & 07777) != mode)
    return RefuseAccess("permissions");
  // In another group, the group bits would open the photo to people the original kept out.
  if (made.st_gid != original.st_gid) return RefuseAccess("group");
  return true;
}

bool ReplacementFile::RefuseAccess(std::string what) {
  refusalDetail_ = std::move(what);
  return Refuse(Refusal::AccessNotKept);
}

bool ReplacementFile::ExchangeWithTarget(int originalFd) {
  const int folder = folder_.Get();
  const char* temporary = temporaryName_.c_str();
  const char* target = target_.name.c_str();
  // The last look before the swap, whose rename moves the change time: a rewrite in place that put the old size
  // and modification time back shows only there.
  if (!TargetUnchanged(originalFd)) return Refuse(Refusal::Changed);
  // For a moment the temporary name stands for the file swapped out: no signal may remove it then.
  SetTemporaryFileRemovable(ticket_, false);
  if (::renameat2(folder, temporary, folder, target, RENAME_EXCHANGE) != 0) {
    SetTemporaryFileRemovable(ticket_, true);
    // File systems without the exchange: the check just made has to do.
    return ExchangeUnsupported(errno) && ::renameat(folder, temporary, folder, target) == 0;
  }
  struct stat swappedOut {};
  if (!IsRegularFile(folder, temporaryName_, swappedOut) ||
      !FileIdentity::Of(swappedOut).SameContent(*target_.file)) {
    // Another file took the target's name after the check: it goes back there, the new content is dropped.
    if (::renameat2(folder, temporary, folder, target, RENAME_EXCHANGE) != 0) {
      // The other file stays under the temporary name and the new content under the target's: neither name is
      // this object's to remove any more.
      UnregisterTemporaryFile(ticket_);
      ticket_ = -1;
      temporaryName_.clear();
      return Refuse(Refusal::Changed);
    }
    SetTemporaryFileRemovable(ticket_, true);
    return Refuse(Refusal::Changed);
  }
  ::unlinkat(folder, temporary, 0);
  return true;
}

void RemoveStaleReplacements(const FileLocation& location) {
  const FileDescriptor folder = OpenLocatedFolder(location);
  if (folder.IsOpen()) RemoveStaleTemporaryFiles(location.folder, folder.Get());
}

}  // namespace vl::os
