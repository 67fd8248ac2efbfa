// The process clock: wall time and a monotonic millisecond count. Tests install a ManualClock so that anything
// timed (undo merging, timers, logs) runs on virtual time.
#pragma once

#include <atomic>
#include <cstdint>

namespace vl::os {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds and milliseconds since 1970-01-01 UTC.
  virtual int64_t WallSeconds() const { return WallMilliseconds() / 1000; }
  virtual int64_t WallMilliseconds() const = 0;
  // Milliseconds from an arbitrary origin; never goes back.
  virtual int64_t MonotonicMilliseconds() const = 0;
};

class SystemClock final : public Clock {
 public:
  int64_t WallMilliseconds() const override;
  int64_t MonotonicMilliseconds() const override;
};

// A clock that moves only when told; safe to read from any thread.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(int64_t wallMilliseconds = 1'700'000'000'000, int64_t monotonicMilliseconds = 0)
      : wall_(wallMilliseconds), monotonic_(monotonicMilliseconds) {}
  int64_t WallMilliseconds() const override { return wall_.load(); }
  int64_t MonotonicMilliseconds() const override { return monotonic_.load(); }
  void SetWallMilliseconds(int64_t value) { wall_.store(value); }
  // Moves both clocks forward together.
  void Advance(int64_t milliseconds) {
    wall_.fetch_add(milliseconds);
    monotonic_.fetch_add(milliseconds);
  }

 private:
  std::atomic<int64_t> wall_;
  std::atomic<int64_t> monotonic_;
};

// The clock the whole process reads. Defaults to the system clock.
const Clock& CurrentClock();
// Installs a clock (not owned) for the process; nullptr restores the system clock.
void SetCurrentClock(const Clock* clock);

// Installs a clock for the lifetime of a scope, restoring the previous one after.
class ScopedClock {
 public:
  explicit ScopedClock(const Clock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  const Clock* previous_;
};

}  // namespace vl::os
