/*
 * Tests the pop-up menu layer: first the bookkeeping of items by command and by position, then
 * tracking driven by a headless backend. Each tracking test queues a script of steps on the
 * backend before it calls TrackPopupMenuEx, and those steps run inside the nested loop that the
 * call runs. Level and ItemCentre look up the menu windows and item positions at the moment a step
 * runs. Every case builds a fresh session, a Recorder owner window and a menu, and a stall handler
 * turns a stalled script into a test failure.
 */
#include "platform/ui/popup_menu.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/headless_backend.h"
#include "platform/ui/ui_test_support.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_focus.h"

namespace vl::ui {
namespace {

// A menu of: Undo (101, "Ctrl+Z"), a separator, Greyed (102), Checked (103), a sub-menu "More" with 201 and 202.
MenuHandle BuildMenu() {
  // Positions: 0 Undo, 1 separator, 2 Greyed, 3 Checked, 4 More.
  const MenuHandle menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, 101, u"Undo\tCtrl+Z");
  AppendMenu(menu, MF_SEPARATOR, 0, u"");
  AppendMenu(menu, MF_STRING, 102, u"Greyed");
  AppendMenu(menu, MF_STRING, 103, u"Checked");
  const MenuHandle more = CreatePopupMenu();
  AppendMenu(more, MF_STRING, 201, u"First");
  AppendMenu(more, MF_STRING, 202, u"Second");
  AppendMenu(menu, MF_POPUP, static_cast<uintptr_t>(more), u"More");
  // MF_BYCOMMAND is 0, so these calls find 102 and 103 by id, not by position.
  EnableMenuItem(menu, 102, MF_GRAYED);
  CheckMenuItem(menu, 103, MF_CHECKED);
  return menu;
}

// Integer midpoint of the item's rectangle; for example, left 2 and right 101 give x 51.
Point ItemCentre(WindowHandle menuWindow, int position) {
  const Rect item = TrackedMenuItemRect(menuWindow, position);
  return Point{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
}

// Index 0 is the outermost menu and 1 its open sub-menu. A level that is not open yields None
// instead of indexing past the vector.
WindowHandle Level(size_t index) {
  const std::vector<WindowHandle> windows = TrackedMenuWindows();
  return index < windows.size() ? windows[index] : WindowHandle::None;
}

TEST(PopupMenuTest, ItemsAreKeptByCommandAndByPosition) {
  const MenuHandle menu = BuildMenu();
  // The separator and the sub-menu count as items.
  EXPECT_EQ(GetMenuItemCount(menu), 5);
  EXPECT_EQ(GetMenuItemID(menu, 0), 101u);
  EXPECT_EQ(GetMenuItemID(menu, 1), 0u);           // separator
  // Position 4 holds the sub-menu, so it has no id; position 5 is past the end.
  EXPECT_EQ(GetMenuItemID(menu, 4), kMenuError);   // sub-menu
  EXPECT_EQ(GetMenuItemID(menu, 5), kMenuError);
  // Reports exactly the bits that BuildMenu set on each item.
  EXPECT_EQ(GetMenuState(menu, 102, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(menu, 103, MF_BYCOMMAND), MF_CHECKED);
  // By command reaches into sub-menus.
  EXPECT_TRUE(SetMenuItemText(menu, 202, MF_BYCOMMAND, u"Renamed"));
  EXPECT_EQ(GetMenuItemText(GetSubMenu(menu, 4), 1, MF_BYPOSITION), u"Renamed");
  EXPECT_EQ(CheckMenuItem(menu, 999, MF_CHECKED), kMenuError);
  // Taken before the parent goes, so the sub-menu's own handle can be checked afterwards.
  const MenuHandle more = GetSubMenu(menu, 4);
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(menu));
  EXPECT_FALSE(IsMenu(more));  // destroyed with its parent
  EXPECT_EQ(GetMenuItemCount(menu), -1);
  EXPECT_FALSE(AppendMenu(menu, MF_STRING, 1, u"x"));
}

// `script` queues steps before tracking starts; `expected` is what TrackPopupMenuEx returns.
struct TrackCase {
  const char* name;
  std::function<void(HeadlessBackend&)> script;
  int expected;
};

TEST(PopupMenuTest, TrackingReturnsTheChosenIdOrZero) {
  const TrackCase cases[] = {
      {"click on the first item",
       [](HeadlessBackend& b) { b.Step(0, [] { HeadlessBackend::Click(Level(0), ItemCentre(Level(0), 0)); }); },
       101},
      {"right button released on an item",
       [](HeadlessBackend& b) {
         // Releasing the right button over an item also chooses it.
         b.Step(0, [] { HeadlessBackend::Click(Level(0), ItemCentre(Level(0), 3), MouseButton::kRight); });
       },
       103},
      {"click on a greyed item, then Escape",
       [](HeadlessBackend& b) {
         // A greyed item is not chosen and the menu stays open, so Escape is needed to end
         // tracking with 0.
         b.Step(0, [] { HeadlessBackend::Click(Level(0), ItemCentre(Level(0), 2)); });
         b.Step(10, [] { HeadlessBackend::KeyPress(VK_ESCAPE); });
       },
       0},
      {"click on the separator, then outside",
       [](HeadlessBackend& b) {
         // A click on the separator neither chooses nor closes; the later point lies outside every
         // menu window and dismisses.
         b.Step(0, [] { HeadlessBackend::Click(Level(0), ItemCentre(Level(0), 1)); });
         b.Step(10, [] { HeadlessBackend::Click(Level(0), Point{-50, -50}); });
       },
       0},
      {"Down skips the separator and lands on greyed items without choosing them",
       [](HeadlessBackend& b) {
         // Starting from no highlight, the presses land on Undo (0), then Greyed (2) past the
         // separator, then Checked (3).
         for (int i = 0; i < 3; ++i) b.Step(0, [] { HeadlessBackend::KeyPress(VK_DOWN); });
         b.Step(0, [] { HeadlessBackend::KeyPress(VK_RETURN); });  // on "Checked"
       },
       103},
      {"Up wraps to the last item; Right opens the sub-menu on its first item",
       [](HeadlessBackend& b) {
         // Up from no highlight wraps to More (4). Right opens its sub-menu on First, and Down
         // moves to Second.
         b.Step(0, [] { HeadlessBackend::KeyPress(VK_UP); });
         b.Step(0, [] { HeadlessBackend::KeyPress(VK_RIGHT); });
         b.Step(0, [] { HeadlessBackend::KeyPress(VK_DOWN); });
         b.Step(0, [] { HeadlessBackend::KeyPress(VK_RETURN); });
       },
       202},
      {"Escape in the sub-menu closes only it",
       [](HeadlessBackend& b) {
         b.Step(0, [] { HeadlessBackend::KeyPress(VK_UP); });
         b.Step(0, [] { HeadlessBackend::KeyPress(VK_RIGHT); });
         b.Step(0, [] {
           // The outer menu and its sub-menu.
           EXPECT_EQ(TrackedMenuWindows().size(), 2u);
           HeadlessBackend::KeyPress(VK_ESCAPE);
         });
         b.Step(0, [] {
           // Only the outer menu is left, with More still highlighted.
           EXPECT_EQ(TrackedMenuWindows().size(), 1u);
           HeadlessBackend::KeyPress(VK_UP);  // from "More" up to "Checked"
           HeadlessBackend::KeyPress(VK_RETURN);
         });
       },
       103},
      {"hovering the sub-menu item opens it; a click there chooses",
       [](HeadlessBackend& b) {
         b.Step(0, [] { HeadlessBackend::MoveTo(Level(0), ItemCentre(Level(0), 4)); });
         // Waiting one millisecond past the show delay lets the sub-menu open before Level(1) is
         // looked up.
         b.Step(kMenuShowDelayMilliseconds + 1, [] { HeadlessBackend::Click(Level(1), ItemCentre(Level(1), 0)); });
       },
       201},
      {"Alt dismisses", [](HeadlessBackend& b) { b.Step(0, [] { HeadlessBackend::KeyPress(VK_MENU); }); }, 0},
  };
  for (const TrackCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new session for each case, so windows, capture and queued steps never carry over between
    // cases.
    HeadlessSession session;
    session.Backend().SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
    testing::RegisterRecorderClasses();
    const WindowHandle owner = CreateWindowEx(0, u"Recorder", u"", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                                              WindowHandle::None, 0, nullptr);
    // The new visible owner must be active before the menu is tracked.
    ASSERT_EQ(GetActiveWindow(), owner);
    const MenuHandle menu = BuildMenu();
    c.script(session.Backend());
    // TPM_NONOTIFY keeps WM_COMMAND from reaching the owner. The call returns only after the
    // queued steps end tracking.
    const int chosen = TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, 150, 150, owner);
    EXPECT_EQ(chosen, c.expected);
    // After tracking, no menu window is left, capture is released and every step has run.
    EXPECT_TRUE(TrackedMenuWindows().empty());
    EXPECT_TRUE(IsNone(GetCapture()));
    EXPECT_TRUE(session.Backend().ScriptDone());
    DestroyMenu(menu);
  }
}

TEST(PopupMenuTest, WithoutReturnCommandTheOwnerGetsTheCommand) {
  HeadlessSession session;
  session.Backend().SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
  testing::RegisterRecorderClasses();
  // Cleared so that only messages from this test are searched.
  testing::Log().clear();
  const WindowHandle owner = CreateWindowEx(0, u"Recorder", u"", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                                            WindowHandle::None, 0, nullptr);
  const MenuHandle menu = BuildMenu();
  session.Backend().Step(0, [] { HeadlessBackend::Click(Level(0), ItemCentre(Level(0), 0)); });
  // Without TPM_RETURNCMD the result is 1 for "chosen", and the id arrives in the low word of
  // WM_COMMAND.
  EXPECT_EQ(TrackPopupMenuEx(menu, 0, 150, 150, owner), 1);
  bool commandSeen = false;
  for (const testing::Received& entry : testing::Log()) {
    if (entry.window == owner && entry.message == WM_COMMAND) {
      commandSeen = true;
      EXPECT_EQ(LowWord(entry.wParam), 101u);
    }
  }
  EXPECT_TRUE(commandSeen);
  DestroyMenu(menu);
}

TEST(PopupMenuTest, AMenuNearTheScreenEdgeStaysOnTheMonitor) {
  HeadlessSession session;
  session.Backend().SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
  testing::RegisterRecorderClasses();
  // The owner sits at the monitor's origin.
  const WindowHandle owner = CreateWindowEx(0, u"Recorder", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                            WindowHandle::None, 0, nullptr);
  MonitorInfo monitor;
  ASSERT_TRUE(GetMonitorInfo(PrimaryMonitor(), monitor));
  const MenuHandle menu = BuildMenu();
  Rect shown;
  session.Backend().Step(0, [&] {
    // Read during tracking, because the menu window is gone once TrackPopupMenuEx returns.
    GetWindowRect(Level(0), shown);
    HeadlessBackend::KeyPress(VK_ESCAPE);
  });
  // The point is 5 pixels inside the work area's bottom-right corner, so a menu placed there
  // unmoved would run off the monitor.
  EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, monitor.workArea.right - 5, monitor.workArea.bottom - 5, owner), 0);
  EXPECT_LE(shown.right, monitor.workArea.right - 5);  // flipped to the left of the point
  EXPECT_LE(shown.bottom, monitor.workArea.bottom - 5);
  // Guards against an empty rectangle, which would pass the two bounds checks trivially.
  EXPECT_GT(shown.Width(), 0);
  DestroyMenu(menu);
}

// Copy (301), Clear (302), Paste (303), Print (304) and a sub-menu "More" with First (401) and "Fish & Chips"
// (402), their mnemonics marked with "&".
MenuHandle BuildMnemonicMenu() {
  // Mnemonics: C for Copy, L for Clear, P shared by Paste and Print, and M for More. In the
  // sub-menu, F is First's and C is Chips'.
  const MenuHandle menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, 301, u"&Copy\tCtrl+C");
  AppendMenu(menu, MF_STRING, 302, u"C&lear");
  AppendMenu(menu, MF_STRING, 303, u"&Paste");
  AppendMenu(menu, MF_STRING, 304, u"&Print");
  const MenuHandle more = CreatePopupMenu();
  AppendMenu(more, MF_STRING, 401, u"&First");
  AppendMenu(more, MF_STRING, 402, u"Fish && &Chips");
  AppendMenu(menu, MF_POPUP, static_cast<uintptr_t>(more), u"&More");
  return menu;
}

TEST(PopupMenuTest, MnemonicKeysAndTheSubmenuShowDelay) {
  // Kept as int64_t so that kDelay - 50 and similar waits are signed arithmetic.
  constexpr int64_t kDelay = kMenuShowDelayMilliseconds;
  struct Case {
    const char* name;
    std::function<void(HeadlessBackend&, std::vector<size_t>&)> script;
    int expected;
    std::vector<size_t> expectedLevels;  // menus open at the script's samples
  };
  // `levels` makes a step that records how many menu windows are open; `key` makes a step that
  // presses one key.
  auto levels = [](std::vector<size_t>& seen) { return [&seen] { seen.push_back(TrackedMenuWindows().size()); }; };
  auto key = [](uint32_t k) { return [k] { HeadlessBackend::KeyPress(k); }; };
  const Case cases[] = {
      {"a unique mnemonic chooses its item", [&](HeadlessBackend& b, auto&) { b.Step(0, key('L')); }, 302, {}},
      {"a shared mnemonic highlights its items in turn",
       [&](HeadlessBackend& b, auto&) {
         // The first P highlights Paste, the second moves on to Print, and Enter chooses Print.
         b.Step(0, key('P'));
         b.Step(0, key('P'));
         b.Step(0, key(VK_RETURN));
       },
       304, {}},
      {"a sub-menu's mnemonic opens it; \"&&\" is a plain ampersand",
       [&](HeadlessBackend& b, auto& seen) {
         // M opens More, giving two levels. C then acts in the sub-menu, where "&&" is no
         // mnemonic, so Chips (402) is chosen rather than the outer Copy.
         b.Step(0, key('M'));
         b.Step(0, levels(seen));
         b.Step(0, key('C'));
       },
       402, {2}},
      {"a key without a mnemonic does nothing", [&](HeadlessBackend& b, auto& seen) {
         // Z matches no item, so one menu stays open until Escape.
         b.Step(0, key('Z'));
         b.Step(0, levels(seen));
         b.Step(0, key(VK_ESCAPE));
       },
       0, {1}},
      {"the sub-menu opens once the pointer rested for the delay",
       [&](HeadlessBackend& b, auto& seen) {
         b.Step(0, [] { HeadlessBackend::MoveTo(Level(0), ItemCentre(Level(0), 4)); });
         // Sampled 50 ms before the delay (one level) and 10 ms after it (two). Moving to Undo
         // keeps the sub-menu open for another delay, so the samples read 2 and then 1.
         b.Step(kDelay - 50, levels(seen));
         b.Step(60, levels(seen));
         b.Step(0, [] { HeadlessBackend::MoveTo(Level(0), ItemCentre(Level(0), 0)); });  // a sibling
         b.Step(kDelay - 50, levels(seen));
         b.Step(60, levels(seen));
         b.Step(0, key(VK_ESCAPE));
       },
       0, {1, 2, 2, 1}},
      {"passing over the sub-menu item opens nothing",
       [&](HeadlessBackend& b, auto& seen) {
         b.Step(0, [] { HeadlessBackend::MoveTo(Level(0), ItemCentre(Level(0), 4)); });
         // The pointer leaves More after 100 ms, before the delay, so the later sample sees one
         // level and Enter chooses Print (position 3).
         b.Step(100, [] { HeadlessBackend::MoveTo(Level(0), ItemCentre(Level(0), 3)); });
         b.Step(kDelay + 100, levels(seen));
         b.Step(0, key(VK_RETURN));
       },
       304, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessSession session;
    session.Backend().SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
    testing::RegisterRecorderClasses();
    const WindowHandle owner = CreateWindowEx(0, u"Recorder", u"", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                                              WindowHandle::None, 0, nullptr);
    const MenuHandle menu = BuildMnemonicMenu();
    std::vector<size_t> seen;
    c.script(session.Backend(), seen);
    EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, 150, 150, owner), c.expected);
    // Compared after tracking, once every sampling step has run.
    EXPECT_EQ(seen, c.expectedLevels);
    EXPECT_TRUE(session.Backend().ScriptDone());
    DestroyMenu(menu);
  }
}

}  // namespace
}  // namespace vl::ui
