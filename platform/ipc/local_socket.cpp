/*
 * Builds local stream sockets that never block in a system call. Each descriptor is non-blocking;
 * a read, write or accept that would block waits in poll, and a connect to a full queue sleeps and
 * retries, all under a Deadline. The StopSignal is an eventfd that poll watches next to the
 * socket. ConnectLocal checks the entry with lstat before connecting and the listener's
 * credentials after. A listener records the device and inode of the socket it bound so that its
 * destructor removes only that entry.
 */
#include "platform/ipc/local_socket.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace vl::ipc {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The end is fixed once, so a single time-out covers a whole loop of partial transfers and waits.
// A negative time-out means no limit, and `end_` is then ignored.
class Deadline {
 public:
  explicit Deadline(int timeoutMilliseconds)
      : unlimited_(timeoutMilliseconds < 0), end_(SteadyClock::now() + std::chrono::milliseconds(timeoutMilliseconds)) {}
  // Milliseconds left for poll: -1 without limit, 0 once passed.
  int Remaining() const {
    if (unlimited_) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - SteadyClock::now()).count();
    // Clamping keeps the value within int for poll and turns a passed end into 0, so poll only
    // checks and returns.
    return static_cast<int>(std::clamp<int64_t>(left, 0, 1 << 30));
  }
  bool Passed() const { return !unlimited_ && SteadyClock::now() >= end_; }

 private:
  bool unlimited_;
  SteadyClock::time_point end_;
};

// Waits until `fd` is ready for `events`, the stop signal is set or the deadline passes.
IoStatus WaitReady(int fd, short events, const Deadline& deadline, const StopSignal* stop) {
  // The loop repeats only after EINTR. Each try asks Remaining again, so the total wait stays
  // within the deadline.
  for (;;) {
    // Without a stop signal, nfds is 1, so poll never looks at the second entry.
    pollfd waits[2] = {{fd, events, 0}, {stop ? stop->Descriptor() : -1, POLLIN, 0}};
    const int ready = ::poll(waits, stop ? 2 : 1, deadline.Remaining());
    if (ready < 0) {
      if (errno == EINTR) continue;
      return IoStatus::Failed;
    }
    // The stop signal wins even when the socket is ready as well. An error or hang-up on the
    // socket counts as Done, leaving the next recv or send to report it.
    if (stop && (waits[1].revents & POLLIN)) return IoStatus::Stopped;
    if (ready == 0) return IoStatus::TimedOut;
    return IoStatus::Done;
  }
}

bool FillAddress(const std::filesystem::path& path, sockaddr_un& address) {
  const std::string& text = path.native();
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  // sun_path must also hold the terminating zero that the memset left. With Linux's 108-byte
  // sun_path, a path of 108 bytes or more is refused.
  if (text.empty() || text.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, text.data(), text.size());
  return true;
}

std::optional<PeerCredentials> PeerOf(int fd) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  // SO_PEERCRED gives the peer's credentials as recorded when the connection was made. A short
  // answer is treated as no answer.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials)) {
    return std::nullopt;
  }
  return PeerCredentials{static_cast<uint32_t>(credentials.uid), static_cast<int32_t>(credentials.pid)};
}

}  // namespace

// The counter starts at 0, which means not set. Being non-blocking, Set never waits.
StopSignal::StopSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal() {
  if (fd_ >= 0) ::close(fd_);
}

void StopSignal::Set() {
  const uint64_t one = 1;
  // The counter only grows while set; a full counter is set already.
  [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof(one));
}

bool StopSignal::IsSet() const {
  pollfd wait{fd_, POLLIN, 0};
  // A zero time-out only checks the counter and never reads it, so the signal stays set for every
  // current and later wait.
  return ::poll(&wait, 1, 0) == 1 && (wait.revents & POLLIN);
}

// Only the user id is compared; the process id plays no part.
bool IsPeerAllowed(const PeerCredentials& peer, uint32_t ownUserId) { return peer.userId == ownUserId; }

LocalConnection::~LocalConnection() { ::close(fd_); }

// recv is tried first, and poll is used only when nothing is buffered. A size of 0 returns Done at
// once, and a count of 0 means the peer shut down, so the result is Closed even after some bytes
// arrived.
IoStatus LocalConnection::Read(void* data, size_t size, int timeoutMilliseconds, const StopSignal* stop) {
  const Deadline deadline(timeoutMilliseconds);
  auto* bytes = static_cast<unsigned char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t count = ::recv(fd_, bytes + done, size - done, MSG_DONTWAIT);
    if (count > 0) {
      done += static_cast<size_t>(count);
      continue;
    }
    if (count == 0) return IoStatus::Closed;
    if (errno == EINTR) continue;
    // A reset by the peer counts as Closed, like an orderly shutdown; every other error is Failed.
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno == ECONNRESET ? IoStatus::Closed : IoStatus::Failed;
    const IoStatus ready = WaitReady(fd_, POLLIN, deadline, stop);
    if (ready != IoStatus::Done) return ready;
  }
  return IoStatus::Done;
}

IoStatus LocalConnection::Write(const void* data, size_t size, int timeoutMilliseconds) {
  const Deadline deadline(timeoutMilliseconds);
  const auto* bytes = static_cast<const unsigned char*>(data);
  size_t done = 0;
  while (done < size) {
    // MSG_NOSIGNAL: a peer that went away is a failed write, not a signal that ends the process.
    const ssize_t count = ::send(fd_, bytes + done, size - done, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (count >= 0) {
      done += static_cast<size_t>(count);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EPIPE || errno == ECONNRESET) return IoStatus::Closed;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return IoStatus::Failed;
    // Writes take no stop signal; only the deadline ends the wait.
    const IoStatus ready = WaitReady(fd_, POLLOUT, deadline, nullptr);
    if (ready != IoStatus::Done) return ready;
  }
  return IoStatus::Done;
}

std::optional<PeerCredentials> LocalConnection::Peer() const { return PeerOf(fd_); }

std::unique_ptr<LocalConnection> ConnectLocal(const std::filesystem::path& path, int busyTimeoutMilliseconds,
                                              ConnectStatus& status) {
  // Failed is set first, so every return below that sets nothing else reports Failed.
  status = ConnectStatus::Failed;
  sockaddr_un address{};
  if (!FillAddress(path, address)) return nullptr;
  // connect() would follow a link: only a socket of this user is tried. The folder is private, so nobody else
  // can swap the entry between this look and the connection; the listener's user is checked after it anyway.
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0 || !S_ISSOCK(entry.st_mode) || entry.st_uid != ::getuid()) {
    status = ConnectStatus::NoServer;
    return nullptr;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  auto connection = std::make_unique<LocalConnection>(fd);
  // Negative values become 0 because Deadline would read them as no limit. With 0 the deadline has
  // passed at once, so the first full queue gives Busy.
  const Deadline deadline(std::max(0, busyTimeoutMilliseconds));
  for (;;) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) break;
    if (errno == EINTR) continue;
    // ECONNREFUSED is a socket entry with nobody listening, such as one left behind; ENOENT is an
    // entry that vanished after the lstat.
    if (errno == ECONNREFUSED || errno == ENOENT) {
      status = ConnectStatus::NoServer;
      return nullptr;
    }
    if (errno != EAGAIN) return nullptr;
    // The listener's queue is full: it serves another client. A non-blocking local connect cannot be waited for
    // with poll, so it is tried again.
    if (deadline.Passed()) {
      status = ConnectStatus::Busy;
      return nullptr;
    }
    // The sleep lies between 1 and 10 ms: with 25 ms left it is 10, with 3 left it is 3, and with
    // 0 left it is 1, after which Passed ends the loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, std::max(1, deadline.Remaining()))));
  }
  const std::optional<PeerCredentials> listener = connection->Peer();
  // Leaving here destroys `connection`, which closes the socket, and `status` stays Failed.
  if (!listener || !IsPeerAllowed(*listener, static_cast<uint32_t>(::getuid()))) return nullptr;
  status = ConnectStatus::Connected;
  return connection;
}

std::unique_ptr<LocalListener> LocalListener::Create(const std::filesystem::path& path) {
  sockaddr_un address{};
  if (!FillAddress(path, address)) return nullptr;
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) == 0) {
    // unlink removes a link itself, not its target. A directory is refused outright.
    if (S_ISDIR(entry.st_mode) || ::unlink(path.c_str()) != 0) return nullptr;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  // The lstat after bind records the device and inode of the entry this listener made, for the
  // check in the destructor.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(fd, SOMAXCONN) != 0 || ::lstat(path.c_str(), &entry) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<LocalListener>(
      new LocalListener(fd, path, static_cast<uint64_t>(entry.st_dev), static_cast<uint64_t>(entry.st_ino)));
}

LocalListener::~LocalListener() {
  struct stat entry {};
  // A later listener that replaced the entry has a different inode, so its socket is left in
  // place.
  if (::lstat(path_.c_str(), &entry) == 0 && static_cast<uint64_t>(entry.st_dev) == device_ &&
      static_cast<uint64_t>(entry.st_ino) == inode_) {
    ::unlink(path_.c_str());
  }
  ::close(fd_);
}

std::unique_ptr<LocalConnection> LocalListener::Accept(const StopSignal& stop, IoStatus& status) {
  // The wait has no time limit, so only the stop signal or an error ends it.
  const Deadline unlimited(-1);
  for (;;) {
    status = WaitReady(fd_, POLLIN, unlimited, &stop);
    if (status != IoStatus::Done) return nullptr;
    // Accepted sockets are non-blocking too, as LocalConnection's reads and writes require.
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) return std::make_unique<LocalConnection>(fd);
    // A client that gave up before being accepted is no reason to stop listening.
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED) continue;
    status = IoStatus::Failed;
    return nullptr;
  }
}

}  // namespace vl::ipc
