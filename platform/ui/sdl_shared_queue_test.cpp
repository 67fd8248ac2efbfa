// One SDL event queue for several window layers in one process: a host and the plug-in modules it loads each carry
// their own copy of this layer, and while one module's loop runs it pumps the events of every window. A window of
// this layer that another copy's window covered is repainted once this layer's loop runs again: what the X server
// shows there is its own picture, not what the closed window left (the console after the filter's window closed).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/ui/loop/message_queue.h"
#include "platform/ui/sdl_backend.h"
#include "platform/ui/testing/pump_until.h"
#include "platform/ui/window.h"
#include "platform/ui/window_paint.h"

namespace vl::ui {
namespace {

using testing::PumpUntil;

// What the X server shows in a rectangle of the screen, 0xRRGGBB per pixel, row by row (at the end of the file:
// Xlib's macros clash with ours).
std::vector<uint32_t> ScreenPixels(int x, int y, int width, int height);

constexpr uint32_t kOwnColour = 0x00C03020;
constexpr uint32_t kOtherColour = 0x002040E0;

intptr_t SolidProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == WM_PAINT) {
    PaintStruct paint;
    PaintTarget* target = BeginPaint(window, paint);
    for (int y = target->clip.top; y < target->clip.bottom; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(target->surface->Data() +
                                              static_cast<size_t>(y) * target->surface->Stride());
      for (int x = target->clip.left; x < target->clip.right; ++x) row[x] = 0xFF000000u | kOwnColour;
    }
    target->surface->MarkDirty();
    EndPaint(window, paint);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// What another copy of the layer does with SDL while its loop runs: it takes every event out of the queue.
void PumpAsAnotherLayer(std::chrono::milliseconds duration) {
  const auto until = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < until) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

size_t CountOf(const std::vector<uint32_t>& pixels, uint32_t colour) {
  size_t count = 0;
  for (const uint32_t pixel : pixels) count += pixel == colour;
  return count;
}

TEST(SdlSharedQueueTest, AWindowUncoveredWhileAnotherLayersLoopRanIsRepaintedByItsOwn) {
  std::unique_ptr<SdlBackend> backend = SdlBackend::Create();
  ASSERT_TRUE(backend) << "no display: run under xvfb-run";
  SetBackend(backend.get());
  MessageQueue::Current().SetEventSource(backend.get());
  RegisterWindowClass(WindowClass{u"SdlSharedSolid", &SolidProc, 0});
  const WindowHandle own = CreateWindowEx(0, u"SdlSharedSolid", u"Own", WS_POPUP | WS_VISIBLE, 40, 40, 200, 150,
                                          WindowHandle::None, 0, nullptr);
  ASSERT_FALSE(IsNone(own));
  const auto shown = [] { return CountOf(ScreenPixels(40, 40, 200, 150), kOwnColour) == 200u * 150u; };
  ASSERT_TRUE(PumpUntil(shown)) << "the window never showed its picture";

  // Another layer's window over it, shown and closed while that layer's loop runs.
  SDL_Window* other = SDL_CreateWindow("Other", 80, 60, 200, 150, SDL_WINDOW_BORDERLESS);
  ASSERT_NE(other, nullptr) << SDL_GetError();
  SDL_Surface* surface = SDL_GetWindowSurface(other);
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x20, 0x40, 0xE0));
  SDL_UpdateWindowSurface(other);
  PumpAsAnotherLayer(std::chrono::milliseconds(300));
  ASSERT_GT(CountOf(ScreenPixels(40, 40, 200, 150), kOtherColour), 0u) << "the other window never covered it";
  SDL_DestroyWindow(other);
  PumpAsAnotherLayer(std::chrono::milliseconds(300));

  // This layer's loop runs again: the uncovered part shows the window's own pixels at once.
  EXPECT_TRUE(PumpUntil(shown)) << CountOf(ScreenPixels(40, 40, 200, 150), kOtherColour)
                                << " pixels still show the closed window";
  DestroyWindow(own);
  SetBackend(nullptr);
  MessageQueue::Current().SetEventSource(nullptr);
}

}  // namespace
}  // namespace vl::ui

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vl::ui {
namespace {

std::vector<uint32_t> ScreenPixels(int x, int y, int width, int height) {
  std::vector<uint32_t> pixels;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return pixels;
  if (XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), AllPlanes, ZPixmap)) {
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        pixels.push_back(static_cast<uint32_t>(XGetPixel(image, column, row)) & 0x00FFFFFFu);
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return pixels;
}

}  // namespace
}  // namespace vl::ui
