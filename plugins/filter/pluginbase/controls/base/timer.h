// The one timer of the system: a thread timer without a window. Every live timer is listed in the process-wide
// TimerRegistry, so that the shared callback TimerProc finds the object that belongs to a tick's id. Ticks come
// from whichever message loop runs on the thread that started the timer (modal and nested loops included).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/ui/loop/message.h"

class CTimer {
 public:
  CTimer();
  CTimer(const CTimer&) = delete;
  CTimer& operator=(const CTimer&) = delete;

  // The thread-timer id; 0 while the timer does not run. The id is atomic because TimerProc on another thread
  // compares it while this timer's own thread starts or stops it.
  virtual uintptr_t GetId() const;
  virtual void SetId(uintptr_t id);
  virtual ~CTimer();
  // Starts ticking every `milliseconds` on the calling thread; a running timer keeps its interval. When the
  // system refuses the timer the id stays 0 and the next Start tries again.
  virtual void Start(uint32_t milliseconds);
  virtual void Stop();
  // Called once per tick, after the registry lock is released: it may create, start, stop or destroy timers,
  // this one included.
  virtual void OnTimer() = 0;

 private:
  friend class TimerRegistry;
  std::atomic<uintptr_t> id_{0};
};

// Every live timer, in construction order, under one mutex.
class TimerRegistry {
 public:
  static TimerRegistry& Instance();

  void Add(CTimer* timer);
  // Removes the first entry equal to `timer`; the others keep their order.
  void Remove(CTimer* timer);
  // The first registered timer running under `id`, or null.
  CTimer* Find(uintptr_t id);
  size_t Count();

 private:
  std::mutex mutex_;
  std::vector<CTimer*> timers_;
};

// Made on a running timer's own thread: a call any thread may make to have the timer tick as soon as that
// thread's loop looks at its queue, instead of at the end of the interval (a worker that has finished). At most
// one such tick waits at a time; it is ignored, as any tick, once the timer was stopped. Empty for a stopped timer.
std::function<void()> MakeEarlyTick(const CTimer& timer);

// The thread-timer callback shared by every CTimer: finds the timer by id under the registry lock, releases the
// lock, then calls its OnTimer. A tick whose timer was stopped or destroyed after it was queued is ignored.
void TimerProc(vl::ui::WindowHandle window, uint32_t message, uintptr_t timerId, uint32_t time);
