#include "platform/os/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>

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

// "<name>" of "<name>.tmp-XXXXXX[.tmp-XXXXXX...]"; empty when the name is not of that form.
std::string_view MadeFor(std::string_view name) {
  constexpr size_t kEnding = sizeof(kTemporarySuffix) - 1 + kTemporaryRandomLength;
  bool stripped = false;
  while (name.size() > kEnding) {
    const std::string_view ending = name.substr(name.size() - kEnding);
    if (ending.substr(0, sizeof(kTemporarySuffix) - 1) != kTemporarySuffix) break;
    for (const char letter : ending.substr(sizeof(kTemporarySuffix) - 1)) {
      const bool alphanumeric = (letter >= '0' && letter <= '9') || (letter >= 'a' && letter <= 'z') ||
                                (letter >= 'A' && letter <= 'Z');
      if (!alphanumeric) return {};
    }
    name.remove_suffix(kEnding);
    stripped = true;
  }
  return stripped ? name : std::string_view();
}

bool Before(const timespec& time, const timespec& limit) {
  return time.tv_sec < limit.tv_sec || (time.tv_sec == limit.tv_sec && time.tv_nsec < limit.tv_nsec);
}

void RemoveIfStale(int folderFd, const char* name) {
  const std::string madeFor(MadeFor(name));
  struct stat status {};
  if (madeFor.empty() || ::fstatat(folderFd, madeFor.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (::fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
      status.st_uid != ::geteuid() || !Before(status.st_mtim, kRunStart))
    return;
  const FileDescriptor file(::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.IsOpen() || ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) return;
  // The name must still lead to the file that was found stale and is now locked.
  const std::optional<FileIdentity> locked = IdentityOfDescriptor(file.Get());
  if (!locked || !locked->SameFile(FileIdentity::Of(status)) ||
      ::fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !locked->SameFile(FileIdentity::Of(status)))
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

void RemoveStaleTemporaryFiles(int folderFd) {
  const int listed = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* entries = ::fdopendir(listed);
  if (!entries) {
    ::close(listed);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    if (std::strstr(entry->d_name, kTemporarySuffix)) RemoveIfStale(folderFd, entry->d_name);
  }
  ::closedir(entries);
}

}  // namespace vl::os
