// How the user-interface thread of an SDL backend waits for events and how other threads wake it. SDL's own way,
// an event pushed from the other thread while the waiting thread sleeps in SDL_WaitEvent, sends an X event to one of
// the windows; a window the user closed at that moment is gone when the X server gets it, and Xlib's default error
// handler ends the process ("BadWindow (X_SendEvent)", status 1). On X11 the thread therefore waits on the X
// connection and on a descriptor of its own that other threads write to, and never through SDL; other video drivers
// keep SDL's way.
#pragma once

#include <atomic>
#include <cstdint>

struct SDL_Window;

namespace vl::ui {

class SdlEventWait {
 public:
  // After SDL's video has started; `wakeEventType` is the backend's registered event type, used where SDL wakes.
  explicit SdlEventWait(uint32_t wakeEventType);
  ~SdlEventWait();
  SdlEventWait(const SdlEventWait&) = delete;
  SdlEventWait& operator=(const SdlEventWait&) = delete;

  // Owning thread: returns when the window system may have an event, when Wake was called (also before this call),
  // or after `timeoutMilliseconds` (-1: no limit). `window`: one of the backend's SDL windows, null when it has none.
  void Wait(SDL_Window* window, int timeoutMilliseconds);
  // Any thread.
  void Wake();

 private:
  void ForgetWake();

  const uint32_t wakeEventType_;
  // On X11, what other threads write to; -1 elsewhere.
  int wakeFd_ = -1;
  std::atomic<bool> wakePending_{false};
};

}  // namespace vl::ui
