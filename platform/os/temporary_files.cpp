#include "platform/os/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "platform/os/file_descriptor.h"
#include "platform/os/file_identity.h"

namespace vl::os {
namespace {

// Taken when the library is loaded, before this process can have written any file.
const timespec kRunStart = [] {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}();

enum SlotState : int { kFree, kFilling, kRemovable, kKept };

// The signal handler reads the slots without a lock: a slot is filled before it becomes removable.
struct Slot {
  std::atomic<int> state{kFree};
  int folderFd = AT_FDCWD;
  char name[PATH_MAX] = {};
};

constexpr int kSlotCount = 32;
Slot slots[kSlotCount];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previousActions[std::size(kSignals)];
// The handlers are in place only while a file is registered: a library that installs its own handlers only where
// it finds the default (SDL turns SIGINT and SIGTERM into a request to quit that way) must not find ours instead.
std::mutex handlerLock;
int registeredFiles = 0;

void RemoveRegisteredFiles() {
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == kRemovable) ::unlinkat(slot.folderFd, slot.name, 0);
  }
}

void OnTerminatingSignal(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  size_t index = 0;
  while (index < std::size(kSignals) && kSignals[index] != signal) ++index;
  if (index == std::size(kSignals)) return;
  const struct sigaction& previous = previousActions[index];
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction) previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler != SIG_DFL) {
    if (previous.sa_handler != SIG_IGN) previous.sa_handler(signal);
  } else {
    RemoveRegisteredFiles();
    // End as the signal would have: the default action, taken once this handler returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
  errno = savedErrno;
}

void InstallHandlers() {
  for (size_t index = 0; index < std::size(kSignals); ++index) {
    struct sigaction action {};
    action.sa_sigaction = OnTerminatingSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(kSignals[index], &action, &previousActions[index]);
  }
}

// Puts back what was there before, unless another handler has taken the signal over since.
void RestoreHandlers() {
  for (size_t index = 0; index < std::size(kSignals); ++index) {
    struct sigaction current {};
    if (::sigaction(kSignals[index], nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == OnTerminatingSignal)
      ::sigaction(kSignals[index], &previousActions[index], nullptr);
  }
}

// The start of a temporary name made for `name`: the name itself, or as much of it as leaves room for the ending,
// cut at the start of a character so that a photo with a long name can still be replaced.
std::string_view TemporaryPrefixFor(std::string_view name) {
  constexpr size_t kEnding = sizeof(kTemporaryInfix) - 1 + kTemporaryRandomLength;
  size_t kept = name.size();
  if (kept > NAME_MAX - kEnding) {
    kept = NAME_MAX - kEnding;
    while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
  }
  return name.substr(0, kept);
}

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

// A new temporary name for a file of the folder (of the form above, random letters included).
std::string TemporaryNameFor(std::string_view name) {
  return std::string(TemporaryPrefixFor(name)) + kTemporaryInfix + RandomLetters();
}

// The start of a name of the temporary form ("<start>.tmp-velourette3-XXXXXXXXXXXX"); nothing for another name.
std::optional<std::string_view> TemporaryPrefixOf(std::string_view name) {
  constexpr size_t kInfix = sizeof(kTemporaryInfix) - 1;
  if (name.size() <= kInfix + kTemporaryRandomLength) return std::nullopt;
  const std::string_view random = name.substr(name.size() - kTemporaryRandomLength);
  const bool alphanumeric = std::all_of(random.begin(), random.end(), [](char letter) {
    return (letter >= '0' && letter <= '9') || (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
  });
  name.remove_suffix(kTemporaryRandomLength);
  if (!alphanumeric || !name.ends_with(kTemporaryInfix)) return std::nullopt;
  name.remove_suffix(kInfix);
  return name;
}

bool Before(const timespec& time, const timespec& limit) {
  return time.tv_sec < limit.tv_sec || (time.tv_sec == limit.tv_sec && time.tv_nsec < limit.tv_nsec);
}

// The name the file's mark says it was made for, when it carries the mark and the mark fits its name.
std::optional<std::string> MarkedFor(int fd, std::string_view name) {
  const std::optional<std::string_view> prefix = TemporaryPrefixOf(name);
  if (!prefix) return std::nullopt;
  char madeFor[NAME_MAX + 1];
  const ssize_t length = ::fgetxattr(fd, kTemporaryMark, madeFor, sizeof(madeFor));
  if (length <= 0) return std::nullopt;
  const std::string_view marked(madeFor, static_cast<size_t>(length));
  if (marked.find('/') != std::string_view::npos || marked.find('\0') != std::string_view::npos ||
      marked == "." || marked == ".." || TemporaryPrefixFor(marked) != *prefix)
    return std::nullopt;
  return std::string(marked);
}

// The files the user named, by device and inode.
std::mutex sparedLock;
std::set<std::pair<uint64_t, uint64_t>> spared;

bool Spared(const struct stat& status) {
  const std::lock_guard<std::mutex> lock(sparedLock);
  return spared.contains({status.st_dev, status.st_ino});
}

void RemoveIfStale(int folderFd, const char* name) {
  if (!TemporaryPrefixOf(name)) return;
  const FileDescriptor file(::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  if (!file.IsOpen() || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
      !Before(status.st_mtim, kRunStart) || Spared(status))
    return;
  const std::optional<std::string> madeFor = MarkedFor(file.Get(), name);
  struct stat target {};
  if (!madeFor || ::fstatat(folderFd, madeFor->c_str(), &target, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) return;
  // The name must still lead to the file that was found stale and is now locked.
  const FileIdentity locked = FileIdentity::Of(status);
  if (::fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !locked.SameFile(FileIdentity::Of(status)))
    return;
  ::unlinkat(folderFd, name, 0);
}

}  // namespace

int RegisterTemporaryFile(int folderFd, const char* name) {
  if (std::strlen(name) >= PATH_MAX) return -1;
  for (int ticket = 0; ticket < kSlotCount; ++ticket) {
    Slot& slot = slots[ticket];
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kFilling, std::memory_order_acq_rel)) continue;
    slot.folderFd = folderFd;
    std::strcpy(slot.name, name);
    {
      const std::lock_guard<std::mutex> lock(handlerLock);
      if (registeredFiles++ == 0) InstallHandlers();
    }
    slot.state.store(kRemovable, std::memory_order_release);
    return ticket;
  }
  return -1;
}

void SetTemporaryFileRemovable(int ticket, bool removable) {
  if (ticket < 0 || ticket >= kSlotCount) return;
  slots[ticket].state.store(removable ? kRemovable : kKept, std::memory_order_release);
}

void UnregisterTemporaryFile(int ticket) {
  if (ticket < 0 || ticket >= kSlotCount) return;
  slots[ticket].state.store(kFree, std::memory_order_release);
  const std::lock_guard<std::mutex> lock(handlerLock);
  if (--registeredFiles == 0) RestoreHandlers();
}

void RemoveTemporaryFilesNow() { RemoveRegisteredFiles(); }

FileDescriptor CreateTemporaryFile(int folderFd, std::string_view madeFor, std::string& name, bool& marked) {
  constexpr int kCreateAttempts = 100;
  FileDescriptor file;
  for (int attempt = 0; attempt < kCreateAttempts && !file.IsOpen(); ++attempt) {
    std::string candidate = TemporaryNameFor(madeFor);
    file.Reset(::openat(folderFd, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.IsOpen())
      name = std::move(candidate);
    else if (errno != EEXIST)
      break;
  }
  if (!file.IsOpen()) return file;
  ::flock(file.Get(), LOCK_EX | LOCK_NB);
  marked = ::fsetxattr(file.Get(), kTemporaryMark, madeFor.data(), madeFor.size(), XATTR_CREATE) == 0;
  return file;
}

void UnmarkTemporaryFile(int fd) { ::fremovexattr(fd, kTemporaryMark); }

bool IsMarkedTemporaryFile(int fd, std::string_view name) { return MarkedFor(fd, name).has_value(); }

void SpareFromSweep(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return;
  const std::lock_guard<std::mutex> lock(sparedLock);
  spared.emplace(status.st_dev, status.st_ino);
}

void RemoveStaleTemporaryFiles(const std::filesystem::path& folder, int folderFd) {
  static std::mutex clearedLock;
  static std::set<std::tuple<std::string, uint64_t, uint64_t>> cleared;
  struct stat status {};
  if (::fstat(folderFd, &status) != 0) return;
  {
    const std::lock_guard<std::mutex> lock(clearedLock);
    if (!cleared.emplace(folder.string(), status.st_dev, status.st_ino).second) return;
  }
  const int listed = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* entries = ::fdopendir(listed);
  if (!entries) {
    ::close(listed);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    RemoveIfStale(folderFd, entry->d_name);
  }
  ::closedir(entries);
}

void RemoveStaleTemporaryFiles(const std::filesystem::path& folder) {
  const FileDescriptor opened(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC));
  if (opened.IsOpen()) RemoveStaleTemporaryFiles(folder, opened.Get());
}

}  // namespace vl::os
