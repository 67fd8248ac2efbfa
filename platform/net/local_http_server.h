// For tests: a small HTTP/1.1 server on 127.0.0.1 that runs inside the test process, records every request and
// answers each one as the test's handler scripts it (an answer, an answer that never comes, a body cut short, or a
// connection closed without a word). One connection at a time, one request per connection.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vl::net::testing {

struct RecordedRequest {
  std::string method;
  std::string path;
  // The head's lines after the request line, each without its line end.
  std::vector<std::string> headerLines;
  std::string body;

  // The value of the first header with the name (letter case ignored), without leading blanks; empty when absent.
  std::string Header(const std::string& name) const;
};

struct ScriptedAnswer {
  enum class Kind {
    kAnswer,           // status line, head and the whole body
    kNoAnswer,         // nothing is sent; the connection is held until the client gives up
    kBodyCutShort,     // the head announces more body than is sent; then as kNoAnswer
    kCloseWithoutWord  // the connection is closed at once
  };
  Kind kind = Kind::kAnswer;
  int status = 200;
  std::string body;
};

class LocalHttpServer {
 public:
  using Handler = std::function<ScriptedAnswer(const RecordedRequest&)>;

  explicit LocalHttpServer(Handler handler);
  // Stops serving, releases a held connection and joins the server thread.
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  bool IsListening() const { return listenSocket_ >= 0; }
  uint16_t Port() const { return port_; }
  std::vector<RecordedRequest> Requests() const;

 private:
  void Serve();
  void ServeConnection(int connection);
  // Waits until the peer closes the connection or the server stops.
  void HoldUntilClosed(int connection);
  bool ReadRequest(int connection, RecordedRequest& request);

  Handler handler_;
  int listenSocket_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
  std::thread thread_;
};

// For tests: a port of 127.0.0.1 that is bound but not listening, so that connecting to it is refused.
class RefusingLocalPort {
 public:
  RefusingLocalPort();
  ~RefusingLocalPort();
  RefusingLocalPort(const RefusingLocalPort&) = delete;
  RefusingLocalPort& operator=(const RefusingLocalPort&) = delete;
  uint16_t Port() const { return port_; }

 private:
  int socket_ = -1;
  uint16_t port_ = 0;
};

}  // namespace vl::net::testing
