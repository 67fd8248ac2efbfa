#include "platform/os/replacement_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

#include "platform/os/temporary_files.h"

namespace vl::os {
namespace {

constexpr int kCreateAttempts = 100;
constexpr mode_t kNewFileMode = 0644;

std::string RandomLetters() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[kTemporaryRandomLength] = {};
  if (::getrandom(random, sizeof(random), 0) != static_cast<ssize_t>(sizeof(random))) {
    // Only the uniqueness matters, and O_EXCL guards it: any varying bytes do.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    for (size_t index = 0; index < sizeof(random); ++index)
      random[index] = static_cast<unsigned char>((now.tv_nsec >> (index * 5)) ^ (::getpid() >> index));
  }
  std::string letters;
  for (const unsigned char byte : random) letters.push_back(kLetters[byte % (sizeof(kLetters) - 1)]);
  return letters;
}

// The name of a temporary file beside the file `target`: its name, the suffix and random letters. A name too long
// to take them is shortened at the start of a character, so that a photo with a long name can still be replaced.
std::string TemporaryNameFor(const std::string& target) {
  constexpr size_t kEnding = sizeof(kTemporarySuffix) - 1 + kTemporaryRandomLength;
  size_t kept = target.size();
  if (kept > NAME_MAX - kEnding) {
    kept = NAME_MAX - kEnding;
    while (kept > 0 && (static_cast<unsigned char>(target[kept]) & 0xC0) == 0x80) --kept;
  }
  return target.substr(0, kept) + kTemporarySuffix + RandomLetters();
}

// Root may write every file, but a photo its owner made read-only is kept as it is for root too.
bool OwnerMayWrite(int folderFd, const std::string& name, const struct stat& status) {
  if (::geteuid() == 0) return (status.st_mode & S_IWUSR) != 0;
  return ::faccessat(folderFd, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

bool IsRegularFile(int folderFd, const std::string& name, struct stat& status) {
  return ::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
}

bool ExchangeUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// Each folder is cleared once per process: a batch of a thousand photos in one folder reads it once.
void RemoveStaleOnce(const FileLocation& location, int folderFd) {
  static std::mutex mutex;
  static std::set<std::tuple<std::string, uint64_t, uint64_t>> cleared;
  {
    const std::lock_guard lock(mutex);
    if (!cleared.emplace(location.folder.string(), location.folderIdentity.device, location.folderIdentity.inode)
             .second)
      return;
  }
  RemoveStaleTemporaryFiles(folderFd);
}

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
    if (!IsRegularFile(folder_.Get(), target_.name, status) || FileIdentity::Of(status) != *target_.file) {
      Refuse(Refusal::Changed);
      return;
    }
    if (!OwnerMayWrite(folder_.Get(), target_.name, status)) {
      Refuse(Refusal::ReadOnly);
      return;
    }
  } else if (::fstatat(folder_.Get(), target_.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    Refuse(Refusal::Changed);
    return;
  }
  RemoveStaleOnce(target_, folder_.Get());

  FileDescriptor file;
  for (int attempt = 0; attempt < kCreateAttempts && !file.IsOpen(); ++attempt) {
    std::string name = TemporaryNameFor(target_.name);
    file.Reset(::openat(folder_.Get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.IsOpen()) temporaryName_ = std::move(name);
    else if (errno != EEXIST) break;
  }
  if (!file.IsOpen()) {
    Refuse(Refusal::NoTemporaryFile);
    return;
  }
  // Held until the file is in place or gone: a later run that clears away stale temporary files skips it.
  ::flock(file.Get(), LOCK_EX | LOCK_NB);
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
  mode_t mode = kNewFileMode;
  struct stat status {};
  if (target_.file) {
    if (!IsRegularFile(folder_.Get(), target_.name, status) || FileIdentity::Of(status) != *target_.file)
      return Refuse(Refusal::Changed);
    // Owner and group before the mode: a change of owner clears the set-id bits. A user who may not give the
    // file away still keeps the group when they belong to it.
    if (::fchown(fd, status.st_uid, status.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), status.st_gid);
    mode = status.st_mode & 07777;
  } else if (::fstatat(folder_.Get(), target_.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    return Refuse(Refusal::Changed);
  }
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) return false;

  bool placed = false;
  if (target_.file) {
    placed = ExchangeWithTarget();
  } else if (::renameat2(folder_.Get(), temporaryName_.c_str(), folder_.Get(), target_.name.c_str(),
                         RENAME_NOREPLACE) == 0) {
    placed = true;
  } else if (ExchangeUnsupported(errno)) {
    // link() never replaces a name either.
    placed = ::linkat(folder_.Get(), temporaryName_.c_str(), folder_.Get(), target_.name.c_str(), 0) == 0;
    if (placed) ::unlinkat(folder_.Get(), temporaryName_.c_str(), 0);
  }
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

bool ReplacementFile::ExchangeWithTarget() {
  const int folder = folder_.Get();
  const char* temporary = temporaryName_.c_str();
  const char* target = target_.name.c_str();
  // For a moment the temporary name stands for the file swapped out: no signal may remove it then.
  SetTemporaryFileRemovable(ticket_, false);
  if (::renameat2(folder, temporary, folder, target, RENAME_EXCHANGE) != 0) {
    SetTemporaryFileRemovable(ticket_, true);
    // File systems without the exchange: the check just made has to do.
    return ExchangeUnsupported(errno) && ::renameat(folder, temporary, folder, target) == 0;
  }
  struct stat swappedOut {};
  if (!IsRegularFile(folder, temporaryName_, swappedOut) || FileIdentity::Of(swappedOut) != *target_.file) {
    // Another file took the target's name after the check: it goes back there, the new content is dropped.
    ::renameat2(folder, temporary, folder, target, RENAME_EXCHANGE);
    SetTemporaryFileRemovable(ticket_, true);
    return Refuse(Refusal::Changed);
  }
  ::unlinkat(folder, temporary, 0);
  return true;
}

void RemoveStaleReplacements(const FileLocation& location) {
  const FileDescriptor folder = OpenLocatedFolder(location);
  if (folder.IsOpen()) RemoveStaleOnce(location, folder.Get());
}

}  // namespace vl::os
