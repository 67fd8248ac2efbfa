/*
 * Runs a per-thread message queue for a UI loop. Each thread creates its queue on first use, and a
 * thread-local holder closes it when the thread ends. Any thread may post messages or closures
 * into a queue under its mutex. Posting wakes the loop through the installed event source and also
 * through a condition variable. Get and Peek on the owning thread hand out posted messages first,
 * in order, then a pending quit, then a paint from the paint source, then the earliest due timer.
 * A process-wide directory maps each timer id to its queue, so KillTimer works from any thread.
 * DispatchMessage runs timer callbacks and posted calls itself and passes window messages to the
 * dispatcher installed by the window layer.
 */
#include "platform/ui/loop/message_queue.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

namespace vl::ui {
namespace {

// Which queue runs each live timer, so that any thread can kill a timer by its id alone.
struct TimerDirectory {
  // Guards both the map and the id counter.
  std::mutex mutex;
  // The directory holds each queue weakly, so it never keeps an ended thread's queue alive;
  // KillTimer then gets a null pointer and returns false.
  std::unordered_map<uintptr_t, std::weak_ptr<MessageQueue>> queueOfTimer;
  // One counter serves all queues and is pre-incremented, so the first id is 1 and ids only grow,
  // as the coalescing test checks with second > first.
  uintptr_t lastId = 0;
};

// A function-local static is built on first use, whatever order other statics are initialised in.
TimerDirectory& Timers() {
  static TimerDirectory directory;
  return directory;
}

// Atomic so the window layer can install or swap handlers while loops on other threads dispatch.
std::atomic<WindowDispatcher> windowDispatcher{nullptr};
std::atomic<MessageRetrievedHook> retrievedHook{nullptr};

}  // namespace

// Owns the thread's queue; closing it at thread end makes later posts fail instead of piling up unread.
struct ThreadQueueHolder {
  std::shared_ptr<MessageQueue> queue;
  ~ThreadQueueHolder() {
    if (queue) queue->Close();
  }
};

namespace {
// Each thread has its own holder, and its destruction at thread exit runs Close on that thread's
// queue.
thread_local ThreadQueueHolder threadQueue;
}  // namespace

MessageQueue::MessageQueue() : owner_(std::this_thread::get_id()) {}

MessageQueue::~MessageQueue() = default;

// The first call on a thread creates that thread's queue.
MessageQueue& MessageQueue::Current() { return *CurrentShared(); }

std::shared_ptr<MessageQueue> MessageQueue::CurrentShared() {
  if (!threadQueue.queue) {
    threadQueue.queue = std::shared_ptr<MessageQueue>(new MessageQueue());
    // SetTimer copies this into the timer directory, which keeps it only as a weak pointer.
    threadQueue.queue->self_ = threadQueue.queue;
  }
  return threadQueue.queue;
}

// After Close, Post and PostCall return false. Pending messages, calls and timers are dropped, and
// the closed queue's timer ids leave the directory, so KillTimer on them returns false.
void MessageQueue::Close() {
  std::vector<uintptr_t> timerIds;
  // Destroyed outside the lock: what a call holds may post elsewhere when it goes.
  std::unordered_map<uintptr_t, std::function<void()>> calls;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    posted_.clear();
    calls.swap(calls_);
    // The ids are gathered under the queue lock, and the directory lock is taken only after that
    // lock is released, so this method never holds both at once.
    for (const Timer& timer : timers_) timerIds.push_back(timer.id);
    timers_.clear();
  }
  TimerDirectory& directory = Timers();
  std::lock_guard lock(directory.mutex);
  for (uintptr_t id : timerIds) directory.queueOfTimer.erase(id);
}

bool MessageQueue::Post(Message message) {
  // The stamp comes from the queue's clock and replaces any time the caller set.
  message.time = Now();
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  posted_.push_back(message);
  // The flag satisfies WaitForMore's predicate even if the waiter has not started waiting yet.
  woken_ = true;
  // With an event source installed, the loop waits inside the source and not on wakeUp_, so both
  // are signalled.
  if (eventSource_) eventSource_->Wake();
  wakeUp_.notify_one();
  return true;
}

bool MessageQueue::Post(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return Post(Message{window, message, wParam, lParam, 0, {}, 0});
}

// The closure stays in calls_ under a per-queue id. The message carries only that id in wParam,
// and dispatching it on the owning thread runs the closure through RunPostedCall.
bool MessageQueue::PostCall(std::function<void()> call) {
  const int64_t now = Now();
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  const uintptr_t id = ++lastCallId_;
  calls_.emplace(id, std::move(call));
  posted_.push_back(Message{WindowHandle::None, kMsgCall, id, 0, now, {}, 0});
  woken_ = true;
  if (eventSource_) eventSource_->Wake();
  wakeUp_.notify_one();
  return true;
}

// The call is taken out and erased under the lock, then run unlocked so it may post to this queue.
// A second dispatch of the same message, or an id dropped by Close, finds nothing and returns.
void MessageQueue::RunPostedCall(uintptr_t callId) {
  std::function<void()> call;
  {
    std::lock_guard lock(mutex_);
    const auto found = calls_.find(callId);
    if (found == calls_.end()) return;
    call = std::move(found->second);
    calls_.erase(found);
  }
  if (call) call();
}

void MessageQueue::Wake() {
  std::lock_guard lock(mutex_);
  woken_ = true;
  if (eventSource_) eventSource_->Wake();
  wakeUp_.notify_one();
}

// Only the latest code is kept, and TakePostedOrQuit delivers it after every posted message.
void MessageQueue::PostQuit(int exitCode) {
  std::lock_guard lock(mutex_);
  quitCode_ = exitCode;
}

// Returns 1 for a message and 0 for quit, with wParam holding the exit code. It returns -1 only
// when the event source reports a stall. While nothing is ready it waits until the earliest timer
// is due.
int MessageQueue::Get(Message& message) {
  for (;;) {
    if (Peek(message, true)) return message.message == kMsgQuit ? 0 : 1;
    if (!WaitForMore(NextTimerDue())) return -1;
  }
}

bool MessageQueue::Peek(Message& message, bool remove) {
  if (!Take(message, remove)) return false;
  if (remove) {
    // The hook sees only messages taken off the queue, never mere peeks.
    if (const MessageRetrievedHook hook = retrievedHook.load()) hook(message);
  }
  return true;
}

bool MessageQueue::Take(Message& message, bool remove) {
  // The event source gets to act on this queue before the checks below.
  if (EventSource* source = GetEventSource()) source->Pump(*this);
  if (TakePostedOrQuit(message, remove)) return true;
  if (paintSource_ && paintSource_->NextPaint(message, remove)) return true;
  return TakeDueTimer(message, remove);
}

bool MessageQueue::TakePostedOrQuit(Message& message, bool remove) {
  std::lock_guard lock(mutex_);
  if (!posted_.empty()) {
    message = posted_.front();
    if (remove) posted_.pop_front();
    return true;
  }
  // Without remove the quit stays pending, so a Peek(false) followed by Peek(true) returns the
  // same quit message.
  if (quitCode_) {
    message = Message{WindowHandle::None, kMsgQuit, static_cast<uintptr_t>(*quitCode_), 0, Now(), {}, 0};
    if (remove) quitCode_.reset();
    return true;
  }
  return false;
}

// Among the due timers, the one due earliest wins, and ties go to the lower id. Taking it
// reschedules it to now + interval, not due + interval, so missed intervals coalesce. For example,
// an interval of 100 set at 0 and read at 1000 gives one tick at 1000 and next due 1100. Timers
// stay in the list until they are removed.
bool MessageQueue::TakeDueTimer(Message& message, bool remove) {
  const int64_t now = Now();
  std::lock_guard lock(mutex_);
  Timer* next = nullptr;
  for (Timer& timer : timers_) {
    if (timer.due > now) continue;
    if (!next || timer.due < next->due || (timer.due == next->due && timer.id < next->id)) next = &timer;
  }
  if (!next) return false;
  // The callback pointer rides in lParam for DispatchMessage.
  message = Message{WindowHandle::None, kMsgTimer, next->id, reinterpret_cast<intptr_t>(next->callback), now, {}, 0};
  if (remove) next->due = now + next->interval;
  return true;
}

// Overdue timers count too. nullopt, when there are no timers, means wait with no deadline.
std::optional<int64_t> MessageQueue::NextTimerDue() const {
  std::lock_guard lock(mutex_);
  std::optional<int64_t> earliest;
  for (const Timer& timer : timers_) {
    if (!earliest || timer.due < *earliest) earliest = timer.due;
  }
  return earliest;
}

// With an event source, its result is returned, and false means a stall. Otherwise the method
// waits on the condition variable and always returns true. A deadline already passed clamps to a
// wait of 0 ms.
bool MessageQueue::WaitForMore(std::optional<int64_t> deadline) {
  if (EventSource* source = GetEventSource()) {
    const bool more = source->Wait(*this, deadline);
    std::lock_guard lock(mutex_);
    // Clearing after the wait keeps a wake that was already used from cutting the next wait short.
    woken_ = false;
    return more;
  }
  std::unique_lock lock(mutex_);
  // The predicate ignores spurious wakeups and catches posts made before the wait began.
  const auto ready = [this] { return woken_ || !posted_.empty(); };
  if (deadline) {
    const int64_t remaining = std::max<int64_t>(0, *deadline - Now());
    wakeUp_.wait_for(lock, std::chrono::milliseconds(remaining), ready);
  } else {
    wakeUp_.wait(lock, ready);
  }
  woken_ = false;
  return true;
}

uintptr_t MessageQueue::SetTimer(uint32_t intervalMilliseconds, TimerCallback callback) {
  // Clamping to at least 1 ms makes each tick move due forward even for a zero interval.
  const int64_t interval = std::max<int64_t>(1, intervalMilliseconds);
  TimerDirectory& directory = Timers();
  uintptr_t id;
  {
    std::lock_guard lock(directory.mutex);
    id = ++directory.lastId;
    directory.queueOfTimer.emplace(id, self_);
  }
  std::lock_guard lock(mutex_);
  // The first tick comes one interval after setting; for example, 10 ms set at time 0 is due at
  // 10.
  timers_.push_back(Timer{id, interval, Now() + interval, callback});
  return id;
}

// Only this queue's list changes here; KillTimer handles the directory entry.
bool MessageQueue::RemoveTimer(uintptr_t timerId) {
  std::lock_guard lock(mutex_);
  const auto found = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.id == timerId; });
  if (found == timers_.end()) return false;
  timers_.erase(found);
  return true;
}

// The directory entry is erased before the timer is removed, so a second kill of the same id
// returns false. If the queue has already gone, lock() gives null and the result is false.
bool MessageQueue::KillTimer(uintptr_t timerId) {
  std::shared_ptr<MessageQueue> queue;
  {
    TimerDirectory& directory = Timers();
    std::lock_guard lock(directory.mutex);
    const auto found = directory.queueOfTimer.find(timerId);
    if (found == directory.queueOfTimer.end()) return false;
    queue = found->second.lock();
    directory.queueOfTimer.erase(found);
  }
  return queue && queue->RemoveTimer(timerId);
}

void MessageQueue::SetEventSource(EventSource* source) {
  std::lock_guard lock(mutex_);
  eventSource_ = source;
}

EventSource* MessageQueue::GetEventSource() const {
  std::lock_guard lock(mutex_);
  return eventSource_;
}

void MessageQueue::SetClock(const vl::os::Clock* clock) { clock_.store(clock); }

// Without an installed clock, the queue reads vl::os::CurrentClock().
const vl::os::Clock& MessageQueue::Clock() const {
  const vl::os::Clock* clock = clock_.load();
  return clock ? *clock : vl::os::CurrentClock();
}

// Bound to the constructing thread's queue; the destructor restores the source that was there
// before, so nested scopes unwind in order.
ScopedEventSource::ScopedEventSource(EventSource& source)
    : queue_(MessageQueue::Current()), previous_(queue_.GetEventSource()) {
  queue_.SetEventSource(&source);
}

ScopedEventSource::~ScopedEventSource() { queue_.SetEventSource(previous_); }

int GetMessage(Message& message) { return MessageQueue::Current().Get(message); }

bool PeekMessage(Message& message, bool remove) { return MessageQueue::Current().Peek(message, remove); }

// Windowless timer messages run the callback from lParam, with the time cut to 32 bits; a zero
// lParam runs nothing.
intptr_t DispatchMessage(const Message& message) {
  if (message.message == kMsgTimer && message.window == WindowHandle::None) {
    if (message.lParam != 0) {
      const auto callback = reinterpret_cast<TimerCallback>(message.lParam);
      callback(message.window, message.message, message.wParam, static_cast<uint32_t>(message.time));
    }
    return 0;
  }
  // The id is looked up in the calling thread's queue, so the message must be dispatched on the
  // thread that received it.
  if (message.message == kMsgCall && message.window == WindowHandle::None) {
    MessageQueue::Current().RunPostedCall(message.wParam);
    return 0;
  }
  // Other windowless messages stop here with 0; window messages go to the dispatcher, or give 0
  // when none is installed.
  if (message.window == WindowHandle::None) return 0;
  const WindowDispatcher dispatcher = windowDispatcher.load();
  return dispatcher ? dispatcher(message) : 0;
}

void PostQuitMessage(int exitCode) { MessageQueue::Current().PostQuit(exitCode); }

uintptr_t SetTimer(uint32_t intervalMilliseconds, TimerCallback callback) {
  return MessageQueue::Current().SetTimer(intervalMilliseconds, callback);
}

bool KillTimer(uintptr_t timerId) { return MessageQueue::KillTimer(timerId); }

// Returns the previous dispatcher so the caller can put it back.
WindowDispatcher SetWindowDispatcher(WindowDispatcher dispatcher) { return windowDispatcher.exchange(dispatcher); }

void SetMessageRetrievedHook(MessageRetrievedHook hook) { retrievedHook.store(hook); }

}  // namespace vl::ui
