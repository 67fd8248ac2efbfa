// Local stream sockets between processes of one user, in the roles the hand-over of files between two copies of
// the program needs: a listener that accepts one client after another until it is told to stop, a client that
// waits a while for a busy listener, and connections whose reads and writes give up after a time-out. Both ends
// learn the user id of the other; the socket is never reached through a link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

namespace vl::ipc {

// Set once from any thread; wakes every wait of a listener or connection that was given it.
class StopSignal {
 public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  void Set();
  bool IsSet() const;
  int Descriptor() const { return fd_; }

 private:
  int fd_;
};

struct PeerCredentials {
  uint32_t userId = 0;
  int32_t processId = 0;
};

// A peer may talk to us only when it runs as the same user.
bool IsPeerAllowed(const PeerCredentials& peer, uint32_t ownUserId);

enum class IoStatus {
  Done,
  TimedOut,
  Closed,  // the peer ended the connection before all bytes moved
  Stopped,
  Failed,
};

class LocalConnection {
 public:
  explicit LocalConnection(int fd) : fd_(fd) {}
  ~LocalConnection();
  LocalConnection(const LocalConnection&) = delete;
  LocalConnection& operator=(const LocalConnection&) = delete;

  // Reads exactly `size` bytes; the time-out counts for all of them together (negative: no limit). `stop` may be
  // null.
  IoStatus Read(void* data, size_t size, int timeoutMilliseconds, const StopSignal* stop);
  // Writes all `size` bytes within the time-out.
  IoStatus Write(const void* data, size_t size, int timeoutMilliseconds);
  // The user and process at the other end, as the system recorded them at connection time.
  std::optional<PeerCredentials> Peer() const;

 private:
  int fd_;
};

enum class ConnectStatus {
  Connected,
  NoServer,  // nothing listens there, or the entry is not a socket of this user
  Busy,      // the listener's queue stayed full for the whole wait
  Failed,
};

// Connects to the listener at `path`, retrying for up to busyTimeoutMilliseconds while its queue is full. A
// listener that runs as another user is refused (Failed).
std::unique_ptr<LocalConnection> ConnectLocal(const std::filesystem::path& path, int busyTimeoutMilliseconds,
                                              ConnectStatus& status);

class LocalListener {
 public:
  // Listens at `path` (in a private folder), first removing whatever stale entry has that name (a socket left by a
  // process that ended, a link: removing never follows it). Null when the path is too long or a folder is there.
  static std::unique_ptr<LocalListener> Create(const std::filesystem::path& path);
  // Removes its socket entry unless another has taken its place.
  ~LocalListener();
  LocalListener(const LocalListener&) = delete;
  LocalListener& operator=(const LocalListener&) = delete;

  // Waits for the next client; null with Stopped when the signal was set, with Failed when accepting failed.
  std::unique_ptr<LocalConnection> Accept(const StopSignal& stop, IoStatus& status);

 private:
  LocalListener(int fd, std::filesystem::path path, uint64_t device, uint64_t inode)
      : fd_(fd), path_(std::move(path)), device_(device), inode_(inode) {}

  int fd_;
  std::filesystem::path path_;
  uint64_t device_;
  uint64_t inode_;
};

}  // namespace vl::ipc
