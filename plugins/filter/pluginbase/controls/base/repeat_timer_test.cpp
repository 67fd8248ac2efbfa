/*
 * Checks the repeat timing on a virtual clock. A held button is told at 500, 600 and 700 ms, and a
 * second press while the timer runs changes nothing. After a stop, the next press waits 500 ms
 * again.
 */
#include "controls/base/repeat_timer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/ui/loop/virtual_time_loop.h"

namespace {

class HeldButton : public CTimerRepeatable {
 public:
  explicit HeldButton(vl::ui::VirtualTimeLoop& loop) : loop_(loop) {}
  // Records the loop's virtual time at each repeat, so the test compares exact tick times.
  void OnRepeat() override { repeatTimes.push_back(loop_.Now()); }
  std::vector<int64_t> repeatTimes;

 private:
  vl::ui::VirtualTimeLoop& loop_;
};

TEST(RepeatTimer, RepeatsAfter500ThenEvery100UntilReleased) {
  // The loop, the timer and its ticks all belong to one fresh thread.
  std::thread([] {
    vl::ui::VirtualTimeLoop loop;
    HeldButton button(loop);
    CRepeatTimer repeat(&button);
    repeat.StartRepeat();
    loop.Clock().Advance(250);
    repeat.StartRepeat();  // still held: must not restart the 500 ms wait
    ASSERT_TRUE(loop.RunUntil([&] { return button.repeatTimes.size() == 3; }));
    EXPECT_EQ(button.repeatTimes, (std::vector<int64_t>{500, 600, 700}));
    repeat.Stop();
    EXPECT_EQ(repeat.GetId(), 0u);
    repeat.StartRepeat();  // pressed again: the first wait is 500 ms again
    ASSERT_TRUE(loop.RunUntil([&] { return button.repeatTimes.size() == 5; }));
    // The stop came at 700, so the new press repeats at 700 + 500 = 1200 and then at 1300.
    EXPECT_EQ(button.repeatTimes[3], 1200);
    EXPECT_EQ(button.repeatTimes[4], 1300);
  }).join();
}

}  // namespace
