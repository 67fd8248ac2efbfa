#include "processing/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/os/event.h"
#include "platform/os/thread.h"

namespace {

using vl::os::Event;

TEST(WorkerPool, AFinishedThreadTakesTheNextBodyInsteadOfANewThread) {
  CWorkerPool pool;
  std::set<std::thread::id> threads;
  for (int i = 0; i < 20; ++i) {
    // Held by the body too: it may still be inside Set when the wait returns.
    auto done = std::make_shared<Event>();
    auto ranOn = std::make_shared<std::thread::id>();
    ASSERT_TRUE(pool.Run([done, ranOn] {
      *ranOn = std::this_thread::get_id();
      done->Set();
    }));
    ASSERT_TRUE(done->Wait(10000));
    threads.insert(*ranOn);
    // The thread counts itself free only after the body's last act.
    while (pool.GetFreeThreadCount() == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  EXPECT_EQ(pool.GetThreadCount(), 1);
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

// Bodies handed over while every thread is busy each get a thread of their own: they all wait for each other, which
// only ends when they run at once.
TEST(WorkerPool, BusyThreadsMakeTheNextBodyStartANewThread) {
  constexpr int kBodies = 6;
  CWorkerPool pool;
  // Shared with the bodies, which may still be inside their last Set when the wait returns.
  struct Meeting {
    std::atomic<int> arrived{0};
    std::atomic<int> left{kBodies};
    Event allThere{Event::ResetMode::Manual};
    Event finished{Event::ResetMode::Manual};
  };
  auto meeting = std::make_shared<Meeting>();
  for (int i = 0; i < kBodies; ++i) {
    ASSERT_TRUE(pool.Run([meeting] {
      if (meeting->arrived.fetch_add(1) + 1 == kBodies) meeting->allThere.Set();
      meeting->allThere.Wait(-1);
      if (meeting->left.fetch_sub(1) == 1) meeting->finished.Set();
    }));
  }
  ASSERT_TRUE(meeting->finished.Wait(10000));
  EXPECT_EQ(pool.GetThreadCount(), kBodies);
}

TEST(WorkerPool, ABodyWithoutAThreadIsNotRunAndLeftToTheCaller) {
  CWorkerPool pool;
  std::atomic<bool> ran{false};
  vl::os::FailNextThreadStartsForTesting(1);
  EXPECT_FALSE(pool.Run([&] { ran = true; }));
  EXPECT_EQ(pool.GetThreadCount(), 0);
  EXPECT_FALSE(ran.load());
}

// The pool goes while a body still runs: it waits for the body and ends its threads before it is gone, so that no
// thread of the pool runs code that may be unloaded after it.
TEST(WorkerPool, ThePoolEndsAfterItsBodiesAndThreads) {
  Event gate(Event::ResetMode::Manual);
  std::atomic<bool> finished{false};
  std::thread opener;
  {
    CWorkerPool pool;
    ASSERT_TRUE(pool.Run([&] {
      gate.Wait(-1);
      finished = true;
    }));
    opener = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      gate.Set();
    });
  }
  EXPECT_TRUE(finished.load());
  opener.join();
}

TEST(WorkerPool, JoinedThreadsEndAndTheNextBodyStartsAnother) {
  CWorkerPool pool;
  std::atomic<int> ran{0};
  pool.RunShared(8, 3, [&](int, int) { ++ran; });
  pool.JoinThreads();
  EXPECT_EQ(pool.GetThreadCount(), 0);
  pool.RunShared(8, 3, [&](int, int) { ++ran; });
  EXPECT_EQ(ran.load(), 16);
  EXPECT_GT(pool.GetThreadCount(), 0);
}

// Every index runs once, all at the same time (they wait for each other), and the call returns only when all have
// ended; an index without a thread runs on the calling thread.
TEST(WorkerPool, RunIndexedRunsEveryIndexOnceAndAtOnce) {
  constexpr int kCount = 5;
  for (const int failingStarts : {0, 2}) {
    CWorkerPool pool;
    std::atomic<int> arrived{0};
    Event allThere(Event::ResetMode::Manual);
    std::mutex mutex;
    std::vector<int> ran;
    std::set<std::thread::id> threads;
    vl::os::FailNextThreadStartsForTesting(failingStarts);
    // Indices that run on the calling thread do so one after another: only the others wait for each other.
    const int together = kCount - failingStarts;
    const std::thread::id caller = std::this_thread::get_id();
    pool.RunIndexed(kCount, [&](int index) {
      {
        std::lock_guard lock(mutex);
        ran.push_back(index);
        threads.insert(std::this_thread::get_id());
      }
      if (std::this_thread::get_id() == caller) return;
      if (arrived.fetch_add(1) + 1 == together) allThere.Set();
      allThere.Wait(-1);
    });
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4})) << failingStarts;
    EXPECT_EQ(pool.GetThreadCount(), together) << failingStarts;
    EXPECT_EQ(threads.count(std::this_thread::get_id()), failingStarts > 0 ? 1u : 0u) << failingStarts;
  }
}

TEST(WorkerPool, RunSharedRunsEveryItemOnceOnTheWorkersAsked) {
  constexpr int kCount = 40;
  for (const int workers : {1, 3}) {
    CWorkerPool pool;
    std::mutex mutex;
    std::vector<int> ran;
    std::set<int> workerIndices;
    std::set<std::thread::id> threads;
    pool.RunShared(kCount, workers, [&](int worker, int item) {
      std::lock_guard lock(mutex);
      ran.push_back(item);
      workerIndices.insert(worker);
      threads.insert(std::this_thread::get_id());
    });
    std::sort(ran.begin(), ran.end());
    std::vector<int> every(kCount);
    for (int i = 0; i < kCount; ++i) every[static_cast<size_t>(i)] = i;
    EXPECT_EQ(ran, every) << workers;
    EXPECT_LE(static_cast<int>(workerIndices.size()), workers);
    EXPECT_GE(*workerIndices.begin(), 0);
    EXPECT_LT(*workerIndices.rbegin(), workers);
    if (workers == 1) {
      EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
      EXPECT_EQ(pool.GetThreadCount(), 0);
    }
  }
}

}  // namespace
