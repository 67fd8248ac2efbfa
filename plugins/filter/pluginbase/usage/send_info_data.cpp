/*
 * Performs one synchronous HTTP exchange with the usage service. The UTF-16 body is narrowed byte
 * by byte and sent with JSON headers and the service's phase timeout. The answer's UTF-8 is
 * checked by a round trip before it is returned as UTF-16. The static_assert keeps the transport
 * error codes equal to the HTTP layer's own.
 */
#include "usage/send_info_data.h"

#include "platform/net/http_request.h"
#include "platform/text/utf.h"

namespace {

std::string Narrow(const std::u16string& text) {
  std::string bytes;
  bytes.reserve(text.size());
  // Keeps only the low byte of each unit, so a unit above 0xFF loses its high bits while ASCII
  // text passes through unchanged.
  for (const char16_t unit : text) bytes.push_back(static_cast<char>(unit & 0xFF));
  return bytes;
}

static_assert(kSendInfoOk == vl::net::kHttpOk && kSendInfoFailed == vl::net::kHttpFailed &&
              kSendInfoReadTimedOut == vl::net::kHttpReadTimedOut);

}  // namespace

bool SendInfoData(const UsageServiceSettings& service, const std::u16string& path, const std::u16string& endpoint,
                  const std::u16string& body, std::u16string& response, int& error, bool post) {
  // Cleared first so that every early return leaves an empty response.
  response.clear();
  vl::net::HttpRequest request;
  request.host = vl::text::Utf16ToUtf8(service.host);
  request.port = service.port;
  request.path = vl::text::Utf16ToUtf8(path + endpoint);
  request.post = post;
  request.body = Narrow(body);
  request.agent = "SEND INFO";
  request.headers = {"Content-Type:application/json", "Accept:application/json"};
  request.phaseTimeoutMilliseconds = service.phaseTimeoutMilliseconds;
  const vl::net::HttpAnswer answer = vl::net::SendHttpRequest(request);
  error = answer.error;
  // A transport error or an empty answer still returns true; error is what tells the two apart.
  if (error != kSendInfoOk || answer.body.empty()) return true;
  std::u16string decoded = vl::text::Utf8ToUtf16(answer.body);
  // The decoder replaces malformed sequences; only text that survives the way back unchanged was valid UTF-8.
  if (vl::text::Utf16ToUtf8(decoded) != answer.body) return false;
  response = std::move(decoded);
  return true;
}
