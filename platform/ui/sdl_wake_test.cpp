// Other threads wake the user-interface thread (a preview worker finished a tile, say) at any moment, also while it
// closes a window. SDL's own wake-up, an event pushed from the other thread, sends an X event to a window of the
// waiting thread; a window closed just then was gone when the X server got it, and Xlib ended the process
// ("BadWindow (X_SendEvent)", status 1) when a 24-megapixel photo's window was closed soon after it appeared. A wake
// must therefore reach the waiting loop without SDL.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ui/loop/message_queue.h"
#include "platform/ui/sdl_backend.h"
#include "platform/ui/sdl_event_wait.h"
#include "platform/ui/window.h"

namespace vl::ui {
namespace {

// Has another client change a property of the window and lets Xlib read the notice into its queue; false when the
// window is not on X11 (at the end of the file: Xlib's macros clash with ours).
bool QueueAnEventInXlib(SDL_Window* window);

intptr_t WakeTestProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

// Counts the events queued in SDL by threads other than the one that installed it.
class OtherThreadEvents {
 public:
  OtherThreadEvents() : owner_(SDL_ThreadID()) { SDL_AddEventWatch(&Count, this); }
  ~OtherThreadEvents() { SDL_DelEventWatch(&Count, this); }
  int Seen() const { return seen_; }

 private:
  static int Count(void* self, SDL_Event*) {
    auto* events = static_cast<OtherThreadEvents*>(self);
    if (SDL_ThreadID() != events->owner_) ++events->seen_;
    return 1;
  }
  const SDL_threadID owner_;
  std::atomic<int> seen_{0};
};

TEST(SdlWakeTest, AnotherThreadWakesTheWaitingLoopWithoutGoingThroughSdl) {
  std::unique_ptr<SdlBackend> backend = SdlBackend::Create();
  ASSERT_TRUE(backend) << "no display: run under xvfb-run";
  SetBackend(backend.get());
  MessageQueue::Current().SetEventSource(backend.get());
  RegisterWindowClass(WindowClass{u"SdlWakeTest", &WakeTestProc, 0});
  // A window shown: the one SDL's wake-up would have sent its event to.
  const WindowHandle window = CreateWindowEx(0, u"SdlWakeTest", u"Woken", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20,
                                             20, 200, 100, WindowHandle::None, 0, nullptr);
  ASSERT_FALSE(IsNone(window));
  OtherThreadEvents events;
  const std::shared_ptr<MessageQueue> queue = MessageQueue::CurrentShared();
  for (int round = 0; round < 20; ++round) {
    // Posted while the loop waits (or about to), as a worker does.
    std::thread worker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(round % 4));
      queue->PostCall([] { PostQuitMessage(0); });
    });
    // A generous guard, so that a wake that never comes fails the test instead of hanging it.
    const uintptr_t guard = SetTimer(60000, [](WindowHandle, uint32_t, uintptr_t, uint32_t) { PostQuitMessage(1); });
    Message message;
    while (GetMessage(message) > 0) DispatchMessage(message);
    KillTimer(guard);
    worker.join();
    EXPECT_EQ(message.wParam, 0u) << "round " << round << ": the wake never reached the loop";
  }
  EXPECT_EQ(events.Seen(), 0) << "another thread queued events in SDL";
  DestroyWindow(window);
  SetBackend(nullptr);
  MessageQueue::Current().SetEventSource(nullptr);
}

// Events that Xlib has read from the connection already (SDL reads some while it waits for a reply) make no new data
// on the connection: a wait that looked only there would sleep with them unhandled.
TEST(SdlWakeTest, AnEventXlibHoldsAlreadyEndsTheWaitAtOnce) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("Held", 0, 0, 100, 100, 0);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SdlEventWait wait(SDL_RegisterEvents(1));
  SDL_PumpEvents();
  ASSERT_TRUE(QueueAnEventInXlib(window));
  const auto start = std::chrono::steady_clock::now();
  wait.Wait(window, 20000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace vl::ui

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vl::ui {
namespace {

bool QueueAnEventInXlib(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // Another client changes a property of the window; the server tells SDL's connection.
  Display* other = XOpenDisplay(nullptr);
  if (!other) return false;
  const unsigned char value = 1;
  XChangeProperty(other, info.info.x11.window, XInternAtom(other, "VL_WAKE_TEST", False), XA_INTEGER, 8,
                  PropModeReplace, &value, 1);
  XSync(other, False);
  XCloseDisplay(other);
  // A round trip on SDL's connection reads the notice into Xlib's queue.
  XSync(info.info.x11.display, False);
  return XEventsQueued(info.info.x11.display, QueuedAlready) > 0;
}

}  // namespace
}  // namespace vl::ui
