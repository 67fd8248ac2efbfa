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

// The logical processors the system reports, at least 1: the machine's, for what describes it. How many threads
// run at once is ProcessorsToRunOn().
int LogicalProcessorCount();

// The logical processors this process may run on (fewer when it is bound to some), at least 1 and at most
// LogicalProcessorCount(): more threads than these only take turns.
int ProcessorsToRunOn();

// Runs body(0) .. body(workers - 1) at once, body(0) on the calling thread and each other one on a thread of its
// own, and returns when all have returned. A body whose thread the system refuses runs on the calling thread
// after body(0): bodies that share out their work through a counter then simply find less of it left.
void RunOnThreads(int workers, const std::function<void(int worker)>& body);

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
