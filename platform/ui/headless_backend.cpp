// The headless backend: scripted input on virtual time, off-screen windows, recorded desktop services.
#include "platform/ui/headless_backend.h"

#include <chrono>
#include <cstdio>

#include "platform/gfx/display.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_paint.h"

namespace vl::ui {

// One monitor whose work area is 40 rows shorter than its full area.
HeadlessBackend::HeadlessBackend(Options options) : options_(options) {
  monitors_.push_back(MonitorInfo{static_cast<MonitorHandle>(1), Rect{0, 0, 1920, 1080}, Rect{0, 0, 1920, 1040},
                                  true});
}

void HeadlessBackend::Step(int64_t delayMilliseconds, std::function<void()> action) {
  std::lock_guard lock(mutex_);
  // Anchors the first step's delay to the time it was added; after that, each step that runs
  // re-anchors the clock at its own time.
  if (script_.empty()) scriptAnchor_ = clock_.MonotonicMilliseconds();
  script_.push_back(ScriptStep{delayMilliseconds, std::move(action)});
}

bool HeadlessBackend::ScriptDone() const {
  std::lock_guard lock(mutex_);
  return script_.empty();
}

void HeadlessBackend::ClearScript() {
  std::lock_guard lock(mutex_);
  script_.clear();
}

Point HeadlessBackend::ScreenPoint(WindowHandle window, std::optional<Point> clientPoint) {
  Rect client;
  GetClientRect(window, client);
  // With no point given, the centre of the client area is used: a 300×24 client gives (150, 12)
  // before it is turned into screen coordinates.
  const Point point = clientPoint ? *clientPoint : Point{client.Width() / 2, client.Height() / 2};
  return ClientToScreen(window, point);
}

void HeadlessBackend::MoveTo(WindowHandle window, std::optional<Point> clientPoint) {
  InjectMouseMove(ScreenPoint(window, clientPoint));
}

void HeadlessBackend::Press(WindowHandle window, std::optional<Point> clientPoint, MouseButton button) {
  const Point point = ScreenPoint(window, clientPoint);
  InjectMouseMove(point);
  InjectMouseButton(button, true, point);
}

void HeadlessBackend::Release(WindowHandle window, std::optional<Point> clientPoint, MouseButton button) {
  const Point point = ScreenPoint(window, clientPoint);
  InjectMouseMove(point);
  InjectMouseButton(button, false, point);
}

// The move comes first so the press and release land at the point where the pointer already is.
void HeadlessBackend::Click(WindowHandle window, std::optional<Point> clientPoint, MouseButton button) {
  const Point point = ScreenPoint(window, clientPoint);
  InjectMouseMove(point);
  InjectMouseButton(button, true, point);
  InjectMouseButton(button, false, point);
}

void HeadlessBackend::DoubleClick(WindowHandle window, std::optional<Point> clientPoint) {
  // Two clicks with no virtual time between them, so they fall inside any double-click interval.
  Click(window, clientPoint);
  Click(window, clientPoint);
}

void HeadlessBackend::KeyPress(uint32_t virtualKey) {
  InjectKey(virtualKey, true);
  InjectKey(virtualKey, false);
}

void HeadlessBackend::Type(std::u16string_view text) { InjectText(text); }

bool HeadlessBackend::Stalled() const {
  std::lock_guard lock(mutex_);
  return !stallReason_.empty();
}

std::string HeadlessBackend::StallReason() const {
  std::lock_guard lock(mutex_);
  return stallReason_;
}

void HeadlessBackend::SetMaxIdleVirtualMilliseconds(int64_t milliseconds) {
  std::lock_guard lock(mutex_);
  options_.maxIdleVirtualMilliseconds = milliseconds;
}

void HeadlessBackend::SetStallHandler(std::function<void(const std::string&)> handler) {
  std::lock_guard lock(mutex_);
  stallHandler_ = std::move(handler);
}

// The handler is copied under the lock and called after releasing it, so a handler that calls
// Stalled or StallReason does not block on the same mutex.
void HeadlessBackend::ReportStall(const std::string& reason) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard lock(mutex_);
    stallReason_ = reason;
    handler = stallHandler_;
  }
  if (handler) {
    handler(reason);
  } else {
    std::fprintf(stderr, "headless window backend: %s\n", reason.c_str());
  }
}

void HeadlessBackend::AdvanceTo(int64_t time) {
  const int64_t now = clock_.MonotonicMilliseconds();
  // Time only moves forward; a target already passed leaves the clock as it is.
  if (time > now) clock_.Advance(time - now);
}

// Nothing to collect here; input arrives only from script steps that Wait runs.
void HeadlessBackend::Pump(MessageQueue& /*queue*/) {}

bool HeadlessBackend::Wait(MessageQueue& queue, std::optional<int64_t> deadline) {
  // Painted windows are presented before each wait, so a step's CaptureWindow sees the finished
  // paint.
  PresentPaintedWindows();
  std::unique_lock lock(mutex_);
  if (wakePending_) {
    wakePending_ = false;
    return true;
  }
  const int64_t now = queue.Now();
  if (!script_.empty()) {
    const int64_t stepDue = scriptAnchor_ + script_.front().delay;
    // A timer due no later than the step runs first.
    if (deadline && *deadline <= stepDue) {
      if (options_.virtualTime) {
        lock.unlock();
        AdvanceTo(*deadline);
      } else {
        woken_.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(0, *deadline - now)),
                        [this] { return wakePending_; });
        wakePending_ = false;
      }
      return true;
    }
    // In real time a wake cuts the sleep short; the step stays queued, so the posted message is
    // handled before it.
    if (!options_.virtualTime && stepDue > now) {
      woken_.wait_for(lock, std::chrono::milliseconds(stepDue - now), [this] { return wakePending_; });
      if (wakePending_) {
        wakePending_ = false;
        return true;
      }
    }
    ScriptStep step = std::move(script_.front());
    script_.pop_front();
    lock.unlock();
    // Virtual time jumps to the step's due time; if that time has already passed, the clock stays
    // put.
    if (options_.virtualTime) AdvanceTo(stepDue);
    {
      std::lock_guard relock(mutex_);
      // The next step's delay counts from when this one ran, and the idle limit counts from here
      // as well.
      scriptAnchor_ = queue.Now();
      idleSince_ = scriptAnchor_;
    }
    // The action runs without the lock, because the input it injects may call Wake, which takes
    // the lock.
    if (step.action) step.action();
    return true;
  }
  if (deadline) {
    if (options_.virtualTime) {
      // With no steps left, a repeating timer such as a caret blink would keep advancing the clock
      // forever; once the next deadline passes the idle limit, the wait fails instead.
      if (*deadline - idleSince_ > options_.maxIdleVirtualMilliseconds) {
        lock.unlock();
        ReportStall("the script ran out and only timers kept the program waiting");
        return false;
      }
      lock.unlock();
      AdvanceTo(*deadline);
      return true;
    }
    woken_.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(0, *deadline - now)),
                    [this] { return wakePending_; });
    wakePending_ = false;
    return true;
  }
  // Nothing is due: only another thread can still post something.
  if (woken_.wait_for(lock, std::chrono::milliseconds(options_.stallMilliseconds), [this] { return wakePending_; })) {
    wakePending_ = false;
    return true;
  }
  lock.unlock();
  ReportStall("the script ran out with nothing due");
  return false;
}

void HeadlessBackend::Wake() {
  std::lock_guard lock(mutex_);
  wakePending_ = true;
  woken_.notify_all();
}

bool HeadlessBackend::CreateTopLevel(WindowHandle) {
  // Counts down the failures requested by FailNextWindowCreations; each refused call uses one.
  if (failCreations_ > 0) {
    --failCreations_;
    return false;
  }
  return true;
}

void HeadlessBackend::SetMonitors(std::vector<MonitorInfo> monitors) { monitors_ = std::move(monitors); }

void HeadlessBackend::SetMonitorProfile(MonitorHandle monitor, std::vector<uint8_t> profile) {
  vl::gfx::SetDisplayProfile(DisplayIdOf(monitor), vl::gfx::DisplayProfile{"headless", std::move(profile)});
}

void HeadlessBackend::SetDesktopDpi(int dpi) { vl::gfx::SetDesktopDpi(dpi); }

void HeadlessBackend::QueueMessageBoxAnswer(int answer) { messageBoxAnswers_.push_back(answer); }

std::vector<MonitorInfo> HeadlessBackend::Monitors() { return monitors_; }

int HeadlessBackend::ShowMessageBox(const MessageBoxRequest& request) {
  messageBoxes_.push_back(request);
  if (!messageBoxAnswers_.empty()) {
    const int answer = messageBoxAnswers_.front();
    messageBoxAnswers_.pop_front();
    return answer;
  }
  // The low four bits give the button set: yes/no boxes answer IDYES, and every other box answers
  // IDOK.
  switch (request.type & 0x0F) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    default: return IDOK;
  }
}

HeadlessSession::HeadlessSession(HeadlessBackend::Options options) : backend_(options) {
  // The backend's clock becomes the process clock only in virtual mode; real-time runs keep the
  // system clock.
  if (options.virtualTime) clock_.emplace(backend_.Clock());
  SetBackend(&backend_);
  MessageQueue& queue = MessageQueue::Current();
  // Saved so the destructor can give the thread back its former event source.
  previousSource_ = queue.GetEventSource();
  queue.SetEventSource(&backend_);
}

HeadlessSession::~HeadlessSession() {
  // Destroying the windows first queues their last messages, which the loop below then discards.
  for (WindowHandle window : GetTopLevelWindows()) DestroyWindow(window);
  ReleaseCapture();
  SetFocus(WindowHandle::None);
  SetActiveWindow(WindowHandle::None);
  // Messages left for the windows of this session would reach the next one's.
  Message left;
  MessageQueue& queue = MessageQueue::Current();
  // The former source is restored before draining, so the drain does not wait on this backend.
  queue.SetEventSource(previousSource_);
  while (queue.Peek(left, true)) {
    // Stops at the first quit message, which has itself been removed along with the messages
    // before it.
    if (left.message == kMsgQuit) break;
  }
  SetBackend(nullptr);
}

}  // namespace vl::ui
