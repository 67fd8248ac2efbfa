/*
 * Tests the thread helpers: injected start failures, a forced processor count, processor counts
 * under a one-processor binding, and that RunOnThreads runs every worker once when starts are
 * refused.
 */
#include "platform/os/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/os/event.h"
#include "platform/os/testing/one_processor.h"

namespace vl::os {
namespace {

TEST(Thread, InjectedStartFailuresAreCountedDown) {
  FailNextThreadStartsForTesting(1);
  auto ran = std::make_shared<Event>();
  std::thread refused = StartThread([ran] { ran->Set(); });
  // The single injected failure is taken here, so the next start succeeds.
  EXPECT_FALSE(refused.joinable());
  std::thread started = StartThread([ran] { ran->Set(); });
  ASSERT_TRUE(started.joinable());
  started.join();
  EXPECT_TRUE(ran->Wait(0));
}

TEST(Thread, ProcessorCountCanBeForcedForAScope) {
  const int real = LogicalProcessorCount();
  EXPECT_GE(real, 1);
  {
    ScopedLogicalProcessorCount one(1);
    EXPECT_EQ(LogicalProcessorCount(), 1);
  }
  EXPECT_EQ(LogicalProcessorCount(), real);
}

// A process bound to one processor (taskset) runs one thread at a time however many the system has.
TEST(Thread, ProcessorsToRunOnFollowTheProcessorsTheThreadIsBoundTo) {
  testing::RunOnOneProcessor([] { EXPECT_EQ(ProcessorsToRunOn(), 1); });
  EXPECT_GE(ProcessorsToRunOn(), 1);
  EXPECT_LE(ProcessorsToRunOn(), LogicalProcessorCount());
}

TEST(Thread, EveryBodyRunsOnceEvenWhenThreadsAreRefused) {
  for (const int refusals : {0, 2}) {
    // With 2 refusals, workers 1 and 2 run on the calling thread after body(0) and worker 3 on its
    // own thread; each count must still be 1.
    FailNextThreadStartsForTesting(refusals);
    std::atomic<int> runs[4] = {};
    RunOnThreads(4, [&runs](int worker) { ++runs[worker]; });
    for (const std::atomic<int>& count : runs) EXPECT_EQ(count.load(), 1) << refusals;
  }
  // Clears any leftover injected failures so later tests start threads normally.
  FailNextThreadStartsForTesting(0);
}

}  // namespace
}  // namespace vl::os
