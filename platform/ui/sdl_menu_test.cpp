// A pop-up menu, a message box and the clipboard through the SDL backend (run under Xvfb by the test suite): the
// menu opens as a real window and an injected click on an item chooses it; the message box is the program's own
// window, drawn in the interface's typeface (SDL's X11 box drew thin text in core X fonts), and takes a click on a
// button; text put on the clipboard comes back from the desktop's clipboard.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/gfx/display.h"
#include "platform/os/child_processes.h"
#include "platform/os/thread.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/message_box.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/sdl_backend.h"
#include "platform/ui/testing/sdl_mouse.h"
#include "platform/ui/window_focus.h"

// In a sanitizer build: the X libraries that SDL loads and unloads at run time keep a few allocations that can
// no longer be traced to a module at exit. The headless tests check this code for leaks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace vl::ui {
namespace {

SdlBackend* sdl = nullptr;
bool clicked = false;

void ClickSecondItem(WindowHandle, uint32_t, uintptr_t timerId, uint32_t) {
  KillTimer(timerId);
  const std::vector<WindowHandle> menus = TrackedMenuWindows();
  if (menus.empty()) return;
  SDL_Window* window = sdl->SdlWindow(menus[0]);
  if (!window) return;
  const Rect item = TrackedMenuItemRect(menus[0], 1);
  const int x = (item.left + item.right) / 2;
  const int y = (item.top + item.bottom) / 2;
  vl::ui::testing::PushClick(window, x, y);
  clicked = true;
}

intptr_t OwnerProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

class SdlDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = SdlBackend::Create();
    ASSERT_TRUE(backend_) << "no display: run under xvfb-run";
    sdl = backend_.get();
    SetBackend(backend_.get());
    MessageQueue::Current().SetEventSource(backend_.get());
    vl::gfx::SetLogicalDpiOverride(96);
  }
  void TearDown() override {
    SetBackend(nullptr);
    MessageQueue::Current().SetEventSource(nullptr);
    vl::gfx::SetLogicalDpiOverride(0);
    sdl = nullptr;
  }

  std::unique_ptr<SdlBackend> backend_;
};

TEST_F(SdlDesktopTest, AMenuInARealWindowReturnsTheClickedItem) {
  RegisterWindowClass(WindowClass{u"SdlMenuOwner", &OwnerProc, 0});
  const WindowHandle owner =
      CreateWindowEx(0, u"SdlMenuOwner", u"Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 300, 200,
                     WindowHandle::None, 0, nullptr);
  ASSERT_TRUE(IsWindow(owner));
  const MenuHandle menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, 11, u"First");
  AppendMenu(menu, MF_STRING, 12, u"Second\tCtrl+S");
  SetTimer(500, &ClickSecondItem);
  const int chosen = TrackPopupMenuEx(menu, TPM_RETURNCMD, 150, 150, owner);
  EXPECT_TRUE(clicked);
  EXPECT_EQ(chosen, 12);
  DestroyMenu(menu);

  // The desktop's clipboard, as the edit box's copy and paste reach it.
  ASSERT_TRUE(CurrentClipboard().SetText(u"Grüße from the edit box"));
  EXPECT_EQ(CurrentClipboard().GetText().value_or(u""), u"Grüße from the edit box");

  DestroyWindow(owner);
}

std::u16string boxClass;

// Clicks the middle one of three buttons ("No"), 86 x 26 at the bottom right of the box.
void ClickNo(WindowHandle, uint32_t, uintptr_t timerId, uint32_t) {
  KillTimer(timerId);
  const WindowHandle box = GetActiveWindow();
  boxClass = GetClassName(box);
  SDL_Window* window = sdl->SdlWindow(box);
  if (!window) return;
  Rect client;
  GetClientRect(box, client);
  const int left = client.right - 18 - 3 * 86 - 2 * 8 + 86 + 8;
  vl::ui::testing::PushClick(window, left + 43, client.bottom - 25);
}

TEST_F(SdlDesktopTest, AMessageBoxIsTheProgramsOwnWindowAndTakesAClick) {
  const pid_t showing = vl::os::CurrentThreadId();
  std::atomic<bool> answered{false};
  // A box of another process cannot be clicked here: it is ended after a while, so that the test fails at once.
  std::thread rescuer([&] {
    for (int wait = 0; wait < 500 && !answered; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (answered) return;
    for (const pid_t child : vl::os::ChildrenOfThread(showing)) vl::os::KillChild(child);
  });
  SetTimer(500, &ClickNo);
  const int answer =
      MessageBox(WindowHandle::None, u"Keep the changes?", u"Velourette 3", MB_YESNOCANCEL | MB_ICONQUESTION);
  answered = true;
  rescuer.join();
  EXPECT_EQ(boxClass, u"VLMessageBox");
  EXPECT_EQ(answer, IDNO);
}

}  // namespace
}  // namespace vl::ui
