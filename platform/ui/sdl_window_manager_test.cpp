// Top-level windows under a real window manager (openbox, started by the test on the virtual X server; skipped when
// it is not installed): a window manager frames windows, places them and maximises them itself, and a window must
// still come back exactly where it was put, maximised or not.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <functional>
#include <thread>

#include "platform/gfx/display.h"
#include "platform/ui/sdl_backend.h"
#include "platform/ui/testing/pump_until.h"
#include "platform/ui/window.h"
#include "platform/ui/x11_desktop.h"

extern char** environ;

namespace vl::ui {
namespace {

// The window's _NET_WM_NAME as the window manager reads it (at the end of the file: Xlib's macros clash with ours).
std::string NetWmName(SDL_Window* window);

intptr_t FrameProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

using testing::PumpUntil;

// Lets the window manager's replies come in without waiting for a condition.
void Settle() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  PumpUntil([&] { return std::chrono::steady_clock::now() >= until; });
}

class SdlWindowManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (HasX11WindowManager()) GTEST_SKIP() << "another window manager runs on this display";
    // openbox runs its start-up command once it manages windows; before that a window mapped may never be shown.
    const std::string ready = ::testing::TempDir() + "openbox-ready-" + std::to_string(getpid());
    std::remove(ready.c_str());
    std::string startup = "touch " + ready;
    char name[] = "openbox";
    char option[] = "--startup";
    char* arguments[] = {name, option, startup.data(), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const int failed = posix_spawnp(&manager_, name, &files, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0) GTEST_SKIP() << "openbox is not installed";
    for (int i = 0; i < 1000 && access(ready.c_str(), F_OK) != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::remove(ready.c_str());
    ASSERT_TRUE(HasX11WindowManager()) << "openbox did not start";
    backend_ = SdlBackend::Create();
    ASSERT_TRUE(backend_) << "no display: run under xvfb-run";
    SetBackend(backend_.get());
    MessageQueue::Current().SetEventSource(backend_.get());
    vl::gfx::SetLogicalDpiOverride(96);
    RegisterWindowClass(WindowClass{u"SdlFramed", &FrameProc, 0});
  }
  void TearDown() override {
    if (backend_) {
      for (WindowHandle window : GetTopLevelWindows()) DestroyWindow(window);
      SetBackend(nullptr);
      MessageQueue::Current().SetEventSource(nullptr);
      vl::gfx::SetLogicalDpiOverride(0);
      backend_.reset();
    }
    if (manager_ > 0) {
      kill(manager_, SIGTERM);
      waitpid(manager_, nullptr, 0);
    }
  }

  WindowHandle NewWindow(uint32_t extraStyle) {
    return CreateWindowEx(0, u"SdlFramed", u"Framed", WS_POPUP | WS_CAPTION | WS_THICKFRAME | extraStyle, 200, 150,
                          400, 300, WindowHandle::None, 0, nullptr);
  }
  // Where the client area really is and how big, as SDL sees it.
  Rect SdlRect(WindowHandle window) {
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(backend_->SdlWindow(window), &x, &y);
    SDL_GetWindowSize(backend_->SdlWindow(window), &width, &height);
    return Rect{x, y, x + width, y + height};
  }
  static Rect LayerRect(WindowHandle window) {
    Rect rect;
    GetWindowRect(window, rect);
    return rect;
  }
  bool Framed(WindowHandle window) {
    int top = 0;
    SDL_GetWindowBordersSize(backend_->SdlWindow(window), &top, nullptr, nullptr, nullptr);
    return top > 0;
  }

  pid_t manager_ = 0;
  std::unique_ptr<SdlBackend> backend_;
};

TEST_F(SdlWindowManagerTest, AFramedWindowOpensWithItsClientAreaWhereItWasPut) {
  const Rect wanted{200, 150, 600, 450};
  const WindowHandle window = NewWindow(WS_VISIBLE);
  ASSERT_TRUE(PumpUntil([&] { return Framed(window); }));
  Settle();
  EXPECT_EQ(SdlRect(window), wanted);
  EXPECT_EQ(LayerRect(window), wanted);

  // Moved by the program once framed, it goes exactly there too.
  MoveWindow(window, 260, 180, 400, 300, true);
  Settle();
  EXPECT_EQ(SdlRect(window), (Rect{260, 180, 660, 480}));
}

TEST_F(SdlWindowManagerTest, MaximisingThroughTheWindowManagerKeepsThePlaceToRestoreTo) {
  const Rect wanted{200, 150, 600, 450};
  const WindowHandle window = NewWindow(WS_VISIBLE);
  ASSERT_TRUE(PumpUntil([&] { return Framed(window); }));
  Settle();

  // As the title bar's maximise button does it: the request goes to the window manager, not through the layer.
  SDL_MaximizeWindow(backend_->SdlWindow(window));
  ASSERT_TRUE(PumpUntil([&] { return IsZoomed(window) && LayerRect(window).Width() > 400; }));
  Rect restored;
  ASSERT_TRUE(GetRestoredWindowRect(window, restored));
  EXPECT_EQ(restored, wanted);
  SDL_RestoreWindow(backend_->SdlWindow(window));
  ASSERT_TRUE(PumpUntil([&] { return !IsZoomed(window) && LayerRect(window) == wanted; }))
      << LayerRect(window).left << "," << LayerRect(window).top;
}

TEST_F(SdlWindowManagerTest, AWindowShownMaximisedIsMaximisedByTheManagerAndRestoresToItsPlace) {
  const Rect wanted{200, 150, 600, 450};
  const WindowHandle window = NewWindow(0);
  ShowWindow(window, SW_SHOWMAXIMIZED);
  // The window manager fits the frame into the work area: the client area is smaller than the screen.
  ASSERT_TRUE(PumpUntil([&] { return Framed(window) && LayerRect(window).Width() > 400; }));
  Settle();
  EXPECT_TRUE(IsZoomed(window));
  EXPECT_TRUE(SDL_GetWindowFlags(backend_->SdlWindow(window)) & SDL_WINDOW_MAXIMIZED);
  EXPECT_EQ(LayerRect(window), SdlRect(window));

  ShowWindow(window, SW_RESTORE);
  ASSERT_TRUE(PumpUntil([&] { return SdlRect(window) == wanted; }))
      << SdlRect(window).left << "," << SdlRect(window).top << " " << SdlRect(window).Width();
  EXPECT_FALSE(IsZoomed(window));
  EXPECT_EQ(LayerRect(window), wanted);
}

TEST_F(SdlWindowManagerTest, TheTitleReachesTheWindowManagerAsUtf8WhateverTheLocale) {
  // Tests run in the C locale, where SDL leaves _NET_WM_NAME out for a title it cannot convert to it: the window
  // manager then showed the dash's UTF-8 bytes from WM_NAME as Latin-1 ("vl-host \u00e2...").
  const WindowHandle window = NewWindow(WS_VISIBLE);
  ASSERT_TRUE(PumpUntil([&] { return Framed(window); }));
  SetWindowText(window, u"vl-host \u2013 Escape cancels");
  EXPECT_EQ(NetWmName(backend_->SdlWindow(window)), "vl-host \xE2\x80\x93 Escape cancels");

  const WindowHandle named = CreateWindowEx(0, u"SdlFramed", u"Caf\u00e9", WS_POPUP | WS_CAPTION, 10, 10, 100, 80,
                                            WindowHandle::None, 0, nullptr);
  EXPECT_EQ(NetWmName(backend_->SdlWindow(named)), "Caf\xC3\xA9");
}

}  // namespace
}  // namespace vl::ui

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vl::ui {
namespace {

std::string NetWmName(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return "(not an X11 window)";
  Display* display = info.info.x11.display;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* bytes = nullptr;
  if (XGetWindowProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after,
                         &bytes) != Success || bytes == nullptr) {
    return "(none)";
  }
  std::string name(reinterpret_cast<const char*>(bytes), count);
  XFree(bytes);
  return name;
}

}  // namespace
}  // namespace vl::ui
