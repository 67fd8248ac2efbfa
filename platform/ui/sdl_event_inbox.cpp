// Each backend's share of SDL's event queue, taken as SDL queues the events (an event watch sees every one, on the
// thread that queues it), so that no backend's pumping loses another's.
#include "platform/ui/sdl_event_inbox.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace vl::ui {
namespace {

enum class Concern {
  kNobody,    // no backend handles it
  kWindow,    // the backend of its window
  kInput,     // the backend of its window, unless another backend's pump brought it
  kEveryone,  // every backend
};

// Who an event concerns, and its window. Only the kinds the backend handles are kept.
Concern ConcernOf(const SDL_Event& event, uint32_t& window) {
  switch (event.type) {
    case SDL_WINDOWEVENT: window = event.window.windowID; return Concern::kWindow;
    case SDL_KEYDOWN:
    case SDL_KEYUP: window = event.key.windowID; return Concern::kInput;
    case SDL_TEXTINPUT: window = event.text.windowID; return Concern::kInput;
    case SDL_MOUSEMOTION: window = event.motion.windowID; return Concern::kInput;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: window = event.button.windowID; return Concern::kInput;
    case SDL_MOUSEWHEEL: window = event.wheel.windowID; return Concern::kInput;
    case SDL_QUIT:
    case SDL_DISPLAYEVENT: return Concern::kEveryone;
    default: return Concern::kNobody;
  }
}

bool SameWindowEvent(const SDL_Event& held, const SDL_Event& event) {
  return held.type == SDL_WINDOWEVENT && held.window.windowID == event.window.windowID &&
         held.window.event == event.window.event;
}

}  // namespace

SdlEventInbox::SdlEventInbox(uint32_t wakeEventType) : wakeEventType_(wakeEventType) {
  SDL_AddEventWatch(Watch, this);
}

SdlEventInbox::~SdlEventInbox() {
  // SDL calls no watch after this returns, also not one under way on another thread.
  SDL_DelEventWatch(Watch, this);
}

void SdlEventInbox::Own(uint32_t sdlWindowId) {
  const std::lock_guard lock(mutex_);
  windows_.insert(sdlWindowId);
}

void SdlEventInbox::Disown(uint32_t sdlWindowId) {
  const std::lock_guard lock(mutex_);
  windows_.erase(sdlWindowId);
}

void SdlEventInbox::Pump() {
  Mark(kPumpBegins);
  SDL_PumpEvents();
  Mark(kPumpEnds);
  // Whatever SDL's queue holds went past every backend's watch when it was queued.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void SdlEventInbox::Mark(int32_t code) {
  SDL_Event mark;
  SDL_zero(mark);
  mark.type = SDL_USEREVENT;
  mark.user.code = code;
  mark.user.data1 = this;
  SDL_PushEvent(&mark);
}

bool SdlEventInbox::Take(SDL_Event& event) {
  const std::lock_guard lock(mutex_);
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

bool SdlEventInbox::HasEvents() {
  const std::lock_guard lock(mutex_);
  return !events_.empty();
}

int SdlEventInbox::Watch(void* self, SDL_Event* event) {
  static_cast<SdlEventInbox*>(self)->Keep(*event);
  return 1;
}

void SdlEventInbox::Keep(const SDL_Event& event) {
  const bool mark = event.type == SDL_USEREVENT && (event.user.code == kPumpBegins || event.user.code == kPumpEnds);
  if (mark) {
    if (event.user.data1 == this) return;
    const std::lock_guard lock(mutex_);
    othersPumping_ = std::max(0, othersPumping_ + (event.user.code == kPumpBegins ? 1 : -1));
    return;
  }
  uint32_t window = 0;
  const Concern concern = event.type == wakeEventType_ ? Concern::kEveryone : ConcernOf(event, window);
  if (concern == Concern::kNobody) return;
  const std::lock_guard lock(mutex_);
  if (concern == Concern::kInput && othersPumping_ > 0) return;
  if (concern != Concern::kEveryone && !windows_.contains(window)) return;
  // A window uncovered again and again while another backend's loop ran is repainted once.
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
    for (const SDL_Event& held : events_) {
      if (SameWindowEvent(held, event)) return;
    }
  }
  events_.push_back(event);
}

}  // namespace vl::ui
