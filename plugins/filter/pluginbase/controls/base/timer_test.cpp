/*
 * Tests for CTimer, driven by a virtual-time loop so that tick times are exact numbers of
 * milliseconds. RecordingTimer stores the loop's time at each tick and then runs an optional hook,
 * which tests use to stop a timer from inside its own tick or to check which thread the tick ran
 * on. Most tests run their whole body through RunOnFreshThread, so the loop and every timer in the
 * test are made, run and destroyed on one new thread. The cases cover restarting, stopping, early
 * ticks asked for by a worker thread, several timers at once, a tick message that outlives its
 * timer, a handler that deletes its own timer, and timers on several threads at once.
 */
#include "controls/base/timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "platform/ui/loop/virtual_time_loop.h"

namespace {

// Runs the body on a new thread and joins it before returning, so the test's loop and timers start
// on a thread that no earlier test has used.
void RunOnFreshThread(const std::function<void()>& body) { std::thread(body).join(); }

class RecordingTimer : public CTimer {
 public:
  explicit RecordingTimer(vl::ui::VirtualTimeLoop& loop) : loop_(loop) {}
  void OnTimer() override {
    // The loop's virtual time, not a wall clock, so a 500 ms timer records exactly 500, 1000 and
    // so on.
    tickTimes.push_back(loop_.Now());
    if (onTick) onTick();
  }
  std::vector<int64_t> tickTimes;
  std::function<void()> onTick;

 private:
  vl::ui::VirtualTimeLoop& loop_;
};

TEST(Timer, StartingARunningTimerKeepsItsInterval) {
  RunOnFreshThread([] {
    vl::ui::VirtualTimeLoop loop;
    RecordingTimer timer(loop);
    timer.Start(500);
    const uintptr_t id = timer.GetId();
    // Start on a running timer keeps both its id and its first interval: the ticks come at 500 and
    // 1000, not at 100 and 200.
    timer.Start(100);
    EXPECT_EQ(timer.GetId(), id);
    ASSERT_TRUE(loop.RunUntil([&] { return timer.tickTimes.size() == 2; }));
    EXPECT_EQ(timer.tickTimes, (std::vector<int64_t>{500, 1000}));
  });
}

TEST(Timer, StopEndsTheTicksAndIsHarmlessOnAStoppedTimer) {
  RunOnFreshThread([] {
    vl::ui::VirtualTimeLoop loop;
    // The pacer ticks at 1000 and bounds the run. The timer stops itself at its first tick (100),
    // so it records one tick in that whole span.
    RecordingTimer timer(loop), pacer(loop);
    // Stop on a timer that was never started leaves its id at 0.
    timer.Stop();
    EXPECT_EQ(timer.GetId(), 0u);
    timer.Start(100);
    timer.onTick = [&] { timer.Stop(); };
    pacer.Start(1000);
    ASSERT_TRUE(loop.RunUntil([&] { return pacer.tickTimes.size() == 1; }));
    EXPECT_EQ(timer.tickTimes, (std::vector<int64_t>{100}));
    EXPECT_EQ(timer.GetId(), 0u);
    timer.Start(100);
    EXPECT_NE(timer.GetId(), 0u) << "a stopped timer starts again";
  });
}

// A worker asks for the next tick: it comes at once, not at the end of the interval, once however often it was
// asked before it ran, and never for a timer that was stopped meanwhile.
TEST(Timer, AnEarlyTickComesAtOnceFromAnyThread) {
  RunOnFreshThread([] {
    vl::ui::VirtualTimeLoop loop;
    RecordingTimer timer(loop);
    // A timer that is not running yields an empty function.
    EXPECT_FALSE(MakeEarlyTick(timer)) << "a stopped timer has none";
    timer.Start(60'000);
    const std::function<void()> early = MakeEarlyTick(timer);
    ASSERT_TRUE(early);
    // Two requests from a worker before the loop runs give a single tick at time 0, although the
    // interval is 60 s.
    std::thread([&] {
      early();
      early();
    }).join();
    ASSERT_TRUE(loop.RunUntil([&] { return !timer.tickTimes.empty(); }));
    EXPECT_EQ(timer.tickTimes, (std::vector<int64_t>{0}));
    // This request is made before the Stop, but the loop runs only after it. The pacer's tick at
    // 100 drives the loop, and the stopped timer gets no second tick.
    std::thread([&] { early(); }).join();
    timer.Stop();
    RecordingTimer pacer(loop);
    pacer.Start(100);
    ASSERT_TRUE(loop.RunUntil([&] { return pacer.tickTimes.size() == 1; }));
    EXPECT_EQ(timer.tickTimes.size(), 1u);
  });
}

TEST(Timer, TwoTimersTickOnTheirOwnObjects) {
  RunOnFreshThread([] {
    vl::ui::VirtualTimeLoop loop;
    // Run until slow's second tick at 1000. By then fast has ticked at 300, 600 and 900; its tick
    // at 1200 is not reached.
    RecordingTimer fast(loop), slow(loop);
    fast.Start(300);
    slow.Start(500);
    ASSERT_TRUE(loop.RunUntil([&] { return slow.tickTimes.size() == 2; }));
    EXPECT_EQ(fast.tickTimes, (std::vector<int64_t>{300, 600, 900}));
    EXPECT_EQ(slow.tickTimes, (std::vector<int64_t>{500, 1000}));
  });
}

TEST(Timer, ATickThatArrivesAfterItsTimerWasDestroyedCallsNothing) {
  RunOnFreshThread([] {
    vl::ui::VirtualTimeLoop loop;
    // On the heap so it can be deleted while its tick message is still held.
    auto* doomed = new RecordingTimer(loop);
    doomed->Start(100);
    // Moving the clock by the interval makes the tick due. The test keeps that message and
    // dispatches it only after the timer is gone.
    loop.Clock().Advance(100);
    vl::ui::Message staleTick;
    ASSERT_TRUE(vl::ui::PeekMessage(staleTick, true));
    ASSERT_EQ(staleTick.message, vl::ui::kMsgTimer);
    delete doomed;
    // A new running timer exists when the old message is dispatched; that message must not reach
    // it.
    RecordingTimer survivor(loop);
    survivor.Start(100);
    vl::ui::DispatchMessage(staleTick);
    EXPECT_TRUE(survivor.tickTimes.empty());
  });
}

class SelfDestroyingTimer : public CTimer {
 public:
  explicit SelfDestroyingTimer(bool& destroyed) : destroyed_(destroyed) {}
  void OnTimer() override {
    // Taken before `delete this`, because the member cannot be read after the object is freed.
    bool& destroyed = destroyed_;
    delete this;
    destroyed = true;
  }

 private:
  bool& destroyed_;
};

TEST(Timer, AHandlerMayDestroyItsOwnTimer) {
  RunOnFreshThread([] {
    vl::ui::VirtualTimeLoop loop;
    // Count before the test. Afterwards only the pacer adds one, which shows that the self-deleted
    // timer left the registry.
    const size_t registered = TimerRegistry::Instance().Count();
    bool destroyed = false;
    (new SelfDestroyingTimer(destroyed))->Start(100);
    RecordingTimer pacer(loop);
    pacer.Start(300);
    ASSERT_TRUE(loop.RunUntil([&] { return pacer.tickTimes.size() == 1; }));
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(TimerRegistry::Instance().Count(), registered + 1);
  });
}

TEST(Timer, TimersOfSeveralThreadsTickOnTheThreadThatStartedThem) {
  // Four threads, each with its own loop and three timers of 5, 6 and 7 ms. Any tick that runs on
  // a thread other than the one that started its timer is counted.
  constexpr int kThreads = 4;
  std::vector<std::thread> threads;
  std::vector<int> misdelivered(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&misdelivered, t] {
      vl::ui::VirtualTimeLoop loop;
      const std::thread::id self = std::this_thread::get_id();
      std::vector<std::unique_ptr<RecordingTimer>> timers;
      for (int i = 0; i < 3; ++i) {
        timers.push_back(std::make_unique<RecordingTimer>(loop));
        // The bool adds 1 for each tick that ran on the wrong thread, and 0 otherwise.
        timers.back()->onTick = [&misdelivered, self, t] { misdelivered[t] += std::this_thread::get_id() != self; };
        timers.back()->Start(5 + i);
      }
      // 200 ticks of the 5 ms timer means 1000 virtual ms of all three timers ticking side by
      // side.
      EXPECT_TRUE(loop.RunUntil([&] { return timers[0]->tickTimes.size() >= 200; }));
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(misdelivered, std::vector<int>(kThreads, 0));
}

}  // namespace
