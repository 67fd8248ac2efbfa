/*
 * Tests of the paint layer on the headless backend. Windows fill what they may paint with a colour
 * kept in their user data, and the tests check the order of WM_PAINT messages, clipping to
 * parents, repainting of covered children, where paint falls among posted messages and timers,
 * erase before paint, and capture to a PNG file. PaintAll runs the message loop until the
 * backend's quit, so every pending paint is dispatched before the checks.
 */
#include "platform/ui/window_paint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/ui/headless_backend.h"
#include "platform/ui/ui_test_support.h"

namespace vl::ui {
namespace {

using testing::Log;
using testing::RunMessageLoop;

// Fills what it may paint with the colour in its user data, and records the order of paints.
std::vector<WindowHandle>& PaintOrder() {
  // Shared across tests and cleared in SetUp, because FillProc is a plain function with no place
  // for state.
  static std::vector<WindowHandle> order;
  return order;
}

intptr_t FillProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == WM_PAINT) {
    PaintOrder().push_back(window);
    PaintStruct paint;
    PaintTarget* target = BeginPaint(window, paint);
    const auto color = static_cast<uint32_t>(GetWindowUserData(window));
    // The clip is in surface pixels, so rows and columns index the top-level surface directly and
    // never leave the visible update area.
    for (int y = target->clip.top; y < target->clip.bottom; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(target->surface->Data() + static_cast<size_t>(y) * target->surface->Stride());
      for (int x = target->clip.left; x < target->clip.right; ++x) row[x] = color;
    }
    target->surface->MarkDirty();
    EndPaint(window, paint);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

class WindowPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterWindowClass(WindowClass{u"Filler", &FillProc, 0});
    PaintOrder().clear();
    // Any stall of the headless backend fails the running test.
    session_.Backend().SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
  }

  WindowHandle Make(WindowHandle parent, Rect rect, uint32_t color) {
    // A None parent gives a visible popup, any other a visible child; both carry WS_VISIBLE from
    // creation, so no ShowWindow is needed.
    const uint32_t style = IsNone(parent) ? WS_POPUP | WS_VISIBLE : WS_CHILD | WS_VISIBLE;
    const WindowHandle window = CreateWindowEx(0, u"Filler", u"", style, rect.left, rect.top, rect.Width(),
                                               rect.Height(), parent, 0, nullptr);
    SetWindowUserData(window, color);
    return window;
  }

  // Runs until everything is painted.
  void PaintAll() {
    session_.Backend().Step(0, [] { PostQuitMessage(0); });
    RunMessageLoop();
  }

  HeadlessSession session_;
};

TEST_F(WindowPaintTest, ParentsPaintBeforeChildrenAndChildrenStayOnTop) {
  const WindowHandle top = Make(WindowHandle::None, Rect{0, 0, 100, 80}, 0xFF0000FF);
  const WindowHandle group = Make(top, Rect{10, 10, 90, 70}, 0xFF00FF00);
  const WindowHandle button = Make(group, Rect{70, 10, 120, 30}, 0xFFFF0000);  // partly outside its parent
  PaintAll();
  EXPECT_EQ(PaintOrder(), (std::vector<WindowHandle>{top, group, button}));
  const vl::gfx::Surface shot = CaptureWindow(top);
  EXPECT_EQ(shot.PixelAt(5, 5), 0xFF0000FFu);
  EXPECT_EQ(shot.PixelAt(15, 15), 0xFF00FF00u);
  // The button covers surface x 80 to 90 and y 20 to 40: the group's origin (10,10) plus the
  // button's corner (70,10), cut at the group's right edge 90; x 95 lies beyond it and shows the
  // top window.
  EXPECT_EQ(shot.PixelAt(85, 25), 0xFFFF0000u);
  EXPECT_EQ(shot.PixelAt(95, 25), 0xFF0000FFu) << "a child is clipped to its parent";

  // Repainting the parent repaints what it covers of the children.
  PaintOrder().clear();
  InvalidateRect(top, nullptr, false);
  PaintAll();
  EXPECT_EQ(PaintOrder(), (std::vector<WindowHandle>{top, group, button}));
  EXPECT_EQ(CaptureWindow(top).PixelAt(85, 25), 0xFFFF0000u);

  // A child's own invalidation repaints only the child.
  PaintOrder().clear();
  InvalidateRect(button, nullptr, false);
  PaintAll();
  EXPECT_EQ(PaintOrder(), (std::vector<WindowHandle>{button}));

  // A child painted at once (UpdateWindow) while its parent still waits for its paint: the parent's later paint
  // draws over the child, so the child is painted again after it.
  PaintOrder().clear();
  SetWindowUserData(button, 0xFFFFFF00);
  InvalidateRect(group, nullptr, false);
  UpdateWindow(button);
  PaintAll();
  // The button's early paint clears the area the group's invalidation gave it; the group's
  // BeginPaint invalidates it again, so it is painted a second time, now yellow, on top.
  EXPECT_EQ(PaintOrder(), (std::vector<WindowHandle>{button, group, button}));
  EXPECT_EQ(CaptureWindow(top).PixelAt(85, 25), 0xFFFFFF00u);
}

TEST_F(WindowPaintTest, PaintWaitsForPostedMessagesAndComesBeforeTimers) {
  const WindowHandle top = Make(WindowHandle::None, Rect{0, 0, 20, 20}, 0xFF000000);
  PaintAll();
  std::vector<std::string> order;
  // The timer callback cannot capture, so it reaches the log through a static pointer.
  static std::vector<std::string>* seen = nullptr;
  seen = &order;
  SetTimer(1, [](WindowHandle, uint32_t, uintptr_t id, uint32_t) {
    seen->push_back("timer");
    KillTimer(id);
  });
  session_.Backend().Clock().Advance(5);  // the timer is due as well
  InvalidateRect(top, nullptr, false);
  PostMessage(top, WM_USER, 0, 0);
  session_.Backend().Step(10, [] { PostQuitMessage(0); });
  Message message;
  // The loop is run by hand to log each message before dispatching it.
  while (GetMessage(message) > 0) {
    if (message.message == WM_PAINT) order.push_back("paint");
    if (message.message == WM_USER) order.push_back("posted");
    DispatchMessage(message);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"posted", "paint", "timer"}));
}

TEST_F(WindowPaintTest, EraseComesFirstAndTheTargetIsClippedToTheUpdate) {
  static Rect erasedClip;
  static Rect paintedArea;
  const WindowHandle top = CreateWindowEx(0, u"Filler", u"", WS_POPUP, 50, 50, 100, 100, WindowHandle::None, 0,
                                          nullptr);
  SetWindowProc(top, [](WindowHandle w, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
    if (message == WM_ERASEBKGND) {
      erasedClip = reinterpret_cast<PaintTarget*>(wParam)->clip;
      // A nonzero answer reports the background as erased, which BeginPaint turns into paint.erase
      // being false.
      return 1;
    }
    if (message == WM_PAINT) {
      PaintStruct paint;
      BeginPaint(w, paint);
      paintedArea = paint.paint;
      EXPECT_FALSE(paint.erase);
      EndPaint(w, paint);
      return 0;
    }
    return DefWindowProc(w, message, wParam, lParam);
  });
  ShowWindow(top, SW_SHOW);
  // Paints whatever is already invalid, so the next paint covers only part.
  PaintAll();
  const Rect part{10, 20, 30, 40};
  InvalidateRect(top, &part, true);
  PaintAll();
  // The popup's client area starts at surface pixel (0,0), so the erase clip in surface
  // coordinates equals the client rectangle part.
  EXPECT_EQ(erasedClip, part);
  EXPECT_EQ(paintedArea, part);
}

TEST_F(WindowPaintTest, AWindowCanBeSavedAsPng) {
  const WindowHandle top = Make(WindowHandle::None, Rect{0, 0, 40, 30}, 0xFF336699);
  const WindowHandle child = Make(top, Rect{5, 5, 25, 15}, 0xFFFFFFFF);
  PaintAll();
  const char* output = std::getenv("VL_TEST_OUTPUT");
  // VL_TEST_OUTPUT picks where the file goes; otherwise the system temporary folder is used.
  const std::filesystem::path folder = output ? output : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "window_layer_capture.png";
  ASSERT_TRUE(SaveWindowPng(child, file.string()));
  EXPECT_GT(std::filesystem::file_size(file), 0u);
  const vl::gfx::Surface shot = CaptureWindow(child);
  // The copy has the child's size, 20 by 10, not its top-level window's.
  EXPECT_EQ(shot.Width(), 20);
  EXPECT_EQ(shot.Height(), 10);
}

}  // namespace
}  // namespace vl::ui
