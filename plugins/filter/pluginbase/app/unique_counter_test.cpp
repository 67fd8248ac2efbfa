/*
 * Checks the counter: 1'700'000'123'456 ms seeds 1'700'000'123, the first id is one above it, and
 * advancing the clock does not reseed.
 */
#include "app/unique_counter.h"

#include <gtest/gtest.h>

#include "platform/os/clock.h"

namespace {

TEST(UniqueCounter, SeedsFromTheClockThenCountsUp) {
  vl::os::ManualClock clock(1'700'000'123'456);
  vl::os::ScopedClock scoped(clock);
  ResetUniqueCounter();
  EXPECT_EQ(NextUniqueCounter(), 1'700'000'124);
  clock.Advance(5000);
  EXPECT_EQ(NextUniqueCounter(), 1'700'000'125);
  ResetUniqueCounter();
}

}  // namespace
