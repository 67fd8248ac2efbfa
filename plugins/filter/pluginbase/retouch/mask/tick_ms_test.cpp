/*
 * Checks that the tick is no earlier than a clock reading taken just before it, and that a second
 * call is no earlier than the first.
 */
#include "retouch/mask/tick_ms.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(GetTickMs, FollowsTheWallClockInMilliseconds) {
  const int64_t before =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const int64_t tick = GetTickMs();
  EXPECT_GE(tick, before);
  EXPECT_GE(GetTickMs(), tick);
}

}  // namespace
