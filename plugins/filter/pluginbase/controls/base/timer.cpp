/*
 * Implements CTimer over the platform's thread timers. Each object registers itself when built and
 * unregisters when destroyed. Start and Stop set and clear its id, and TimerProc maps a tick's id
 * back to its object through the registry. MakeEarlyTick posts an extra tick onto the queue of the
 * thread that started the timer.
 */
#include "controls/base/timer.h"

#include <algorithm>
#include <memory>

#include "platform/ui/loop/message_queue.h"

CTimer::CTimer() { TimerRegistry::Instance().Add(this); }

// The id is cleared before leaving the registry, so a Find racing on another thread no longer
// matches this object.
CTimer::~CTimer() {
  if (id_.load() != 0) vl::ui::KillTimer(id_.load());
  id_.store(0);
  TimerRegistry::Instance().Remove(this);
}

uintptr_t CTimer::GetId() const { return id_.load(); }

void CTimer::SetId(uintptr_t id) { id_.store(id); }

void CTimer::Start(uint32_t milliseconds) {
  if (GetId() != 0) return;
  SetId(vl::ui::SetTimer(milliseconds, &TimerProc));
}

void CTimer::Stop() {
  if (GetId() == 0) return;
  vl::ui::KillTimer(GetId());
  SetId(0);
}

TimerRegistry& TimerRegistry::Instance() {
  static TimerRegistry registry;
  return registry;
}

void TimerRegistry::Add(CTimer* timer) {
  std::lock_guard lock(mutex_);
  timers_.push_back(timer);
}

void TimerRegistry::Remove(CTimer* timer) {
  std::lock_guard lock(mutex_);
  const auto found = std::find(timers_.begin(), timers_.end(), timer);
  if (found != timers_.end()) timers_.erase(found);
}

CTimer* TimerRegistry::Find(uintptr_t id) {
  std::lock_guard lock(mutex_);
  // The field, not the virtual GetId: a timer of another thread may be half destroyed while it is still listed.
  const auto found = std::find_if(timers_.begin(), timers_.end(), [id](CTimer* t) { return t->id_.load() == id; });
  return found != timers_.end() ? *found : nullptr;
}

size_t TimerRegistry::Count() {
  std::lock_guard lock(mutex_);
  return timers_.size();
}

// Captures the id and a weak reference to the calling thread's queue. The shared flag is set
// before posting and is cleared by the posted call itself or when posting fails, so a later call
// can post again.
std::function<void()> MakeEarlyTick(const CTimer& timer) {
  const uintptr_t id = timer.GetId();
  if (id == 0) return {};
  std::weak_ptr<vl::ui::MessageQueue> queue = vl::ui::MessageQueue::CurrentShared();
  auto waiting = std::make_shared<std::atomic<bool>>(false);
  return [id, queue = std::move(queue), waiting] {
    if (waiting->exchange(true)) return;
    // A destroyed queue yields null, and then nothing is posted.
    const std::shared_ptr<vl::ui::MessageQueue> owner = queue.lock();
    const bool posted = owner != nullptr && owner->PostCall([id, waiting] {
      waiting->store(false);
      // Goes through TimerProc by id, so a timer stopped or destroyed meanwhile is not found.
      TimerProc(vl::ui::WindowHandle::None, 0, id, 0);
    });
    if (!posted) waiting->store(false);
  };
}

void TimerProc(vl::ui::WindowHandle window, uint32_t message, uintptr_t timerId, uint32_t time) {
  (void)window;
  (void)message;
  (void)time;
  if (timerId == 0) return;
  // Find has released the registry lock by the time it returns, so OnTimer may add or remove
  // timers without deadlock.
  if (CTimer* timer = TimerRegistry::Instance().Find(timerId)) timer->OnTimer();
}
