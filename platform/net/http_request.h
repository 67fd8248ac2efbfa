// One synchronous HTTP/1.1 exchange over plain HTTP, as the usage statistics speak to their service: a request with
// an optional body and a few header lines, an answer read whole. Errors are the transport's own codes: 0 success,
// 4000 any failure, 4016 a read of the answer that timed out. Safe to call from any thread; it raises no signals.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vl::net {

inline constexpr int kHttpOk = 0;
inline constexpr int kHttpFailed = 4000;
inline constexpr int kHttpReadTimedOut = 4016;

// Answers larger than this are refused: they come from the network and the service's answers are a few bytes.
inline constexpr size_t kMaxAnswerBytes = 1024 * 1024;

struct HttpRequest {
  std::string host;
  uint16_t port = 80;
  // The object name: path and query, starting with '/'.
  std::string path;
  bool post = false;
  std::string body;
  std::string agent;
  // Whole header lines without line ends ("Accept:application/json").
  std::vector<std::string> headers;
  // The bound of each phase: name resolution with connection, sending, and each wait for answer bytes.
  int phaseTimeoutMilliseconds = 10000;
};

struct HttpAnswer {
  int error = kHttpFailed;
  // The status of the answer; 0 when none arrived.
  int status = 0;
  std::string body;
};

// Sends the request and reads the whole answer. A status outside 200 to 299 is a failure (4000) and leaves the body
// empty; so does an answer larger than kMaxAnswerBytes. A time-out after the answer's head has arrived is 4016, any
// other time-out 4000. Redirections are not followed.
HttpAnswer SendHttpRequest(const HttpRequest& request);

}  // namespace vl::net
