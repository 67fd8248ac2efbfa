/*
 * Runs a one-thread HTTP/1.1 server on a free loopback port for tests. The background thread
 * accepts connections one at a time, reads each request, records it under the mutex, and then
 * answers as the handler's `ScriptedAnswer` says: properly, not at all, by closing, or with a body
 * shorter than announced. A pipe wakes every poll, so the destructor can end a thread that is
 * blocked on a silent client. `RefusingLocalPort` keeps a bound port that never listens.
 */
#include "platform/net/local_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vl::net::testing {
namespace {

// Requests the tests send are small; anything larger is cut off rather than buffered without bound.
constexpr size_t kMaxRequestBytes = 16 * 1024 * 1024;

// Binding port 0 lets the kernel pick a free port; getsockname then reads back which one it chose,
// in network byte order.
int BoundLoopbackSocket(uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

// Loops because send may accept only part of the bytes. MSG_NOSIGNAL makes a closed peer return an
// error instead of raising SIGPIPE.
bool SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    sent += static_cast<size_t>(count);
  }
  return true;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Header names in HTTP are case-insensitive, so "content-length" matches "Content-Length".
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

// Returns the value of the first matching line, with the spaces after the colon dropped. A missing
// header and an empty value both give "".
std::string RecordedRequest::Header(const std::string& name) const {
  for (const std::string& line : headerLines) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos || !EqualIgnoringCase(line.substr(0, colon), name)) continue;
    const size_t start = line.find_first_not_of(' ', colon + 1);
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  return {};
}

// The wake pipe is made before the socket so the destructor always has it. On any failure no
// thread starts and `listenSocket_` stays unset.
LocalHttpServer::LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) return;
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  const int fd = BoundLoopbackSocket(port_);
  if (fd < 0) return;
  if (::listen(fd, 8) != 0) {
    ::close(fd);
    return;
  }
  listenSocket_ = fd;
  thread_ = std::thread([this] { Serve(); });
}

// The flag is set before the byte is written, so a woken thread will not wait again. The thread is
// joined before the descriptors it polls are closed.
LocalHttpServer::~LocalHttpServer() {
  stopping_.store(true);
  if (wakeWrite_ >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &byte, 1);
  }
  if (thread_.joinable()) thread_.join();
  for (const int fd : {listenSocket_, wakeRead_, wakeWrite_})
    if (fd >= 0) ::close(fd);
}

std::vector<RecordedRequest> LocalHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// Serves one connection to its end before accepting the next, so the recorded requests come in the
// order they were sent.
void LocalHttpServer::Serve() {
  while (!stopping_.load()) {
    pollfd waits[2] = {{listenSocket_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Any event on the wake pipe, including an error, ends the thread.
    if (waits[1].revents != 0) return;
    if ((waits[0].revents & POLLIN) == 0) continue;
    const int connection = ::accept4(listenSocket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    ServeConnection(connection);
    ::close(connection);
  }
}

// Accumulates bytes until the head's blank line is seen, parses the request line and headers once,
// then waits until the body's Content-Length bytes are in. It returns false on a malformed request
// line, an oversize request, a closed connection or a wake-up.
bool LocalHttpServer::ReadRequest(int connection, RecordedRequest& request) {
  std::string bytes;
  size_t headEnd = std::string::npos;
  size_t wanted = 0;
  char buffer[4096];
  for (;;) {
    if (headEnd == std::string::npos) {
      headEnd = bytes.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        const std::string head = bytes.substr(0, headEnd);
        size_t lineStart = 0;
        bool first = true;
        // The last line has no trailing CRLF, so `lineEnd` falls back to the head's size. Then
        // `lineStart` becomes `head.size() + 2` and the loop ends.
        while (lineStart <= head.size()) {
          size_t lineEnd = head.find("\r\n", lineStart);
          if (lineEnd == std::string::npos) lineEnd = head.size();
          const std::string line = head.substr(lineStart, lineEnd - lineStart);
          if (first) {
            const size_t space = line.find(' ');
            const size_t secondSpace = line.find(' ', space + 1);
            if (space == std::string::npos || secondSpace == std::string::npos) return false;
            request.method = line.substr(0, space);
            request.path = line.substr(space + 1, secondSpace - space - 1);
            first = false;
          } else {
            request.headerLines.push_back(line);
          }
          lineStart = lineEnd + 2;
        }
        const std::string length = request.Header("Content-Length");
        // For example, a blank line found at offset 100 with "Content-Length: 11" gives 100 + 4 +
        // 11 = 115 bytes in total.
        wanted = headEnd + 4 + (length.empty() ? 0 : std::strtoull(length.c_str(), nullptr, 10));
        if (wanted > kMaxRequestBytes) return false;
      }
    }
    // More bytes than `wanted` may have arrived; only the announced body length is kept.
    if (headEnd != std::string::npos && bytes.size() >= wanted) {
      request.body = bytes.substr(headEnd + 4, wanted - headEnd - 4);
      return true;
    }
    pollfd waits[2] = {{connection, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (waits[1].revents != 0) return false;
    const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
    if (count < 0 && errno == EINTR) continue;
    // Zero means the client closed before the request was complete.
    if (count <= 0 || bytes.size() + static_cast<size_t>(count) > kMaxRequestBytes) return false;
    bytes.append(buffer, static_cast<size_t>(count));
  }
}

// Keeps the connection open without answering until the client closes, reading and discarding what
// it sends. The test's client times out while this holds.
void LocalHttpServer::HoldUntilClosed(int connection) {
  char buffer[256];
  for (;;) {
    pollfd waits[2] = {{connection, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (waits[1].revents != 0) return;
    const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
    if (count == 0 || (count < 0 && errno != EINTR)) return;
  }
}

void LocalHttpServer::ServeConnection(int connection) {
  RecordedRequest request;
  if (!ReadRequest(connection, request)) return;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  const ScriptedAnswer answer = handler_(request);
  using Kind = ScriptedAnswer::Kind;
  switch (answer.kind) {
    case Kind::kCloseWithoutWord:
      return;
    case Kind::kNoAnswer:
      HoldUntilClosed(connection);
      return;
    case Kind::kAnswer:
    case Kind::kBodyCutShort: {
      // A cut-short answer announces 100 bytes more than it sends. With the 6-byte body "{\"ds\":"
      // that makes Content-Length 106, so the client waits for bytes that never come.
      const size_t announced = answer.body.size() + (answer.kind == Kind::kBodyCutShort ? 100 : 0);
      const std::string head = "HTTP/1.1 " + std::to_string(answer.status) +
                               " Scripted\r\nContent-Type: application/json\r\nContent-Length: " +
                               std::to_string(announced) + "\r\nConnection: close\r\n\r\n";
      if (!SendAll(connection, head + answer.body)) return;
      if (answer.kind == Kind::kBodyCutShort) HoldUntilClosed(connection);
      return;
    }
  }
}

// Bound but never put into listening, so connections to the port are refused while this object
// lives.
RefusingLocalPort::RefusingLocalPort() { socket_ = BoundLoopbackSocket(port_); }

RefusingLocalPort::~RefusingLocalPort() {
  if (socket_ >= 0) ::close(socket_);
}

}  // namespace vl::net::testing
