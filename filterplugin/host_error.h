// A failure of the host raised from wherever a suite or a host procedure was needed, deep inside the run (the tile
// transfer, the script parameters): the plug-in's entry catches it, ends the call's application and hands the
// code to the host as the call's result. It never crosses a worker thread: only the host's thread calls the host.
#pragma once

#include <cstdint>
#include <exception>

namespace velourette {

class CHostError : public std::exception {
 public:
  explicit CHostError(int32_t code) : code_(code) {}
  int32_t GetCode() const { return code_; }
  const char* what() const noexcept override { return "host error"; }

 private:
  int32_t code_;
};

}  // namespace velourette
