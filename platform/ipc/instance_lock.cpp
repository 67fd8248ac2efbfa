#include "platform/ipc/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace vl::ipc {
namespace {

class LockFile {
 public:
  LockFile() = default;
  explicit LockFile(int fd) : fd_(fd) {}
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  ~LockFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  int Take() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// O_NOFOLLOW: a link planted in place of a lock file makes the open fail instead of creating or locking its target.
int OpenLockFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::getuid()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// 0 or the errno of the failed call; interrupted waits are resumed.
int Flock(int fd, int operation) {
  while (::flock(fd, operation) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

std::unique_ptr<InstanceLock> InstanceLock::Open(const std::filesystem::path& folder, std::string_view name,
                                                  Opened& opened) {
  const std::string base(name);
  const LockFile guard(OpenLockFile(folder / (base + ".guard")));
  LockFile presence(OpenLockFile(folder / base));
  LockFile owner(OpenLockFile(folder / (base + ".owner")));
  if (guard.Get() < 0 || presence.Get() < 0 || owner.Get() < 0) return nullptr;
  // Every change of a presence lock happens under the guard, so the test for other holders and the conversion of
  // the exclusive lock into a shared one (which flock does not make atomic) are seen by nobody half done.
  if (Flock(guard.Get(), LOCK_EX) != 0) return nullptr;
  const int probe = Flock(presence.Get(), LOCK_EX | LOCK_NB);
  bool created = false;
  if (probe == 0) {
    // Nobody holds the mutex open. A process that has just ended may still hold the owner lock for an instant.
    if (Flock(owner.Get(), LOCK_EX) != 0 || Flock(presence.Get(), LOCK_SH) != 0) return nullptr;
    created = true;
  } else if (probe == EWOULDBLOCK) {
    if (Flock(presence.Get(), LOCK_SH) != 0) return nullptr;
  } else {
    return nullptr;
  }
  // The guard's lock goes with its descriptor.
  opened = created ? Opened::New : Opened::Existing;
  return std::unique_ptr<InstanceLock>(new InstanceLock(presence.Take(), owner.Take(), created));
}

InstanceLock::~InstanceLock() {
  Release();
  ::close(owner_);
  ::close(presence_);
}

bool InstanceLock::Acquire() {
  if (owned_) return true;
  owned_ = Flock(owner_, LOCK_EX) == 0;
  return owned_;
}

void InstanceLock::Release() {
  if (!owned_) return;
  Flock(owner_, LOCK_UN);
  owned_ = false;
}

}  // namespace vl::ipc
