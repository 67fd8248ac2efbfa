// Operating-system threads as the system uses them: started, never joined, their end signalled through an
// Event; and the number of logical processors that sizes worker pools.
#pragma once

#include <functional>

namespace vl::os {

// Starts a thread with the default stack size that runs `body` and is never joined. False when the system
// cannot start one (the body is then not run).
bool StartDetachedThread(std::function<void()> body);

// The logical processors the system reports, at least 1.
int LogicalProcessorCount();

// For tests: the next `count` calls of StartDetachedThread fail as if the system had refused them.
void FailNextThreadStartsForTesting(int count);

// For tests: LogicalProcessorCount reports `count` for the lifetime of the scope.
class ScopedLogicalProcessorCount {
 public:
  explicit ScopedLogicalProcessorCount(int count);
  ~ScopedLogicalProcessorCount();
  ScopedLogicalProcessorCount(const ScopedLogicalProcessorCount&) = delete;
  ScopedLogicalProcessorCount& operator=(const ScopedLogicalProcessorCount&) = delete;

 private:
  int previous_;
};

}  // namespace vl::os
