/*
 * Tests the per-thread message queue. Most tests run on a thread of their own, so they start from
 * an empty queue. Timer tests control time with a ManualClock or a VirtualTimeLoop. RecordTick
 * logs each timer callback into thread-local ticks and calls onTick so a test can act inside a
 * callback. The tests cover retrieval order, quit codes, coalescing of missed ticks, posting and
 * killing from other threads, posted calls, closing at thread end and dispatch to the window
 * layer.
 */
#include "platform/ui/loop/message_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui/loop/virtual_time_event_source.h"
#include "platform/ui/loop/virtual_time_loop.h"

namespace vl::ui {
namespace {

// Each test gets a thread of its own, so that it starts with an empty queue and no timers left by another.
void RunOnFreshThread(const std::function<void()>& body) { std::thread(body).join(); }

// The timer id and the time the callback received.
struct Tick {
  uintptr_t id;
  uint32_t time;
};
// Thread-local, so each fresh test thread starts with its own log and hook.
thread_local std::vector<Tick> ticks;
thread_local std::function<void(uintptr_t)> onTick;

void RecordTick(WindowHandle window, uint32_t message, uintptr_t timerId, uint32_t time) {
  EXPECT_EQ(window, WindowHandle::None);
  EXPECT_EQ(message, kMsgTimer);
  ticks.push_back({timerId, time});
  if (onTick) onTick(timerId);
}

// Hands out `paints` paint messages for window 7. The count drops only on remove, so a peek and
// the take that follows see the same paint.
class CountingPaintSource : public PaintSource {
 public:
  explicit CountingPaintSource(int paints) : remaining_(paints) {}
  bool NextPaint(Message& message, bool remove) override {
    if (remaining_ == 0) return false;
    message = Message{WindowHandle{7}, kMsgPaint, 0, 0, 0, {}, 0};
    if (remove) --remaining_;
    return true;
  }

 private:
  int remaining_;
};

// A 10 ms timer with the clock advanced by 10 is due at once, so all five kinds are ready
// together. The loop checks the order: posted messages first in order, then quit, paint and the
// timer. Each peek must match the take after it.
TEST(MessageQueue, HandsOutPostedThenQuitThenPaintThenTimers) {
  RunOnFreshThread([] {
    vl::os::ManualClock clock;
    MessageQueue& queue = MessageQueue::Current();
    queue.SetClock(&clock);
    CountingPaintSource paint(1);
    queue.SetPaintSource(&paint);
    const uintptr_t timer = SetTimer(10, &RecordTick);
    clock.Advance(10);
    queue.Post(WindowHandle{3}, kMsgUser, 1, 0);
    queue.Post(WindowHandle::None, kMsgUser + 1, 2, 0);
    PostQuitMessage(5);

    struct Expected {
      uint32_t message;
      uintptr_t wParam;
    };
    const Expected expected[] = {{kMsgUser, 1}, {kMsgUser + 1, 2}, {kMsgQuit, 5}, {kMsgPaint, 0}, {kMsgTimer, timer}};
    for (const Expected& next : expected) {
      Message peeked, taken;
      ASSERT_TRUE(PeekMessage(peeked, false));
      ASSERT_TRUE(PeekMessage(taken, true));
      EXPECT_EQ(peeked.message, taken.message);
      EXPECT_EQ(taken.message, next.message);
      EXPECT_EQ(taken.wParam, next.wParam);
    }
    Message none;
    EXPECT_FALSE(PeekMessage(none, true));
    // paint is a local of this lambda, so the queue must stop pointing at it before the lambda
    // returns.
    queue.SetPaintSource(nullptr);
  });
}

// The quit was set after the post and still comes after it: posted messages always go first.
TEST(MessageQueue, GetReturnsZeroForQuitAndOneOtherwise) {
  RunOnFreshThread([] {
    MessageQueue::Current().Post(WindowHandle::None, kMsgUser, 0, 0);
    PostQuitMessage(3);
    Message message;
    EXPECT_EQ(GetMessage(message), 1);
    EXPECT_EQ(GetMessage(message), 0);
    EXPECT_EQ(message.wParam, 3u);
  });
}

TEST(MessageQueue, MissedTicksCoalesceIntoOneAndIdsAreNeverReused) {
  RunOnFreshThread([] {
    vl::os::ManualClock clock(0, 0);
    MessageQueue::Current().SetClock(&clock);
    const uintptr_t first = SetTimer(100, &RecordTick);
    clock.Advance(1000);
    Message message;
    ASSERT_TRUE(PeekMessage(message, true));
    EXPECT_EQ(message.wParam, first);
    // The tick carries the time it was taken, not its original due time of 100.
    EXPECT_EQ(message.time, 1000);
    EXPECT_FALSE(PeekMessage(message, true)) << "ten missed intervals must give one tick";
    // 1000 + 100, because rescheduling starts from the time of taking.
    EXPECT_EQ(MessageQueue::Current().NextTimerDue(), 1100);

    EXPECT_TRUE(KillTimer(first));
    // The first kill erased the directory entry.
    EXPECT_FALSE(KillTimer(first));
    const uintptr_t second = SetTimer(100, &RecordTick);
    EXPECT_GT(second, first);
    clock.Advance(100);
    ASSERT_TRUE(PeekMessage(message, true));
    EXPECT_EQ(message.wParam, second);
    KillTimer(second);
  });
}

// The event source jumps the clock straight to each deadline, so ticks carry exact virtual times.
// The fast timer fires at 300, 600 and 900, the slow one at 500 and 1000, merged by due time.
TEST(MessageQueue, TimersRunOnVirtualTimeInDueOrder) {
  RunOnFreshThread([] {
    VirtualTimeLoop loop;
    ticks.clear();
    const uintptr_t slow = SetTimer(500, &RecordTick);
    const uintptr_t fast = SetTimer(300, &RecordTick);
    // RunUntil returns false on a stall, which would mean the timers never fired.
    ASSERT_TRUE(loop.RunUntil([] { return ticks.size() == 5; }));
    const std::vector<std::pair<uintptr_t, uint32_t>> expected = {
        {fast, 300}, {slow, 500}, {fast, 600}, {fast, 900}, {slow, 1000}};
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(ticks[i].id, expected[i].first) << i;
      EXPECT_EQ(ticks[i].time, expected[i].second) << i;
    }
    KillTimer(slow);
    KillTimer(fast);
  });
}

// Inner fires at 30, 60 and 90, and outer at 100. Its callback runs a nested loop until two more
// ticks arrive, inner at 120 and 150, then kills outer from inside its own callback. Outer had
// already been rescheduled to 200 when taken, so the kill is what stops its second tick.
TEST(MessageQueue, ACallbackMayRunANestedLoopAndKillItsOwnTimer) {
  RunOnFreshThread([] {
    VirtualTimeLoop loop;
    ticks.clear();
    const uintptr_t outer = SetTimer(100, &RecordTick);
    const uintptr_t inner = SetTimer(30, &RecordTick);
    int innerTicksInNestedLoop = 0;
    bool nested = false;
    // nested counts only the inner ticks inside the nested loop and keeps the outer tick from
    // starting the nested loop again.
    onTick = [&](uintptr_t id) {
      if (id == inner && nested) ++innerTicksInNestedLoop;
      if (id != outer || nested) return;
      nested = true;
      const size_t before = ticks.size();
      EXPECT_TRUE(loop.RunUntil([&] { return ticks.size() == before + 2; }));
      EXPECT_TRUE(KillTimer(outer));
      nested = false;
    };
    ASSERT_TRUE(loop.RunUntil([&] { return loop.Now() >= 400; }));
    // Cleared before the captured locals go out of scope.
    onTick = nullptr;
    KillTimer(inner);
    int outerTicks = 0;
    for (const Tick& tick : ticks) outerTicks += tick.id == outer;
    EXPECT_EQ(outerTicks, 1);
    EXPECT_EQ(innerTicksInNestedLoop, 2);
  });
}

// With no timers, GetMessage waits on the condition variable with no deadline until the post 20 ms
// later wakes it.
TEST(MessageQueue, APostFromAnotherThreadWakesAWaitingLoop) {
  RunOnFreshThread([] {
    std::shared_ptr<MessageQueue> queue = MessageQueue::CurrentShared();
    std::thread poster([queue] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      queue->Post(WindowHandle::None, kMsgUser + 9, 42, 0);
    });
    Message message;
    EXPECT_EQ(GetMessage(message), 1);
    EXPECT_EQ(message.message, kMsgUser + 9);
    EXPECT_EQ(message.wParam, 42u);
    poster.join();
  });
}

// Each poster puts its index in wParam and a sequence number in lParam. A single FIFO under one
// mutex keeps each poster's numbers in order, however the threads interleave.
TEST(MessageQueue, PostsFromManyThreadsKeepEachThreadsOrder) {
  RunOnFreshThread([] {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::shared_ptr<MessageQueue> queue = MessageQueue::CurrentShared();
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
      posters.emplace_back([queue, t] {
        for (int i = 0; i < kPerThread; ++i) queue->Post(WindowHandle::None, kMsgUser, t, i);
      });
    }
    std::vector<intptr_t> nextOfThread(kThreads, 0);
    Message message;
    for (int received = 0; received < kThreads * kPerThread; ++received) {
      ASSERT_EQ(GetMessage(message), 1);
      EXPECT_EQ(message.lParam, nextOfThread[message.wParam]++);
    }
    for (std::thread& poster : posters) poster.join();
  });
}

// With nothing posted and no timer, the source waits 20 ms of real time for a wake, then reports a
// stall, and Get returns -1.
TEST(MessageQueue, AVirtualLoopWithNothingDueReportsAStall) {
  RunOnFreshThread([] {
    vl::os::ManualClock clock;
    VirtualTimeEventSource virtualTime(clock, 20);
    ScopedEventSource source(virtualTime);
    Message message;
    EXPECT_EQ(GetMessage(message), -1);
  });
}

// Here the queue outlives its thread, and the thread's exit closes the queue. Posting then fails,
// and the timer is no longer in the directory.
TEST(MessageQueue, PostingToTheQueueOfAnEndedThreadFails) {
  std::shared_ptr<MessageQueue> queue;
  uintptr_t timer = 0;
  std::thread([&] {
    queue = MessageQueue::CurrentShared();
    timer = SetTimer(10, &RecordTick);
  }).join();
  EXPECT_FALSE(queue->Post(WindowHandle::None, kMsgUser, 0, 0));
  EXPECT_FALSE(KillTimer(timer));
}

// Receiving the call's message does not run it; only DispatchMessage on the owning thread does.
TEST(MessageQueue, APostedCallRunsOnTheOwningThreadWithWhatItCarries) {
  RunOnFreshThread([] {
    const std::shared_ptr<MessageQueue> queue = MessageQueue::CurrentShared();
    const std::thread::id owner = std::this_thread::get_id();
    std::vector<std::string> received;
    std::thread::id ranOn;
    std::thread poster([&] {
      std::vector<std::string> carried{"a", "b"};
      EXPECT_TRUE(queue->PostCall([&, carried = std::move(carried)] {
        ranOn = std::this_thread::get_id();
        received = carried;
      }));
    });
    Message message;
    ASSERT_EQ(GetMessage(message), 1);
    poster.join();
    EXPECT_EQ(message.message, kMsgCall);
    EXPECT_EQ(message.window, WindowHandle::None);
    EXPECT_TRUE(received.empty());
    DispatchMessage(message);
    EXPECT_EQ(ranOn, owner);
    EXPECT_EQ(received, (std::vector<std::string>{"a", "b"}));
    // A call runs once.
    received.clear();
    DispatchMessage(message);
    EXPECT_TRUE(received.empty());
  });
}

// Closing the queue destroyed the unrun closure and its copy of held. A rejected PostCall destroys
// its closure too, so the count stays at 1.
TEST(MessageQueue, ACallNeverRunIsDestroyedWithItsQueue) {
  auto held = std::make_shared<int>(1);
  std::shared_ptr<MessageQueue> queue;
  RunOnFreshThread([&] {
    queue = MessageQueue::CurrentShared();
    EXPECT_TRUE(queue->PostCall([held] {}));
  });
  // The thread ended without a loop: its call went with the queue's closing, and later posts fail.
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_FALSE(queue->PostCall([held] {}));
  EXPECT_EQ(held.use_count(), 1);
}

// The kill goes through the process-wide directory from another thread; after 100 ms nothing is
// due.
TEST(MessageQueue, AnotherThreadMayKillATimer) {
  RunOnFreshThread([] {
    vl::os::ManualClock clock(0, 0);
    MessageQueue::Current().SetClock(&clock);
    const uintptr_t timer = SetTimer(10, &RecordTick);
    bool killed = false;
    std::thread([&] { killed = KillTimer(timer); }).join();
    EXPECT_TRUE(killed);
    clock.Advance(100);
    Message message;
    EXPECT_FALSE(PeekMessage(message, true));
  });
}

// Not run on a fresh thread, because the dispatcher is process-wide. Only the message with a
// window reaches it; the windowless message and the timer without a callback return 0 inside
// DispatchMessage.
TEST(MessageQueue, DispatchHandsWindowMessagesToTheWindowLayer) {
  static std::vector<Message> dispatched;
  const WindowDispatcher windowLayer = SetWindowDispatcher([](const Message& message) -> intptr_t {
    dispatched.push_back(message);
    return 11;
  });
  EXPECT_EQ(DispatchMessage(Message{WindowHandle{5}, kMsgUser, 1, 2, 0, {}, 0}), 11);
  EXPECT_EQ(DispatchMessage(Message{WindowHandle::None, kMsgUser, 1, 2, 0, {}, 0}), 0);
  EXPECT_EQ(DispatchMessage(Message{WindowHandle::None, kMsgTimer, 1, 0, 0, {}, 0}), 0) << "a tick without callback";
  // Dropping the window layer's handler would leave later windows of this process without messages.
  SetWindowDispatcher(windowLayer);
  ASSERT_EQ(dispatched.size(), 1u);
  EXPECT_EQ(dispatched[0].window, WindowHandle{5});
}

}  // namespace
}  // namespace vl::ui
