// Pop-up menus of the window layer: menus are lists of items (strings with an optional accelerator column after
// a TAB, separators, sub-menus) kept by handle, and tracking one shows it as our own top-level pop-up window and
// runs a nested message loop until an item is chosen or the menu is dismissed. Items can be checked and greyed;
// the keyboard moves through the items (Up, Down, Right into a sub-menu, Left out of it, Enter, Escape) and a
// press outside every menu window dismisses the menu. A sub-menu opens when the pointer rests on its item for the
// show delay (at once on a click or key). "&" in an item's text underlines the next character as the item's
// mnemonic ("&&" shows one "&"): its letter or digit key chooses the item or opens its sub-menu, or, when several
// items share it, highlights them in turn. The toolkit gives menus its theme through SetMenuLook.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/ui/window.h"

namespace vl::gfx {
class Font;
}

namespace vl::ui {

enum class MenuHandle : uintptr_t { None = 0 };

inline constexpr char16_t kMenuClassName[] = u"#32768";

// Item flags of AppendMenu and the state of GetMenuState.
inline constexpr uint32_t MF_STRING = 0x0000;
inline constexpr uint32_t MF_ENABLED = 0x0000;
inline constexpr uint32_t MF_UNCHECKED = 0x0000;
inline constexpr uint32_t MF_BYCOMMAND = 0x0000;
inline constexpr uint32_t MF_GRAYED = 0x0001;
inline constexpr uint32_t MF_DISABLED = 0x0002;
inline constexpr uint32_t MF_CHECKED = 0x0008;
inline constexpr uint32_t MF_POPUP = 0x0010;
inline constexpr uint32_t MF_BYPOSITION = 0x0400;
inline constexpr uint32_t MF_SEPARATOR = 0x0800;
inline constexpr uint32_t kMenuError = 0xFFFFFFFFu;

// TrackPopupMenuEx flags.
inline constexpr uint32_t TPM_NONOTIFY = 0x0080;
inline constexpr uint32_t TPM_RETURNCMD = 0x0100;

// How long the pointer rests on an item before its sub-menu opens: the system's default menu show delay.
inline constexpr uint32_t kMenuShowDelayMilliseconds = 400;

MenuHandle CreatePopupMenu();
// Destroys the menu and the sub-menus it holds.
bool DestroyMenu(MenuHandle menu);
bool IsMenu(MenuHandle menu);
// MF_POPUP: `idOrSubmenu` is a MenuHandle that the item takes over; MF_SEPARATOR ignores id and text.
bool AppendMenu(MenuHandle menu, uint32_t flags, uintptr_t idOrSubmenu, std::u16string_view text);
// -1 for no menu.
int GetMenuItemCount(MenuHandle menu);
// kMenuError for a sub-menu item, a bad position or no menu; 0 for a separator.
uint32_t GetMenuItemID(MenuHandle menu, int position);
MenuHandle GetSubMenu(MenuHandle menu, int position);
// By command (sub-menus searched too) or by position. Each returns the previous state bits of the item
// (MF_CHECKED, or MF_GRAYED | MF_DISABLED), kMenuError when there is no such item.
uint32_t CheckMenuItem(MenuHandle menu, uint32_t item, uint32_t flags);
uint32_t EnableMenuItem(MenuHandle menu, uint32_t item, uint32_t flags);
uint32_t GetMenuState(MenuHandle menu, uint32_t item, uint32_t flags);
bool SetMenuItemText(MenuHandle menu, uint32_t item, uint32_t flags, std::u16string_view text);
std::u16string GetMenuItemText(MenuHandle menu, uint32_t item, uint32_t flags);

// Shows the menu with its top-left corner at the screen point (moved to stay on the point's monitor) and tracks
// it. With TPM_RETURNCMD returns the chosen id, 0 when the menu was dismissed; otherwise sends WM_COMMAND with the
// id to the owner (unless TPM_NONOTIFY) and returns whether an item was chosen. A quit message seen during
// tracking dismisses the menu and is posted again.
int TrackPopupMenuEx(MenuHandle menu, uint32_t flags, int x, int y, WindowHandle owner);

// Colours (0x00BBGGRR) and font menus are drawn with; a null font uses the layer's own.
struct MenuLook {
  vl::gfx::Color background = 0x00F0F0F0;
  vl::gfx::Color text = 0x00000000;
  vl::gfx::Color greyText = 0x006D6D6D;
  vl::gfx::Color highlight = 0x00E8C89A;
  vl::gfx::Color highlightText = 0x00000000;
  vl::gfx::Color frame = 0x00979797;
  const vl::gfx::Font* font = nullptr;
};
void SetMenuLook(const MenuLook& look);
MenuLook GetMenuLook();

// The windows of the menus being tracked now, outermost first (for scripts and tests).
std::vector<WindowHandle> TrackedMenuWindows();
// The client rectangle of an item of a tracked menu window (device pixels); empty when there is none.
Rect TrackedMenuItemRect(WindowHandle menuWindow, int position);

}  // namespace vl::ui
