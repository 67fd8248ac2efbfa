// Each backend's share of SDL's event queue, taken as SDL queues the events (an event watch sees every one, on the
// thread that queues it), so that no backend's pumping loses another's.
#include "platform/ui/sdl_event_inbox.h"

#include <SDL2/SDL.h>

namespace vl::ui {
namespace {

enum class Concern {
  kNobody,    // no backend handles it
  kWindow,    // the backend of its window
  kEveryone,  // every backend
};

// Who an event concerns, and its window. Only the kinds the backend handles are kept.
Concern ConcernOf(const SDL_Event& event, uint32_t& window) {
  switch (event.type) {
    case SDL_WINDOWEVENT: window = event.window.windowID; return Concern::kWindow;
    case SDL_KEYDOWN:
    case SDL_KEYUP: window = event.key.windowID; return Concern::kWindow;
    case SDL_TEXTINPUT: window = event.text.windowID; return Concern::kWindow;
    case SDL_MOUSEMOTION: window = event.motion.windowID; return Concern::kWindow;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: window = event.button.windowID; return Concern::kWindow;
    case SDL_MOUSEWHEEL: window = event.wheel.windowID; return Concern::kWindow;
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
  SDL_PumpEvents();
  // Whatever SDL's queue holds went past every backend's watch when it was queued.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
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
  uint32_t window = 0;
  const Concern concern = event.type == wakeEventType_ ? Concern::kEveryone : ConcernOf(event, window);
  if (concern == Concern::kNobody) return;
  const std::lock_guard lock(mutex_);
  if (concern == Concern::kWindow && !windows_.contains(window)) return;
  if (!events_.empty()) {
    // While another backend's loop runs, the pointer may cross a window of this one for a long time: where it went
    // last is all a hover needs (a drag, with a button held, keeps its path). A window uncovered again and again is
    // repainted once.
    SDL_Event& last = events_.back();
    if (event.type == SDL_MOUSEMOTION && event.motion.state == 0 && last.type == SDL_MOUSEMOTION &&
        last.motion.state == 0 && last.motion.windowID == window) {
      last = event;
      return;
    }
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      for (const SDL_Event& held : events_) {
        if (SameWindowEvent(held, event)) return;
      }
    }
  }
  events_.push_back(event);
}

}  // namespace vl::ui
