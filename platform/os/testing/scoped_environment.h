// For tests: an environment variable set or cleared for one scope, and put back as it was at its end.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace vl::os::testing {

class ScopedEnvironment {
 public:
  // Null `value`: the variable is cleared.
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* previous = std::getenv(name)) previous_ = previous;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnvironment() {
    if (previous_) ::setenv(name_, previous_->c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

}  // namespace vl::os::testing
