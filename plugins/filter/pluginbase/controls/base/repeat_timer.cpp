#include "controls/base/repeat_timer.h"

void CRepeatTimer::StartRepeat() {
  if (GetId() != 0) return;
  firstTick_ = true;
  Start(500);
}

void CRepeatTimer::OnTimer() {
  if (firstTick_) {
    firstTick_ = false;
    Stop();
    Start(100);
  }
  // Last: the target may destroy this timer.
  target_->OnRepeat();
}
