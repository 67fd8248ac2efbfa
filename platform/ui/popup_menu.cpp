// Pop-up menus: the menu records, their layout and painting, and the nested loop that tracks a shown menu.
#include "platform/ui/popup_menu.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/gfx/device_context.h"
#include "platform/gfx/display.h"
#include "platform/gfx/font.h"
#include "platform/ui/cursor.h"
#include "platform/ui/interface_font.h"
#include "platform/ui/loop/message_queue.h"
#include "platform/ui/monitor.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_paint.h"

namespace vl::ui {
namespace {

// The flags decide which fields count: a popup item uses submenu, a separator has neither id nor
// text, and any other item uses id. The text holds the label, then optionally a tab and the
// accelerator's text.
struct MenuItem {
  uint32_t flags = 0;
  uint32_t id = 0;
  MenuHandle submenu = MenuHandle::None;
  std::u16string text;
};

struct MenuRecord {
  std::vector<MenuItem> items;
};

// Menus live on the user-interface thread; the lock only keeps the map itself sound.
std::mutex menusMutex;
// Menus keyed by their handle's value; the records stay put in the map, so pointers to them stay
// valid until their menu is erased.
std::map<uintptr_t, MenuRecord> menus;
// Handles only count up from here, so a destroyed menu's handle is not handed out again.
uintptr_t nextMenu = 0x10000;

// The lock covers only the lookup; the returned record is then used on the user-interface thread.
MenuRecord* FindMenu(MenuHandle menu) {
  std::lock_guard lock(menusMutex);
  const auto found = menus.find(static_cast<uintptr_t>(menu));
  return found == menus.end() ? nullptr : &found->second;
}

// The item addressed by command (searched depth first through sub-menus) or by position.
MenuItem* FindItem(MenuHandle menu, uint32_t item, uint32_t flags, int depth = 0) {
  MenuRecord* record = FindMenu(menu);
  // A depth above 16 gives nullptr, which bounds the recursion however deeply menus are nested.
  if (!record || depth > 16) return nullptr;
  if (flags & MF_BYPOSITION) {
    // By position only the menu itself is looked at; sub-menus are not entered.
    return item < record->items.size() ? &record->items[item] : nullptr;
  }
  for (MenuItem& entry : record->items) {
    // Popup items are never matched by command; only the commands in their sub-menus are.
    if (entry.flags & MF_POPUP) {
      if (MenuItem* inner = FindItem(entry.submenu, item, flags, depth + 1)) return inner;
    } else if (!(entry.flags & MF_SEPARATOR) && entry.id == item) {
      return &entry;
    }
  }
  return nullptr;
}

MenuLook& Look() {
  // Holds the default MenuLook until SetMenuLook replaces it.
  static MenuLook look;
  return look;
}

// The look's own font when one is set, else the interface's typeface.
const vl::gfx::Font& MenuFont() { return Look().font ? *Look().font : InterfaceFont(); }

// Layout in logical units (96-DPI pixels); the window is that times the DPI factor.
constexpr int kBorder = 2;
constexpr int kItemHeight = 22;
constexpr int kSeparatorHeight = 7;
// The check column holds the tick mark, the arrow column a sub-menu's arrow; both stay reserved on
// every menu.
constexpr int kCheckColumn = 24;
constexpr int kAcceleratorGap = 28;
constexpr int kArrowColumn = 22;

// The device pixels per logical unit: 144 DPI gives 1.5.
float MenuScale() { return static_cast<float>(vl::gfx::LogicalDpi()) / 96.0f; }
// Rounds half up: 22 at 1.5 gives 33, and 7 at 1.25 gives 8.75, which rounds to 9.
int ToDevice(int logical, float scale) { return static_cast<int>(std::floor(logical * scale + 0.5f)); }

struct ItemPlace {
  // Logical units from the window's top, border included; bottom is exclusive.
  int top = 0;
  int bottom = 0;
};

struct MenuLayout {
  std::vector<ItemPlace> places;
  // The widest label and the widest accelerator over all items, so that both line up in columns.
  int labelWidth = 0;
  int acceleratorWidth = 0;
  int width = 0;
  int height = 0;
};

// Measures single-line text in the menu font on a 1 x 1 scratch surface, unscaled, so the width is
// in logical units.
int TextWidth(std::u16string_view text) {
  if (text.empty()) return 0;
  vl::gfx::Surface scratch(1, 1);
  vl::gfx::DeviceContext context(&scratch);
  context.SelectFont(&MenuFont());
  vl::gfx::Rect measured{0, 0, 0, 0};
  context.DrawText(text, measured, vl::gfx::kTextCalcRect | vl::gfx::kTextSingleLine);
  return measured.Width();
}

std::u16string_view LabelOf(const MenuItem& item) {
  // With no tab, substr(0, npos) keeps the whole text as the label.
  const size_t tab = item.text.find(u'\t');
  return std::u16string_view(item.text).substr(0, tab);
}

// A label as shown: "&" marks the next character as the item's mnemonic and "&&" stands for one "&".
struct ShownLabel {
  std::u16string text;
  size_t mnemonic = std::u16string::npos;  // index into text
};

// "Save &As" shows as "Save As" with the mnemonic at index 5; "A&&B" shows as "A&B" with none.
// Only the first mnemonic counts, and a trailing "&" is shown as it stands.
ShownLabel ShowLabel(std::u16string_view label) {
  ShownLabel shown;
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] == u'&' && i + 1 < label.size()) {
      ++i;
      if (label[i] != u'&' && shown.mnemonic == std::u16string::npos) shown.mnemonic = shown.text.size();
    }
    shown.text.push_back(label[i]);
  }
  return shown;
}

// Folds only ASCII lower-case letters, to match the key codes OnMnemonic compares against.
char16_t FoldCase(char16_t unit) { return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 32) : unit; }

// The key (upper case) that picks the item, 0 for none.
char16_t MnemonicOf(const MenuItem& item) {
  if (item.flags & MF_SEPARATOR) return 0;
  const ShownLabel shown = ShowLabel(LabelOf(item));
  return shown.mnemonic == std::u16string::npos ? 0 : FoldCase(shown.text[shown.mnemonic]);
}

std::u16string_view AcceleratorOf(const MenuItem& item) {
  // With no tab there is no accelerator, and an empty view is returned.
  const size_t tab = item.text.find(u'\t');
  return tab == std::u16string::npos ? std::u16string_view() : std::u16string_view(item.text).substr(tab + 1);
}

// Items stack down from the top border: an item, a separator and an item sit at 2..24, 24..31 and
// 31..53, giving a height of 55; an empty menu gets the minimum of 8. A label 60 wide with no
// accelerator gives 2 + 24 + 60 + 22 + 2 = 110 wide, and no menu is narrower than 80.
MenuLayout LayOut(const MenuRecord& record) {
  MenuLayout layout;
  int y = kBorder;
  for (const MenuItem& item : record.items) {
    const int height = (item.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    layout.places.push_back(ItemPlace{y, y + height});
    y += height;
    if (item.flags & MF_SEPARATOR) continue;
    layout.labelWidth = std::max(layout.labelWidth, TextWidth(ShowLabel(LabelOf(item)).text));
    layout.acceleratorWidth = std::max(layout.acceleratorWidth, TextWidth(AcceleratorOf(item)));
  }
  layout.height = std::max(y + kBorder, 2 * kBorder + 4);
  layout.width = kBorder + kCheckColumn + layout.labelWidth +
                 (layout.acceleratorWidth > 0 ? kAcceleratorGap + layout.acceleratorWidth : 0) + kArrowColumn +
                 kBorder;
  layout.width = std::max(layout.width, 80);
  return layout;
}

// Only enabled plain commands can be chosen and end the tracking.
bool Selectable(const MenuItem& item) {
  return !(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_POPUP));
}

// Greyed items and sub-menu items can still be highlighted; only separators are skipped.
bool Highlightable(const MenuItem& item) { return !(item.flags & MF_SEPARATOR); }

// --- Tracking.

struct Level {
  MenuHandle menu = MenuHandle::None;
  WindowHandle window = WindowHandle::None;
  MenuLayout layout;
  // Index of the highlighted item, -1 for none.
  int hot = -1;
  // Fixed when the level opens; layout, painting and hit tests all use this factor.
  float scale = 1.0f;
};

struct Tracker {
  std::vector<Level> levels;
  bool done = false;
  // The chosen command; 0 when the menu closed without a choice.
  uint32_t chosen = 0;
  // The pointer rests on an item: after the show delay its sub-menu opens (or an open one of a sibling closes).
  uintptr_t hoverTimer = 0;
  size_t hoverLevel = 0;
  int hoverItem = -1;
};

// The window procedure and the hover timer reach the tracker through this; it is set only while
// TrackPopupMenuEx runs.
thread_local Tracker* activeTracker = nullptr;

Level* LevelOfWindow(WindowHandle window) {
  if (!activeTracker) return nullptr;
  for (Level& level : activeTracker->levels) {
    if (level.window == window) return &level;
  }
  return nullptr;
}

// BeginPaint and EndPaint stay paired even when the window has no level or record left. Drawing is
// in logical units, and the world scale turns them into device pixels.
void PaintMenu(WindowHandle window) {
  PaintStruct paint;
  PaintTarget* target = BeginPaint(window, paint);
  const Level* level = LevelOfWindow(window);
  const MenuRecord* record = level ? FindMenu(level->menu) : nullptr;
  if (target && target->surface && record) {
    const MenuLook& look = Look();
    vl::gfx::DeviceContext context(target->surface, target->origin, target->clip);
    context.SetWorldScale(level->scale, level->scale);
    const MenuLayout& layout = level->layout;
    const vl::gfx::Rect client{0, 0, layout.width, layout.height};
    context.FillRect(client, look.background);
    context.FrameRect(client, look.frame);
    context.SelectFont(&MenuFont());
    const int labelLeft = kBorder + kCheckColumn;
    const int acceleratorLeft = labelLeft + layout.labelWidth + kAcceleratorGap;
    for (size_t i = 0; i < record->items.size(); ++i) {
      const MenuItem& item = record->items[i];
      const ItemPlace& place = layout.places[i];
      if (item.flags & MF_SEPARATOR) {
        const int y = (place.top + place.bottom) / 2;
        context.FillRect(vl::gfx::Rect{kBorder + 4, y, layout.width - kBorder - 4, y + 1}, look.frame);
        continue;
      }
      const bool hot = level->hot == static_cast<int>(i);
      const bool grey = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
      if (hot) {
        context.FillRect(vl::gfx::Rect{kBorder, place.top, layout.width - kBorder, place.bottom}, look.highlight);
      }
      const vl::gfx::Color color = grey ? look.greyText : (hot ? look.highlightText : look.text);
      const vl::gfx::Pen pen{vl::gfx::PenStyle::kSolid, color};
      const int middle = (place.top + place.bottom) / 2;
      if (item.flags & MF_CHECKED) {
        // Two polylines one pixel apart give a tick two pixels thick.
        const vl::gfx::Point tick[] = {{kBorder + 7, middle}, {kBorder + 10, middle + 3}, {kBorder + 16, middle - 4}};
        context.Polyline(tick, pen);
        const vl::gfx::Point thick[] = {
            {kBorder + 7, middle + 1}, {kBorder + 10, middle + 4}, {kBorder + 16, middle - 3}};
        context.Polyline(thick, pen);
      }
      context.SetTextColor(color);
      // One pixel wider than the widest label, so the widest one is not clipped.
      vl::gfx::Rect labelRect{labelLeft, place.top, labelLeft + layout.labelWidth + 1, place.bottom};
      const ShownLabel label = ShowLabel(LabelOf(item));
      context.DrawText(label.text, labelRect, vl::gfx::kTextSingleLine | vl::gfx::kTextVCenter);
      if (label.mnemonic != std::u16string::npos) {
        const std::u16string_view text(label.text);
        // The underline starts where the text before the mnemonic ends and is as wide as that one
        // character (at least 1).
        const int x = labelLeft + TextWidth(text.substr(0, label.mnemonic));
        const int width = std::max(1, TextWidth(text.substr(label.mnemonic, 1)));
        // Half a line height below the item's middle, which puts it under the centred text.
        const int y = middle + MenuFont().LineHeight() / 2;
        context.FillRect(vl::gfx::Rect{x, y, x + width, y + 1}, color);
      }
      const std::u16string_view accelerator = AcceleratorOf(item);
      if (!accelerator.empty()) {
        vl::gfx::Rect acceleratorRect{acceleratorLeft, place.top, acceleratorLeft + layout.acceleratorWidth + 1,
                                      place.bottom};
        context.DrawText(accelerator, acceleratorRect, vl::gfx::kTextSingleLine | vl::gfx::kTextVCenter);
      }
      if (item.flags & MF_POPUP) {
        // The sub-menu arrow is a small triangle 12 units in from the right border.
        const int x = layout.width - kBorder - 12;
        const vl::gfx::Point arrow[] = {{x, middle - 4}, {x + 4, middle}, {x, middle + 4}};
        context.Polygon(arrow, &pen, &color);
      }
    }
  }
  EndPaint(window, paint);
}

intptr_t MenuWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_PAINT:
      PaintMenu(window);
      return 0;
    case WM_ERASEBKGND:
      // PaintMenu fills the whole client area, so the background is not erased first.
      return 1;
    case WM_SETCURSOR:
      SetCursor(LoadSystemCursor(SystemCursor::kArrow));
      return 1;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

void EnsureMenuClass() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterWindowClass(WindowClass{kMenuClassName, &MenuWindowProc, 0}); });
}

// Places a menu of a device size with its top-left corner at `corner`, flipped to the left of `flipX` or above
// `flipY` when it would leave the monitor's work area, and kept inside it.
Rect PlaceMenu(Point corner, int width, int height, int flipX, int flipY) {
  Rect area{corner.x - 10000, corner.y - 10000, corner.x + 10000, corner.y + 10000};
  MonitorInfo monitor;
  if (GetMonitorInfo(MonitorFromPoint(corner), monitor)) area = monitor.workArea;
  int x = corner.x;
  int y = corner.y;
  if (x + width > area.right) x = flipX - width;
  if (y + height > area.bottom) y = flipY - height;
  x = std::max(area.left, std::min(x, area.right - width));
  y = std::max(area.top, std::min(y, area.bottom - height));
  return Rect{x, y, x + width, y + height};
}

bool OpenLevel(Tracker& tracker, MenuHandle menu, Point corner, int flipX, int flipY, WindowHandle owner) {
  const MenuRecord* record = FindMenu(menu);
  if (!record) return false;
  Level level;
  level.menu = menu;
  level.scale = MenuScale();
  level.layout = LayOut(*record);
  const Rect place = PlaceMenu(corner, ToDevice(level.layout.width, level.scale),
                               ToDevice(level.layout.height, level.scale), flipX, flipY);
  // A topmost tool window that takes no activation, so the owner keeps the focus while the menu
  // shows.
  level.window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kMenuClassName, u"", WS_POPUP,
                                place.left, place.top, place.Width(), place.Height(), owner, 0, nullptr);
  if (IsNone(level.window)) return false;
  // Recorded before the window is shown, so LevelOfWindow finds it for the paints that follow.
  tracker.levels.push_back(level);
  ShowWindow(level.window, SW_SHOWNOACTIVATE);
  return true;
}

void CloseLevelsAbove(Tracker& tracker, size_t keep) {
  while (tracker.levels.size() > keep) {
    const WindowHandle window = tracker.levels.back().window;
    // Popped before its window is destroyed, so the window is no longer found as a level
    // meanwhile.
    tracker.levels.pop_back();
    DestroyWindow(window);
  }
}

void SetHot(Level& level, int hot) {
  if (level.hot == hot) return;
  level.hot = hot;
  // Repaints only when the highlight actually changed.
  InvalidateRect(level.window, nullptr, false);
}

// Opens the sub-menu of the hot item of the level at `index` (closing deeper levels first).
void OpenSubmenuOf(Tracker& tracker, size_t index, bool selectFirst) {
  Level& level = tracker.levels[index];
  const MenuRecord* record = FindMenu(level.menu);
  if (!record || level.hot < 0) return;
  const MenuItem& item = record->items[static_cast<size_t>(level.hot)];
  if (!(item.flags & MF_POPUP) || (item.flags & (MF_GRAYED | MF_DISABLED))) return;
  // The wanted sub-menu is open already, so it stays as it is.
  if (tracker.levels.size() > index + 1 && tracker.levels[index + 1].menu == item.submenu) return;
  CloseLevelsAbove(tracker, index + 1);
  Rect window;
  GetWindowRect(tracker.levels[index].window, window);
  const float scale = tracker.levels[index].scale;
  const ItemPlace& place = tracker.levels[index].layout.places[static_cast<size_t>(tracker.levels[index].hot)];
  // The sub-menu overlaps the parent's right border and its first item lines up with the hot item.
  // At scale 1, a parent at left 100, right 210, top 50 with the hot item at 24..46 gives a corner
  // of (208, 72), flipX 102 and flipY 98.
  const Point corner{window.right - ToDevice(kBorder, scale), window.top + ToDevice(place.top - kBorder, scale)};
  // Every level has the owner the first level was made with.
  const WindowHandle owner = GetParent(tracker.levels[0].window);
  if (!OpenLevel(tracker, item.submenu, corner, window.left + ToDevice(kBorder, scale),
                 window.top + ToDevice(place.bottom + kBorder, scale), owner)) {
    return;
  }
  // Keyboard openings highlight the first item that is not a separator; pointer openings leave
  // none highlighted.
  if (selectFirst) {
    Level& opened = tracker.levels.back();
    const MenuRecord* inner = FindMenu(opened.menu);
    for (size_t i = 0; inner && i < inner->items.size(); ++i) {
      if (Highlightable(inner->items[i])) {
        SetHot(opened, static_cast<int>(i));
        break;
      }
    }
  }
}

// The deepest level whose window holds the screen point, and the item under it there (-1: none).
int LevelAt(Tracker& tracker, Point screen, int& item) {
  item = -1;
  // Searched deepest first, because a sub-menu may overlap its parents.
  for (int index = static_cast<int>(tracker.levels.size()) - 1; index >= 0; --index) {
    Level& level = tracker.levels[static_cast<size_t>(index)];
    Rect window;
    if (!GetWindowRect(level.window, window) || !window.Contains(screen)) continue;
    // At scale 1.5 a point 45 pixels below the window top is logical y 30, the item whose place
    // spans 24..46.
    const int y = static_cast<int>(std::floor((screen.y - window.top) / level.scale));
    const int x = static_cast<int>(std::floor((screen.x - window.left) / level.scale));
    // On the left or right border the level is still found, but no item is.
    if (x >= kBorder && x < level.layout.width - kBorder) {
      for (size_t i = 0; i < level.layout.places.size(); ++i) {
        if (y >= level.layout.places[i].top && y < level.layout.places[i].bottom) item = static_cast<int>(i);
      }
    }
    return index;
  }
  return -1;
}

const MenuItem* ItemOf(const Level& level, int index) {
  const MenuRecord* record = FindMenu(level.menu);
  if (!record || index < 0 || static_cast<size_t>(index) >= record->items.size()) return nullptr;
  return &record->items[static_cast<size_t>(index)];
}

void Choose(Tracker& tracker, const MenuItem& item) {
  tracker.chosen = item.id;
  tracker.done = true;
}

void StopHoverTimer(Tracker& tracker) {
  if (tracker.hoverTimer) KillTimer(tracker.hoverTimer);
  tracker.hoverTimer = 0;
}

void OnHoverDelay(WindowHandle, uint32_t, uintptr_t timerId, uint32_t) {
  Tracker* tracker = activeTracker;
  // A timer that is no longer the pending one is ignored.
  if (!tracker || tracker->hoverTimer != timerId) return;
  StopHoverTimer(*tracker);
  const size_t index = tracker->hoverLevel;
  // The sub-menu opens only if the pointer's item is still the hot one at that level; otherwise
  // nothing changes.
  if (index >= tracker->levels.size() || tracker->levels[index].hot != tracker->hoverItem) return;
  // Closes whatever is open below this level; for an item without a sub-menu, OpenSubmenuOf then
  // opens nothing.
  CloseLevelsAbove(*tracker, index + 1);
  OpenSubmenuOf(*tracker, index, false);
}

// The pointer came onto an item: its sub-menu, or the closing of a sibling's, waits for the show delay.
void Hover(Tracker& tracker, size_t index, int item) {
  const MenuItem* entry = ItemOf(tracker.levels[index], item);
  const bool openAlready = entry && (entry->flags & MF_POPUP) && tracker.levels.size() > index + 1 &&
                           tracker.levels[index + 1].menu == entry->submenu;
  // Returning to the item whose sub-menu is open keeps that sub-menu open, closes the levels below
  // it and drops any pending change.
  if (openAlready) {
    CloseLevelsAbove(tracker, index + 2);
    StopHoverTimer(tracker);
    return;
  }
  // The same item is already waiting for its delay, so the timer is not restarted.
  if (tracker.hoverTimer && tracker.hoverLevel == index && tracker.hoverItem == item) return;
  // At the deepest level an item without a sub-menu has nothing to open or close.
  if (tracker.levels.size() == index + 1 && !(entry && (entry->flags & MF_POPUP))) {
    StopHoverTimer(tracker);
    return;
  }
  StopHoverTimer(tracker);
  tracker.hoverLevel = index;
  tracker.hoverItem = item;
  tracker.hoverTimer = SetTimer(kMenuShowDelayMilliseconds, &OnHoverDelay);
}

void OnPointer(Tracker& tracker, const Message& message) {
  const Point screen{message.cursorX, message.cursorY};
  int item = -1;
  const int index = LevelAt(tracker, screen, item);
  switch (message.message) {
    case WM_MOUSEMOVE:
      if (index < 0) return;
      // A separator under the pointer counts as no item.
      if (item >= 0 && !Highlightable(*ItemOf(tracker.levels[static_cast<size_t>(index)], item))) item = -1;
      // Leaving the items clears the highlight only in the deepest level, so the parents keep
      // marking the path to the open sub-menu.
      if (item >= 0 || static_cast<size_t>(index) + 1 == tracker.levels.size()) {
        SetHot(tracker.levels[static_cast<size_t>(index)], item);
      }
      if (item >= 0) Hover(tracker, static_cast<size_t>(index), item);
      return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      // A press outside every menu window ends the tracking with no choice.
      if (index < 0) {
        tracker.chosen = 0;
        tracker.done = true;
      } else if (item >= 0) {
        StopHoverTimer(tracker);
        SetHot(tracker.levels[static_cast<size_t>(index)], item);
        // A press on an item opens its sub-menu at once instead of after the delay.
        CloseLevelsAbove(tracker, static_cast<size_t>(index) + 1);
        OpenSubmenuOf(tracker, static_cast<size_t>(index), false);
      }
      return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (index >= 0 && item >= 0) {
        const MenuItem* chosen = ItemOf(tracker.levels[static_cast<size_t>(index)], item);
        // The choice happens on release, and only for a selectable item, so pressing on the menu,
        // dragging and releasing on an item chooses it.
        if (chosen && Selectable(*chosen)) Choose(tracker, *chosen);
      }
      return;
    default:
      return;
  }
}

void MoveHot(Level& level, int step) {
  const MenuRecord* record = FindMenu(level.menu);
  if (!record || record->items.empty()) return;
  const int count = static_cast<int>(record->items.size());
  int index = level.hot;
  // At most one full round, so a menu of separators only leaves the highlight as it is.
  for (int tried = 0; tried < count; ++tried) {
    // Wraps around: with 5 items, hot 0 and step -1 give ((0 - 1) % 5 + 5) % 5 = 4. With none hot
    // the first or last item is taken.
    index = index < 0 ? (step > 0 ? 0 : count - 1) : ((index + step) % count + count) % count;
    if (Highlightable(record->items[static_cast<size_t>(index)])) {
      SetHot(level, index);
      return;
    }
  }
}

// A letter or digit key picks the item of the innermost menu with that mnemonic: the only one is chosen (a
// sub-menu opens), several are highlighted in turn.
bool OnMnemonic(Tracker& tracker, uint32_t key) {
  // Key codes for letters and digits equal their upper-case characters, which is what MnemonicOf
  // gives.
  if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) return false;
  const size_t index = tracker.levels.size() - 1;
  Level& level = tracker.levels[index];
  const MenuRecord* record = FindMenu(level.menu);
  if (!record) return false;
  std::vector<int> matches;
  for (size_t i = 0; i < record->items.size(); ++i) {
    if (MnemonicOf(record->items[i]) == static_cast<char16_t>(key)) matches.push_back(static_cast<int>(i));
  }
  if (matches.empty()) return false;
  if (matches.size() > 1) {
    // With matches {1, 4}, hot 1 moves to 4 and hot 4 wraps round to 1.
    const auto next = std::upper_bound(matches.begin(), matches.end(), level.hot);
    SetHot(level, next == matches.end() ? matches.front() : *next);
    return true;
  }
  SetHot(level, matches.front());
  const MenuItem& item = record->items[static_cast<size_t>(matches.front())];
  if (item.flags & MF_POPUP) {
    OpenSubmenuOf(tracker, index, true);
  } else if (Selectable(item)) {
    Choose(tracker, item);
  }
  return true;
}

void OnKey(Tracker& tracker, uint32_t key) {
  // A pending hover change is dropped so it cannot undo what the key does.
  StopHoverTimer(tracker);
  if (OnMnemonic(tracker, key)) return;
  Level& level = tracker.levels.back();
  const MenuItem* hot = ItemOf(level, level.hot);
  switch (key) {
    case VK_UP: MoveHot(level, -1); break;
    case VK_DOWN: MoveHot(level, 1); break;
    case VK_RIGHT:
      if (hot && (hot->flags & MF_POPUP)) OpenSubmenuOf(tracker, tracker.levels.size() - 1, true);
      break;
    case VK_LEFT:
      // Left closes the innermost sub-menu but never the first level.
      if (tracker.levels.size() > 1) CloseLevelsAbove(tracker, tracker.levels.size() - 1);
      break;
    case VK_RETURN:
    case VK_SPACE:
      if (!hot) break;
      if (hot->flags & MF_POPUP) {
        OpenSubmenuOf(tracker, tracker.levels.size() - 1, true);
      } else if (Selectable(*hot)) {
        Choose(tracker, *hot);
      }
      break;
    case VK_ESCAPE:
      // Escape closes one sub-menu, or ends the tracking with no choice once only the first level
      // is left.
      if (tracker.levels.size() > 1) {
        CloseLevelsAbove(tracker, tracker.levels.size() - 1);
      } else {
        tracker.done = true;
      }
      break;
    case VK_MENU:
      // Alt ends the whole menu at once, with no choice.
      tracker.done = true;
      break;
    default:
      break;
  }
}

bool IsPointerMessage(uint32_t message) {
  // Relies on the pointer messages being numbered in one block from WM_MOUSEMOVE to
  // WM_MBUTTONDBLCLK; the wheel is outside that block and is swallowed separately in the loop.
  return message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK;
}

}  // namespace

MenuHandle CreatePopupMenu() {
  std::lock_guard lock(menusMutex);
  const uintptr_t handle = nextMenu++;
  menus.emplace(handle, MenuRecord{});
  return MenuHandle{handle};
}

bool DestroyMenu(MenuHandle menu) {
  // The sub-menus are gathered under the lock and destroyed after it is released, because each
  // recursive call takes the same lock again; sub-menus go with their parent.
  std::vector<MenuHandle> submenus;
  {
    std::lock_guard lock(menusMutex);
    const auto found = menus.find(static_cast<uintptr_t>(menu));
    if (found == menus.end()) return false;
    for (const MenuItem& item : found->second.items) {
      if (item.flags & MF_POPUP) submenus.push_back(item.submenu);
    }
    menus.erase(found);
  }
  for (MenuHandle submenu : submenus) DestroyMenu(submenu);
  return true;
}

bool IsMenu(MenuHandle menu) { return FindMenu(menu) != nullptr; }

bool AppendMenu(MenuHandle menu, uint32_t flags, uintptr_t idOrSubmenu, std::u16string_view text) {
  MenuRecord* record = FindMenu(menu);
  if (!record) return false;
  MenuItem item;
  item.flags = flags;
  if (flags & MF_POPUP) {
    item.submenu = static_cast<MenuHandle>(idOrSubmenu);
    // A sub-menu must be an existing menu other than this one.
    if (!IsMenu(item.submenu) || item.submenu == menu) return false;
  } else if (!(flags & MF_SEPARATOR)) {
    item.id = static_cast<uint32_t>(idOrSubmenu);
  }
  // Separators keep neither id nor text.
  if (!(flags & MF_SEPARATOR)) item.text = std::u16string(text);
  record->items.push_back(std::move(item));
  return true;
}

int GetMenuItemCount(MenuHandle menu) {
  const MenuRecord* record = FindMenu(menu);
  return record ? static_cast<int>(record->items.size()) : -1;
}

uint32_t GetMenuItemID(MenuHandle menu, int position) {
  const MenuRecord* record = FindMenu(menu);
  if (!record || position < 0 || static_cast<size_t>(position) >= record->items.size()) return kMenuError;
  const MenuItem& item = record->items[static_cast<size_t>(position)];
  // A sub-menu item has no command id.
  return (item.flags & MF_POPUP) ? kMenuError : item.id;
}

MenuHandle GetSubMenu(MenuHandle menu, int position) {
  const MenuRecord* record = FindMenu(menu);
  if (!record || position < 0 || static_cast<size_t>(position) >= record->items.size()) return MenuHandle::None;
  const MenuItem& item = record->items[static_cast<size_t>(position)];
  return (item.flags & MF_POPUP) ? item.submenu : MenuHandle::None;
}

// The flags both address the item (MF_BYPOSITION) and carry the new check state; the previous
// MF_CHECKED bit is returned.
uint32_t CheckMenuItem(MenuHandle menu, uint32_t item, uint32_t flags) {
  MenuItem* entry = FindItem(menu, item, flags);
  if (!entry) return kMenuError;
  const uint32_t previous = entry->flags & MF_CHECKED;
  entry->flags = (entry->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

uint32_t EnableMenuItem(MenuHandle menu, uint32_t item, uint32_t flags) {
  MenuItem* entry = FindItem(menu, item, flags);
  if (!entry) return kMenuError;
  const uint32_t previous = entry->flags & (MF_GRAYED | MF_DISABLED);
  // Replaces both the greyed and the disabled bits with those in flags; the previous ones are
  // returned.
  entry->flags = (entry->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return previous;
}

uint32_t GetMenuState(MenuHandle menu, uint32_t item, uint32_t flags) {
  const MenuItem* entry = FindItem(menu, item, flags);
  return entry ? entry->flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_POPUP | MF_SEPARATOR) : kMenuError;
}

bool SetMenuItemText(MenuHandle menu, uint32_t item, uint32_t flags, std::u16string_view text) {
  MenuItem* entry = FindItem(menu, item, flags);
  if (!entry || (entry->flags & MF_SEPARATOR)) return false;
  entry->text = std::u16string(text);
  return true;
}

std::u16string GetMenuItemText(MenuHandle menu, uint32_t item, uint32_t flags) {
  const MenuItem* entry = FindItem(menu, item, flags);
  return entry ? entry->text : std::u16string();
}

int TrackPopupMenuEx(MenuHandle menu, uint32_t flags, int x, int y, WindowHandle owner) {
  // Only one menu can be tracked per thread; a second call while one is tracked gets 0.
  if (!IsMenu(menu) || activeTracker) return 0;
  EnsureMenuClass();
  Tracker tracker;
  if (!OpenLevel(tracker, menu, Point{x, y}, x, y, owner)) return 0;
  Tracker* const previous = activeTracker;
  activeTracker = &tracker;
  // The capture sends pointer messages from anywhere to the loop, which is how a press outside the
  // menus closes them.
  const WindowHandle previousCapture = SetCapture(tracker.levels[0].window);
  (void)previousCapture;
  std::optional<int> quitCode;
  while (!tracker.done) {
    Message message;
    const int got = GetMessage(message);
    // On a quit message its code is kept and posted again once the menu has closed, so the loop
    // outside still ends; an error just ends the tracking.
    if (got <= 0) {
      if (got == 0) quitCode = static_cast<int>(message.wParam);
      break;
    }
    const uint32_t id = message.message;
    if (IsPointerMessage(id)) {
      OnPointer(tracker, message);
    } else if (id == WM_KEYDOWN || id == WM_SYSKEYDOWN) {
      OnKey(tracker, static_cast<uint32_t>(message.wParam));
    } else if (id == WM_KEYUP || id == WM_SYSKEYUP || id == WM_CHAR || id == WM_SYSCHAR || id == WM_MOUSEWHEEL) {
      // The menu has the keyboard and the wheel while it is tracked.
    } else {
      // Everything else, such as the menus' paints and the hover timer, is dispatched as usual.
      DispatchMessage(message);
    }
    // Another window took the capture, or the owner went away: the menu closes.
    if (GetCapture() != tracker.levels[0].window || (!IsNone(owner) && !IsWindow(owner))) tracker.done = true;
  }
  StopHoverTimer(tracker);
  // Released only if the capture is still the menu's own.
  if (GetCapture() == tracker.levels[0].window) ReleaseCapture();
  CloseLevelsAbove(tracker, 0);
  activeTracker = previous;
  if (quitCode) PostQuitMessage(*quitCode);
  const uint32_t chosen = tracker.chosen;
  // With TPM_RETURNCMD the command id (0 for none) is returned and no WM_COMMAND is sent.
  if (flags & TPM_RETURNCMD) return static_cast<int>(chosen);
  if (chosen != 0 && !(flags & TPM_NONOTIFY) && IsWindow(owner)) {
    // The owner hears the chosen command as a WM_COMMAND, after every menu window is gone.
    SendMessage(owner, WM_COMMAND, MakeWParam(chosen, 0), 0);
  }
  return chosen != 0 ? 1 : 0;
}

void SetMenuLook(const MenuLook& look) { Look() = look; }
MenuLook GetMenuLook() { return Look(); }

std::vector<WindowHandle> TrackedMenuWindows() {
  // The windows of the open levels, from the first level to the deepest; empty when no menu is
  // tracked.
  std::vector<WindowHandle> windows;
  if (!activeTracker) return windows;
  for (const Level& level : activeTracker->levels) windows.push_back(level.window);
  return windows;
}

// The item's rect in the menu window's client pixels, without the side borders: at scale 1.5 an
// item at 2..24 spans 3..36. An empty Rect comes back for an unknown window or position.
Rect TrackedMenuItemRect(WindowHandle menuWindow, int position) {
  const Level* level = LevelOfWindow(menuWindow);
  if (!level || position < 0 || static_cast<size_t>(position) >= level->layout.places.size()) return Rect{};
  const ItemPlace& place = level->layout.places[static_cast<size_t>(position)];
  return Rect{ToDevice(kBorder, level->scale), ToDevice(place.top, level->scale),
              ToDevice(level->layout.width - kBorder, level->scale), ToDevice(place.bottom, level->scale)};
}

}  // namespace vl::ui
