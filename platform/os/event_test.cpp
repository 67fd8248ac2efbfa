/*
 * Tests auto-reset and manual-reset events with zero and short time-outs, and a Set from another
 * thread that the waiter sees together with the value stored before it.
 */
#include "platform/os/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/os/thread.h"

namespace vl::os {
namespace {

TEST(Event, AutoResetLetsOneWaitThroughPerSet) {
  Event event;
  EXPECT_FALSE(event.Wait(0));
  event.Set();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(0));
}

TEST(Event, ManualResetStaysSetUntilReset) {
  Event event(Event::ResetMode::Manual, true);
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.Wait(0));
  event.Reset();
  // With a time-out of 1 the wait really sleeps and then runs out, unlike Wait(0), which returns
  // at once.
  EXPECT_FALSE(event.Wait(1));
}

TEST(Event, SignalFromAnotherThreadOutlivesTheWaitersCopy) {
  auto event = std::make_shared<Event>();
  auto result = std::make_shared<std::atomic<int>>(0);
  std::thread thread = StartThread([event, result] {
    result->store(42);
    event->Set();
  });
  ASSERT_TRUE(thread.joinable());
  EXPECT_TRUE(event->Wait(-1));
  EXPECT_EQ(result->load(), 42);
  thread.join();
}

}  // namespace
}  // namespace vl::os
