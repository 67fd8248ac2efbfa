#include "platform/ui/sdl_event_inbox.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vl::ui {
namespace {

// SDL's off-screen video: windows and an event queue without a display.
class SdlEventInboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no off-screen video: " << SDL_GetError();
    for (SDL_Window*& window : windows_) {
      window = SDL_CreateWindow("", 0, 0, 10, 10, SDL_WINDOW_HIDDEN);
      ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    first_.reset();
    second_.reset();
    for (SDL_Window* window : windows_) {
      if (window) SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }
  uint32_t Id(int index) const { return SDL_GetWindowID(windows_[index]); }
  // The inboxes of two backends, each owning one of the windows; a third wake-up type is nobody's.
  void MakeInboxes() {
    wakeTypes_ = SDL_RegisterEvents(3);
    first_.emplace(wakeTypes_);
    second_.emplace(wakeTypes_ + 1);
    first_->Own(Id(0));
    second_->Own(Id(1));
  }

  static void PushWindowEvent(uint32_t window, uint8_t what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window;
    event.window.event = what;
    SDL_PushEvent(&event);
  }
  static void PushMotion(uint32_t window, int x, uint32_t buttons) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window;
    event.motion.x = x;
    event.motion.state = buttons;
    SDL_PushEvent(&event);
  }
  static void PushKey(uint32_t window) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = window;
    SDL_PushEvent(&event);
  }
  static void PushOfType(uint32_t type) {
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);
  }
  // What the inbox holds, one word per event, oldest first.
  static std::vector<std::string> Drain(SdlEventInbox& inbox) {
    std::vector<std::string> held;
    SDL_Event event;
    while (inbox.Take(event)) {
      switch (event.type) {
        case SDL_WINDOWEVENT:
          held.push_back(event.window.event == SDL_WINDOWEVENT_EXPOSED ? "exposed" : "close");
          break;
        case SDL_MOUSEMOTION: held.push_back("motion " + std::to_string(event.motion.x)); break;
        case SDL_KEYDOWN: held.push_back("key"); break;
        case SDL_QUIT: held.push_back("quit"); break;
        default: held.push_back("wake"); break;
      }
    }
    return held;
  }

  SDL_Window* windows_[2] = {nullptr, nullptr};
  uint32_t wakeTypes_ = 0;
  std::optional<SdlEventInbox> first_;
  std::optional<SdlEventInbox> second_;
};

// Two backends of one process (a host and a module it loaded): whichever pumps, each finds the events of its own
// windows, its own wake-up and the quit, when its loop runs next.
TEST_F(SdlEventInboxTest, EachBackendKeepsItsOwnEventsWhoeverPumps) {
  MakeInboxes();
  SdlEventInbox& first = *first_;
  SdlEventInbox& second = *second_;
  PushWindowEvent(Id(1), SDL_WINDOWEVENT_EXPOSED);
  PushKey(Id(0));
  PushMotion(Id(1), 1, 0);
  PushWindowEvent(Id(1), SDL_WINDOWEVENT_EXPOSED);
  PushOfType(wakeTypes_ + 1);
  PushOfType(wakeTypes_ + 2);  // a third backend's wake-up
  PushOfType(SDL_QUIT);
  PushWindowEvent(Id(1) + 1000, SDL_WINDOWEVENT_CLOSE);  // nobody's window

  // The first backend's loop runs and empties SDL's queue.
  EXPECT_TRUE(second.HasEvents());
  first.Pump();
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0);
  EXPECT_EQ(Drain(first), (std::vector<std::string>{"key", "quit"}));
  // The window uncovered twice is repainted once.
  EXPECT_EQ(Drain(second), (std::vector<std::string>{"exposed", "motion 1", "wake", "quit"}));
  EXPECT_FALSE(second.HasEvents());

  // A window given up is nobody's.
  second.Disown(Id(1));
  PushWindowEvent(Id(1), SDL_WINDOWEVENT_CLOSE);
  second.Pump();
  EXPECT_FALSE(second.HasEvents());
  EXPECT_FALSE(first.HasEvents());
}

// Input into a window of one backend that another backend's pump brought (the user clicked the console while the
// filter's window held the loop) is not acted on later; what the window itself went through is.
TEST_F(SdlEventInboxTest, InputThatCameWhileAnotherBackendPumpedIsDropped) {
  MakeInboxes();
  SdlEventInbox& first = *first_;
  SdlEventInbox& second = *second_;
  const auto mark = [&](int32_t code) {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    event.user.code = code;
    event.user.data1 = &first;
    SDL_PushEvent(&event);
  };
  mark(SdlEventInbox::kPumpBegins);
  PushKey(Id(1));
  PushMotion(Id(1), 5, SDL_BUTTON_LMASK);
  PushWindowEvent(Id(1), SDL_WINDOWEVENT_EXPOSED);
  PushKey(Id(0));  // the pumping backend's own
  mark(SdlEventInbox::kPumpEnds);
  PushMotion(Id(1), 6, 0);  // after that pump
  first.Pump();
  EXPECT_EQ(Drain(first), (std::vector<std::string>{"key"}));
  EXPECT_EQ(Drain(second), (std::vector<std::string>{"exposed", "motion 6"}));
}

}  // namespace
}  // namespace vl::ui
