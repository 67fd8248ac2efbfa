/*
 * Installs a manual clock for one scope, checks its virtual time, then checks that the system
 * clock is back.
 */
#include "platform/os/clock.h"

#include <gtest/gtest.h>

namespace vl::os {
namespace {

TEST(Clock, ManualClockIsInstalledForAScope) {
  const int64_t before = CurrentClock().MonotonicMilliseconds();
  {
    ManualClock manual(5'000'500, 100);
    ScopedClock scope(manual);
    // WallSeconds divides 5,000,500 by 1000, which gives 5000 and drops the half second.
    EXPECT_EQ(CurrentClock().WallSeconds(), 5000);
    manual.Advance(250);
    EXPECT_EQ(CurrentClock().MonotonicMilliseconds(), 350);
    EXPECT_EQ(CurrentClock().WallMilliseconds(), 5'000'750);
  }
  EXPECT_GE(CurrentClock().MonotonicMilliseconds(), before);
  EXPECT_GT(CurrentClock().WallSeconds(), 1'600'000'000);
}

}  // namespace
}  // namespace vl::os
