// One request of the exchange with the statistics service: JSON out, JSON back, over plain HTTP with the agent
// "SEND INFO" and the two JSON headers. Runs synchronously on the calling (upload) thread.
#pragma once

#include <string>

#include "usage/usage_service_settings.h"

// Error codes of the transport.
inline constexpr int kSendInfoOk = 0;
inline constexpr int kSendInfoFailed = 4000;
inline constexpr int kSendInfoReadTimedOut = 4016;

// Sends the body (each UTF-16 unit narrowed to its low byte) to the service's host at path + endpoint, with POST
// or GET; the answer's UTF-8 goes to response (empty after any error). Returns false only when an answer arrived
// that is not valid UTF-8; error is then 0 and response empty.
bool SendInfoData(const UsageServiceSettings& service, const std::u16string& path, const std::u16string& endpoint,
                  const std::u16string& body, std::u16string& response, int& error, bool post);
