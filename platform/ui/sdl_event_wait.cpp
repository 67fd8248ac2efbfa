// Waiting for the window system without SDL's cross-thread wake-up on X11; see the header for the failure it avoids.
#include "platform/ui/sdl_event_wait.h"

#include <SDL2/SDL.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/ui/x11_desktop.h"

namespace vl::ui {
namespace {

// Without a window the X connection is not known: its events (a paste served from the clipboard, say) are fetched
// at least this often.
constexpr int kWindowlessPollMilliseconds = 10;

}  // namespace

SdlEventWait::SdlEventWait(uint32_t wakeEventType) : wakeEventType_(wakeEventType) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0) wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

SdlEventWait::~SdlEventWait() {
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void SdlEventWait::Wait(SDL_Window* window, int timeoutMilliseconds) {
  if (wakePending_.load()) {
    ForgetWake();
    return;
  }
  if (wakeFd_ < 0) {
    if (timeoutMilliseconds < 0) {
      SDL_WaitEvent(nullptr);
    } else {
      SDL_WaitEventTimeout(nullptr, timeoutMilliseconds);
    }
  } else {
    void* connection = X11ConnectionOf(window);
    if (!connection) {
      timeoutMilliseconds = timeoutMilliseconds < 0 ? kWindowlessPollMilliseconds
                                                    : std::min(timeoutMilliseconds, kWindowlessPollMilliseconds);
    }
    WaitForX11Events(connection, wakeFd_, timeoutMilliseconds);
  }
  ForgetWake();
}

void SdlEventWait::Wake() {
  if (wakePending_.exchange(true)) return;
  if (wakeFd_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof(one));
    return;
  }
  SDL_Event event;
  SDL_zero(event);
  event.type = wakeEventType_;
  SDL_PushEvent(&event);
}

void SdlEventWait::ForgetWake() {
  // A wake after this is seen by the queue's own check for messages, which follows every wait.
  if (wakeFd_ >= 0) {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(wakeFd_, &count, sizeof(count));
  }
  wakePending_.store(false);
}

}  // namespace vl::ui
