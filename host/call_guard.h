// Runs the body of a C entry point of the interface with the active host, or answers `failure` when no host is
// active on this thread or the body throws: nothing the host does may unwind into a module.
#pragma once

#include <exception>
#include <string>

#include "host/host.h"

namespace vl::host {

template <typename Result, typename Body>
Result Guarded(Result failure, const char* function, Body&& body) noexcept {
  Host* host = Host::Active();
  if (host == nullptr) {
    return failure;
  }
  try {
    return body(*host);
  } catch (const std::exception& exception) {
    try {
      host->Fault(std::string(function) + " failed inside the host: " + exception.what());
    } catch (...) {
    }
  } catch (...) {
  }
  return failure;
}

}  // namespace vl::host
