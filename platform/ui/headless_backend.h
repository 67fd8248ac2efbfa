// The headless backend: windows live only as off-screen surfaces (a PNG of any window on request), input comes
// from a script, and time is virtual: while the program waits, the clock jumps to the next due timer or the next
// script step instead of sleeping. When the program waits with nothing due (no step, no timer) and no other
// thread posts within a short real-time grace, the wait fails: GetMessage returns -1, the failure is reported to
// the stall handler, and the test fails instead of hanging.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "platform/ui/backend.h"
#include "platform/ui/input.h"

namespace vl::ui {

class HeadlessBackend final : public Backend {
 public:
  struct Options {
    // Time runs on the backend's ManualClock (installed as the process clock by HeadlessSession); otherwise the
    // backend sleeps in real time.
    bool virtualTime = true;
    // Real time to wait for another thread's post when nothing is due.
    int64_t stallMilliseconds = 5'000;
    // Virtual time a run may take with timers only and no script step left.
    int64_t maxIdleVirtualMilliseconds = 600'000;
  };

  HeadlessBackend() : HeadlessBackend(Options{}) {}
  explicit HeadlessBackend(Options options);

  vl::os::ManualClock& Clock() { return clock_; }

  // --- The script. Steps run in order when the program waits for input, each `delayMilliseconds` of virtual
  // time after the previous step ran (the first after it was added).
  void Step(int64_t delayMilliseconds, std::function<void()> action);
  bool ScriptDone() const;
  // Drops the steps that have not run (a dialog closed before its script ended).
  void ClearScript();

  // Input helpers for steps (they act at once): points in the window's client pixels; no point means the
  // centre of the window.
  static Point ScreenPoint(WindowHandle window, std::optional<Point> clientPoint);
  static void MoveTo(WindowHandle window, std::optional<Point> clientPoint = std::nullopt);
  static void Press(WindowHandle window, std::optional<Point> clientPoint = std::nullopt,
                    MouseButton button = MouseButton::kLeft);
  static void Release(WindowHandle window, std::optional<Point> clientPoint = std::nullopt,
                      MouseButton button = MouseButton::kLeft);
  static void Click(WindowHandle window, std::optional<Point> clientPoint = std::nullopt,
                    MouseButton button = MouseButton::kLeft);
  static void DoubleClick(WindowHandle window, std::optional<Point> clientPoint = std::nullopt);
  static void KeyPress(uint32_t virtualKey);
  static void Type(std::u16string_view text);

  // --- Stalls.
  bool Stalled() const;
  std::string StallReason() const;
  void SetStallHandler(std::function<void(const std::string&)> handler);
  // From now on, the virtual time a run may take with timers only (Options::maxIdleVirtualMilliseconds): a test
  // whose program must first get somewhere in real time, and then run out of patience, shortens it there.
  void SetMaxIdleVirtualMilliseconds(int64_t milliseconds);

  // --- The environment tests control.
  void SetMonitors(std::vector<MonitorInfo> monitors);
  // Reported to the drawing layer as the backend's knowledge of the desktop.
  static void SetMonitorProfile(MonitorHandle monitor, std::vector<uint8_t> profile);
  static void SetDesktopDpi(int dpi);
  // Message boxes shown so far, and the answers to give (in order; then the first button of each box).
  const std::vector<MessageBoxRequest>& MessageBoxes() const { return messageBoxes_; }
  void QueueMessageBoxAnswer(int answer);
  CursorHandle ShownCursor() const { return shownCursor_; }
  // The next `count` top-level windows cannot be made (as when the window system refuses them).
  void FailNextWindowCreations(int count) { failCreations_ = count; }
  bool MouseCaptured() const { return mouseCaptured_; }
  IconHandle ShownIcon() const { return shownIcon_; }

  // Backend.
  const char* Name() const override { return "headless"; }
  void Pump(MessageQueue& queue) override;
  bool Wait(MessageQueue& queue, std::optional<int64_t> deadline) override;
  void Wake() override;
  bool CreateTopLevel(WindowHandle) override;
  std::u16string LastErrorText() const override { return u"The headless window system refused the window."; }
  void DestroyTopLevel(WindowHandle) override {}
  void ShowTopLevel(WindowHandle, bool) override {}
  void MoveTopLevel(WindowHandle, const Rect&) override {}
  void SetTopLevelTitle(WindowHandle, const std::u16string&) override {}
  void SetTopLevelMinimumSize(WindowHandle, int, int) override {}
  void SetTopLevelIcon(WindowHandle, IconHandle icon) override { shownIcon_ = icon; }
  void RaiseTopLevel(WindowHandle) override {}
  void SetMouseCaptured(bool captured) override { mouseCaptured_ = captured; }
  void Present(WindowHandle, const vl::gfx::Surface&, const Rect&) override {}
  std::vector<MonitorInfo> Monitors() override;
  void ShowCursor(CursorHandle cursor) override { shownCursor_ = cursor; }
  int ShowMessageBox(const MessageBoxRequest& request) override;

 private:
  struct ScriptStep {
    int64_t delay = 0;
    std::function<void()> action;
  };

  void ReportStall(const std::string& reason);
  void AdvanceTo(int64_t time);

  Options options_;
  vl::os::ManualClock clock_;
  mutable std::mutex mutex_;
  std::condition_variable woken_;
  bool wakePending_ = false;
  std::deque<ScriptStep> script_;
  int64_t scriptAnchor_ = 0;
  int64_t idleSince_ = 0;
  std::string stallReason_;
  std::function<void(const std::string&)> stallHandler_;
  std::vector<MonitorInfo> monitors_;
  std::vector<MessageBoxRequest> messageBoxes_;
  std::deque<int> messageBoxAnswers_;
  CursorHandle shownCursor_ = nullptr;
  bool mouseCaptured_ = false;
  IconHandle shownIcon_ = nullptr;
  int failCreations_ = 0;
};

// Makes a headless backend the process's backend for a scope: its clock becomes the process clock, it becomes
// the calling thread's event source, and windows the scope left open are destroyed at its end.
class HeadlessSession {
 public:
  HeadlessSession() : HeadlessSession(HeadlessBackend::Options{}) {}
  explicit HeadlessSession(HeadlessBackend::Options options);
  ~HeadlessSession();
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  HeadlessBackend& Backend() { return backend_; }

 private:
  HeadlessBackend backend_;
  std::optional<vl::os::ScopedClock> clock_;
  EventSource* previousSource_;
};

}  // namespace vl::ui
