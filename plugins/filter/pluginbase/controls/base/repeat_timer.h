// Auto-repeat of a held button or scroll-bar part: the first repeat after 500 ms, then one every 100 ms until the
// owner stops the timer.
#pragma once

#include "controls/base/timer.h"

// What a repeat timer tells on each tick; buttons and scroll bars implement it.
class CTimerRepeatable {
 public:
  virtual void OnRepeat() = 0;

 protected:
  ~CTimerRepeatable() = default;
};

class CRepeatTimer : public CTimer {
 public:
  explicit CRepeatTimer(CTimerRepeatable* target) : target_(target) {}
  ~CRepeatTimer() override = default;

  // Nothing while running; otherwise the 500 ms wait before the first repeat.
  void StartRepeat();
  void OnTimer() override;

 private:
  CTimerRepeatable* target_;
  bool firstTick_ = false;
};
