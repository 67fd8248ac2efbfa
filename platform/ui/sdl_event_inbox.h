// The events of one SDL backend. A process may hold several backends over one SDL library and its one event queue:
// a host with windows of its own loads plug-in modules that each carry their own copy of this layer. Whichever
// backend pumped took every event out of SDL's queue and dropped those of windows not its own, so that a window
// uncovered while another module's loop ran was never repainted, and the host's progress window stayed blank while
// a module's loop ran. Each backend therefore watches every event as SDL queues it and keeps what is its own here,
// to be handled when its own loop runs: the events of its windows, its own wake-up event, and what concerns every
// backend (quit, display changes). Only the input into its windows (keys, text, the mouse) that came while another
// backend pumped is not kept: that backend's loop held the thread (a module's window was open over a host's), and
// a click acted on later would do what the user no longer meant (Run Preset clicked while the filter's window was
// open). Every backend marks its pumps in SDL's queue for the others to see.
#pragma once

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_set>

namespace vl::ui {

class SdlEventInbox {
 public:
  // The marks around a pump: SDL_USEREVENT with one of these codes and the pumping inbox as data1. A type of its own
  // from SDL_RegisterEvents would be unknown to the other copies of the layer.
  static constexpr int32_t kPumpBegins = 0x564C5042;  // "VLPB"
  static constexpr int32_t kPumpEnds = 0x564C5045;    // "VLPE"

  // Starts watching SDL's queue; `wakeEventType` is this backend's own registered event type.
  explicit SdlEventInbox(uint32_t wakeEventType);
  // Stops watching first: the watch is a function of this module, which may be unloaded next.
  ~SdlEventInbox();
  SdlEventInbox(const SdlEventInbox&) = delete;
  SdlEventInbox& operator=(const SdlEventInbox&) = delete;

  // The SDL windows whose events are this backend's.
  void Own(uint32_t sdlWindowId);
  void Disown(uint32_t sdlWindowId);

  // Brings the window system's events into SDL's queue, and so into the inbox of every backend, then empties SDL's
  // queue: the inboxes hold its events now.
  void Pump();

  // The oldest event held; false when none is left.
  bool Take(SDL_Event& event);
  bool HasEvents();

 private:
  static int Watch(void* self, SDL_Event* event);
  void Keep(const SDL_Event& event);
  void Mark(int32_t code);

  const uint32_t wakeEventType_;
  std::mutex mutex_;
  // Pumps of other backends under way, as their marks tell.
  int othersPumping_ = 0;
  std::unordered_set<uint32_t> windows_;
  std::deque<SDL_Event> events_;
};

}  // namespace vl::ui
