// A failure of the host, raised from wherever a module needed a suite or a host procedure deep inside a call: the
// module's entry catches it and hands the code to the host as the call's result. It never crosses a worker thread
// or a C callback: only the host's thread calls the host, and every entry and callback catches it.
#pragma once

#include <cstdint>
#include <exception>

namespace hostapi {

class CHostError : public std::exception {
 public:
  explicit CHostError(int32_t code) : code_(code) {}
  int32_t GetCode() const { return code_; }
  const char* what() const noexcept override { return "host error"; }

 private:
  int32_t code_;
};

}  // namespace hostapi
