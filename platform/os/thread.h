// Operating-system threads as the system uses them: started with the default stack size and joined by their owner,
// so that none of them outlives the code it runs (a plug-in module can be unloaded once its call returns); and the
// number of logical processors that sizes worker pools.
#pragma once

#include <functional>
#include <thread>

namespace vl::os {

// Starts a thread that runs `body`; the caller joins it. A thread that is not joinable when the system cannot
// start one (the body is then not run).
std::thread StartThread(std::function<void()> body);

// The logical processors the system reports, at least 1.
int LogicalProcessorCount();

// For background work nobody waits for (thumbnails): the calling thread yields the processors to the process's
// other threads when they are short, through a nice value 10 above the one it had. Other threads keep theirs.
void LowerCallingThreadPriority();

// For tests: the next `count` calls of StartThread fail as if the system had refused them.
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
