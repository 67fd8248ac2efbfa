// A pop-up menu and the clipboard through the SDL backend (run under Xvfb by the test suite): the menu opens as
// a real window, an injected click on an item chooses it, and text put on the clipboard comes back from the
// desktop's clipboard.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/gfx/display.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/sdl_backend.h"
#include "platform/ui/testing/sdl_mouse.h"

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

TEST(SdlMenuTest, AMenuInARealWindowReturnsTheClickedItem) {
  std::unique_ptr<SdlBackend> backend = SdlBackend::Create();
  ASSERT_TRUE(backend) << "no display: run under xvfb-run";
  sdl = backend.get();
  SetBackend(backend.get());
  MessageQueue::Current().SetEventSource(backend.get());
  vl::gfx::SetLogicalDpiOverride(96);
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
  SetBackend(nullptr);
  MessageQueue::Current().SetEventSource(nullptr);
  vl::gfx::SetLogicalDpiOverride(0);
  sdl = nullptr;
}

}  // namespace
}  // namespace vl::ui
