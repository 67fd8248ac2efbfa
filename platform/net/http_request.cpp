#include "platform/net/http_request.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <chrono>
#include <memory>

namespace vl::net {
namespace {

// libcurl is loaded when the first request is made. Linked in, it and the thirty-odd libraries it needs (TLS,
// Kerberos, LDAP, SSH, ...) were loaded and relocated at every start of every program built on this, a tenth of a
// second of the window's start, for requests that most runs never make.
class CurlLibrary {
 public:
  CurlLibrary() {
    handle_ = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) return;
    const bool bound = Bind(globalInit, "curl_global_init") && Bind(easyInit, "curl_easy_init") &&
                       Bind(easySetopt, "curl_easy_setopt") && Bind(easyPerform, "curl_easy_perform") &&
                       Bind(easyGetinfo, "curl_easy_getinfo") && Bind(easyCleanup, "curl_easy_cleanup") &&
                       Bind(slistAppend, "curl_slist_append") && Bind(slistFreeAll, "curl_slist_free_all");
    ok_ = bound && globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  }
  CurlLibrary(const CurlLibrary&) = delete;
  CurlLibrary& operator=(const CurlLibrary&) = delete;
  // Left loaded: the library's global state lives as long as the process.
  ~CurlLibrary() = default;

  bool IsUsable() const { return ok_; }

  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_perform) easyPerform = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_slist_append) slistAppend = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll = nullptr;

 private:
  template <class Function>
  bool Bind(Function*& function, const char* name) {
    function = reinterpret_cast<Function*>(dlsym(handle_, name));
    return function != nullptr;
  }

  void* handle_ = nullptr;
  bool ok_ = false;
};

// The library, loaded and set up once per process on whichever thread asks first (this build is thread-safe);
// null when it cannot be had.
const CurlLibrary* Curl() {
  static const CurlLibrary library;
  return library.IsUsable() ? &library : nullptr;
}

struct AnswerSink {
  std::string body;
  bool tooLarge = false;
};

size_t CollectAnswer(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<AnswerSink*>(user);
  const size_t bytes = size * count;
  if (sink->body.size() + bytes > kMaxAnswerBytes) {
    sink->tooLarge = true;
    return 0;  // aborts the transfer
  }
  sink->body.append(data, bytes);
  return bytes;
}

// Ends a transfer in which no byte has moved, in either direction, for one phase time-out. The library calls it at
// least about once a second, also while nothing moves.
struct IdleWatch {
  using Clock = std::chrono::steady_clock;
  std::chrono::milliseconds limit;
  Clock::time_point lastMove = Clock::now();
  curl_off_t lastTotal = 0;
  bool expired = false;
};

int WatchIdle(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
  auto* watch = static_cast<IdleWatch*>(user);
  const IdleWatch::Clock::time_point now = IdleWatch::Clock::now();
  if (received + sent != watch->lastTotal) {
    watch->lastTotal = received + sent;
    watch->lastMove = now;
    return 0;
  }
  if (now - watch->lastMove < watch->limit) return 0;
  watch->expired = true;
  return 1;  // aborts the transfer
}

struct EasyDeleter {
  void operator()(CURL* handle) const { Curl()->easyCleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { Curl()->slistFreeAll(list); }
};

bool IsValidHostText(const std::string& host) {
  if (host.empty()) return false;
  for (const char c : host) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                         c == '-' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

HttpAnswer SendHttpRequest(const HttpRequest& request) {
  HttpAnswer answer;
  // The host and path go into a URL: anything that could change its meaning is refused before it gets there.
  const CurlLibrary* curl = Curl();
  if (curl == nullptr || !IsValidHostText(request.host) || request.path.empty() || request.path.front() != '/' ||
      request.path.find_first_of(" \r\n#") != std::string::npos || request.phaseTimeoutMilliseconds <= 0)
    return answer;
  std::unique_ptr<CURL, EasyDeleter> easy(curl->easyInit());
  if (!easy) return answer;
  CURL* handle = easy.get();

  std::unique_ptr<curl_slist, ListDeleter> headers;
  for (const std::string& line : request.headers) {
    curl_slist* appended = curl->slistAppend(headers.get(), line.c_str());
    if (!appended) return answer;
    headers.release();
    headers.reset(appended);
  }
  // The peer expects the body at once, without the 100-continue handshake.
  if (curl_slist* appended = curl->slistAppend(headers.get(), "Expect:")) {
    headers.release();
    headers.reset(appended);
  } else {
    return answer;
  }

  const std::string url = "http://" + request.host + ":" + std::to_string(request.port) + request.path;
  AnswerSink sink;
  IdleWatch idle{std::chrono::milliseconds(request.phaseTimeoutMilliseconds)};
  bool set = curl->easySetopt(handle, CURLOPT_URL, url.c_str()) == CURLE_OK;
  set = set && curl->easySetopt(handle, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK;
  set = set && curl->easySetopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  set = set && curl->easySetopt(handle, CURLOPT_USERAGENT, request.agent.c_str()) == CURLE_OK;
  set = set && curl->easySetopt(handle, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK;
  set = set && curl->easySetopt(handle, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
  set = set && curl->easySetopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long{request.phaseTimeoutMilliseconds}) == CURLE_OK;
  set = set && curl->easySetopt(handle, CURLOPT_XFERINFOFUNCTION, &WatchIdle) == CURLE_OK;
  set = set && curl->easySetopt(handle, CURLOPT_XFERINFODATA, &idle) == CURLE_OK;
  set = set && curl->easySetopt(handle, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
  set = set && curl->easySetopt(handle, CURLOPT_WRITEFUNCTION, &CollectAnswer) == CURLE_OK;
  set = set && curl->easySetopt(handle, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
  if (request.post) {
    set = set && curl->easySetopt(handle, CURLOPT_POST, 1L) == CURLE_OK;
    set = set && curl->easySetopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                                  static_cast<curl_off_t>(request.body.size())) == CURLE_OK;
    set = set && curl->easySetopt(handle, CURLOPT_POSTFIELDS, request.body.data()) == CURLE_OK;
  } else {
    set = set && curl->easySetopt(handle, CURLOPT_HTTPGET, 1L) == CURLE_OK;
  }
  if (!set) return answer;

  const CURLcode result = curl->easyPerform(handle);
  long status = 0;
  curl->easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  answer.status = static_cast<int>(status);
  if (result != CURLE_OK) {
    // Only a stall after the answer's head arrived is a read that timed out; a stall before it is a failed receive.
    const bool timedOut = result == CURLE_OPERATION_TIMEDOUT || (result == CURLE_ABORTED_BY_CALLBACK && idle.expired);
    if (timedOut && status != 0) answer.error = kHttpReadTimedOut;
    return answer;
  }
  if (sink.tooLarge || status < 200 || status > 299) return answer;
  answer.error = kHttpOk;
  answer.body = std::move(sink.body);
  return answer;
}

}  // namespace vl::net
