// A modal dialog that shows how far a long piece of work has come: a status line, the time elapsed, an estimate of
// the time left and a progress bar, refreshed by a 500 ms timer. The work itself belongs to a derived dialog,
// which moves the progress value and decides when the dialog ends.
#pragma once

#include <cstdint>
#include <string>

#include "controls/base/timer.h"
#include "controls/generic_dialog.h"

class CFilterLabel;
class CGenericProgress;
class CGenericProgressDialog;

class CGenericProgressTimer : public CTimer {
 public:
  explicit CGenericProgressTimer(CGenericProgressDialog* dialog) : dialog_(dialog) {}
  void OnTimer() override;

 private:
  CGenericProgressDialog* dialog_;
};

class CGenericProgressDialog : public CGenericDialog {
 public:
  static constexpr uint32_t kTickMilliseconds = 500;

  explicit CGenericProgressDialog(CApplication* application);
  ~CGenericProgressDialog() override;

  void BuildContent() override;
  // Once the window exists: its size, the start of the progress, the layout.
  void CreateWindows(bool visible) override;
  // Stops the timer, then the default acceptance.
  bool CanAcceptOk() override;

  // Progress 0, the clock started, the timer running.
  virtual void StartProgress();
  // Every 500 ms: the bar follows the progress value; once a second the elapsed time and the estimate.
  virtual void OnTick();

  // "1hr.2min.5sec." for 3725 seconds; minutes and hours only when reached.
  static std::u16string FormatDuration(int64_t seconds);
  // (100 - percent) x elapsed / percent, in whole seconds; -1 while nothing is done.
  static int64_t EstimateSecondsLeft(int32_t percent, int64_t elapsedSeconds);
  // Seconds of the process clock (virtual in tests).
  static int64_t NowSeconds();

  int32_t GetProgress() const { return progress_; }
  CFilterLabel* GetStatusLabel() const { return status_; }
  CFilterLabel* GetElapsedLabel() const { return elapsed_; }
  CFilterLabel* GetTimeLeftLabel() const { return timeLeft_; }
  CGenericProgress* GetBar() const { return bar_; }

 protected:
  void StopTimer() { timer_.Stop(); }
  // The bar moved to the progress value now, not at the next tick.
  void ShowProgressOnBar();

  bool started_ = false;
  int32_t progress_ = 0;
  int64_t startTime_ = 0;
  int64_t lastUpdate_ = 0;

 private:
  CFilterLabel* status_ = nullptr;
  CFilterLabel* elapsed_ = nullptr;
  CFilterLabel* timeLeft_ = nullptr;
  CGenericProgress* bar_ = nullptr;
  CGenericProgressTimer timer_;
};
