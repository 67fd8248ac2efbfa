/*
 * Chooses the clock the process reads: an atomic pointer that leaves the system clock in force
 * while it is null, and a scoped installer that saves the pointer and puts it back when the scope
 * ends.
 */
#include "platform/os/clock.h"

#include <chrono>

namespace vl::os {
namespace {

const SystemClock kSystemClock;
std::atomic<const Clock*> currentClock{nullptr};

}  // namespace

int64_t SystemClock::WallMilliseconds() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t SystemClock::MonotonicMilliseconds() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const Clock& CurrentClock() {
  const Clock* clock = currentClock.load(std::memory_order_acquire);
  // A null pointer means nothing is installed, so callers never have to check for one.
  return clock ? *clock : kSystemClock;
}

void SetCurrentClock(const Clock* clock) { currentClock.store(clock, std::memory_order_release); }

ScopedClock::ScopedClock(const Clock& clock) : previous_(currentClock.load()) { SetCurrentClock(&clock); }

ScopedClock::~ScopedClock() { SetCurrentClock(previous_); }

}  // namespace vl::os
