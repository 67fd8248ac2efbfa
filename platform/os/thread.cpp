/*
 * Starts threads, counts processors and runs a function on several workers, with two process-wide
 * atomics that let tests force refused thread starts and a processor count. StartThread turns a
 * refusal into a non-joinable thread, and RunOnThreads answers that by running the worker's body
 * on the calling thread.
 */
#include "platform/os/thread.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace vl::os {
namespace {

std::atomic<int> failingStarts{0};
std::atomic<int> processorCountOverride{0};

bool TakeInjectedFailure() {
  int remaining = failingStarts.load();
  while (remaining > 0) {
    // On failure compare_exchange_weak reloads remaining, so concurrent callers each take one
    // failure and the count never goes below zero: with 2 left, two callers get true and a third
    // gets false.
    if (failingStarts.compare_exchange_weak(remaining, remaining - 1)) return true;
  }
  return false;
}

}  // namespace

std::thread StartThread(std::function<void()> body) {
  if (TakeInjectedFailure()) return {};
  try {
    return std::thread(std::move(body));
  } catch (const std::system_error&) {
    return {};
  }
}

int LogicalProcessorCount() {
  if (const int forced = processorCountOverride.load(); forced > 0) return forced;
  const unsigned reported = std::thread::hardware_concurrency();
  return reported > 0 ? static_cast<int>(reported) : 1;
}

int ProcessorsToRunOn() {
  const int all = LogicalProcessorCount();
  // A forced count also stands for the processors to run on, and the affinity mask is not
  // consulted.
  if (processorCountOverride.load() > 0) return all;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return all;
  return std::clamp(CPU_COUNT(&allowed), 1, all);
}

void RunOnThreads(int workers, const std::function<void(int worker)>& body) {
  std::vector<std::thread> threads;
  std::vector<int> refused;
  for (int worker = 1; worker < workers; ++worker) {
    std::thread thread = StartThread([&body, worker] { body(worker); });
    if (thread.joinable())
      threads.push_back(std::move(thread));
    else
      refused.push_back(worker);
  }
  body(0);
  for (const int worker : refused) body(worker);
  for (std::thread& thread : threads) thread.join();
}

void FailNextThreadStartsForTesting(int count) { failingStarts.store(count > 0 ? count : 0); }

ScopedLogicalProcessorCount::ScopedLogicalProcessorCount(int count)
    : previous_(processorCountOverride.exchange(count)) {}

ScopedLogicalProcessorCount::~ScopedLogicalProcessorCount() { processorCountOverride.store(previous_); }

}  // namespace vl::os
