/*
 * Tests the context menu toolkit. The first two tests check a plain CContextMenu: how accelerator
 * hints are appended to item texts, how separators and sub-menus are added, how item state is
 * changed by command id, and what a reset or destroyed menu answers. The provider test checks that
 * providers are shared by name, built once and deleted by their last release. The dialog test
 * drives a scripted headless dialog. A right click opens the shared provider's menu, refreshed
 * through the control's IsMenuItemEnabled, IsMenuItemChecked and GetMenuItemText, and the chosen
 * command, or 0, reaches the control's HandleAction together with the press point.
 */
#include "controls/context_menu.h"

#include <gtest/gtest.h>

#include "controls/dialog_test_support.h"
#include "controls/push_button.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/virtual_keys.h"

namespace {

using vl::ui::HeadlessBackend;

// Each case builds a one-item menu under command 5 and reads the item text back by position. The
// expected strings show modifier bits 1, 2 and 4 as Alt, Ctrl and Shift. They also show the extra
// text following the key name after ", ", or standing alone after the tab when there is no key.
TEST(ContextMenuTest, ItemTextsCarryTheAcceleratorHint) {
  // An extra of null or an empty string adds nothing, as the third case shows.
  struct Case {
    const char16_t* text;
    int modifiers;
    int key;
    const char16_t* extra;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"Undo", 2, 'Z', nullptr, u"Undo\tCtrl+Z"},
      {u"Plain", 0, 0, nullptr, u"Plain"},
      {u"Plain", 7, 0, u"", u"Plain"},  // modifiers without a key add nothing
      {u"Reset", 0, 0, u"Double Click", u"Reset\tDouble Click"},
      {u"Step", 4, 38, nullptr, u"Step\tShift+Up"},
      {u"All", 7, 40, nullptr, u"All\tCtrl+Shift+Alt+Down"},
      {u"Alt only", 1, 37, nullptr, u"Alt only\tAlt+Left"},
      {u"Pad", 0, 100, nullptr, u"Pad\tNum 4"},
      {u"Pad", 0, 96, nullptr, u"Pad\tNum 0"},
      {u"Pad", 0, 105, nullptr, u"Pad\tNum 9"},
      {u"Keys", 0, 8, nullptr, u"Keys\tBackspace"},
      {u"Keys", 0, 9, nullptr, u"Keys\tTab"},
      {u"Keys", 0, 13, nullptr, u"Keys\tEnter"},
      {u"Keys", 0, 27, nullptr, u"Keys\tEsc"},
      {u"Keys", 0, 35, nullptr, u"Keys\tEnd"},
      {u"Keys", 0, 36, nullptr, u"Keys\tHome"},
      {u"Keys", 0, 39, nullptr, u"Keys\tRight"},
      {u"Keys", 0, 46, nullptr, u"Keys\tDelete"},
      {u"Keys", 0, 107, nullptr, u"Keys\tNum +"},
      {u"Keys", 0, 109, nullptr, u"Keys\tNum -"},
      {u"Zoom", 2, 187, nullptr, u"Zoom\tCtrl+Plus"},
      {u"Zoom", 2, 189, u"Wheel", u"Zoom\tCtrl+Minus, Wheel"},
      {u"Digit", 0, 48, nullptr, u"Digit\t0"},
  };
  for (const Case& c : cases) {
    // Names the failing case by its expected text; each char16_t is converted to one char, which
    // is enough for these ASCII strings.
    SCOPED_TRACE(std::string(c.expected.begin(), c.expected.end()));
    // A fresh menu per case keeps position 0 on the item just added.
    CContextMenu menu;
    menu.AddItem(c.text, 5, c.modifiers, c.key, c.extra);
    EXPECT_EQ(vl::ui::GetMenuItemText(menu.GetHandle(), 0, vl::ui::MF_BYPOSITION), c.expected);
  }
}

TEST(ContextMenuTest, ItemsSeparatorsAndSubmenus) {
  CContextMenu menu;
  menu.AddItem(u"One", 11, 0, 0, nullptr);
  menu.AddSeparator();
  CContextMenu submenu;
  submenu.AddItem(u"Inner", 21, 0, 0, nullptr);
  // AddSubmenu takes the sub-menu over: afterwards the sub-menu has no handle and no items, so the
  // second call adds nothing and the parent holds One, the separator and More.
  menu.AddSubmenu(u"More", &submenu);
  EXPECT_EQ(submenu.GetHandle(), vl::ui::MenuHandle::None) << "the sub-menu was taken over";
  EXPECT_EQ(submenu.GetItemCount(), 0);
  menu.AddSubmenu(u"Again", &submenu);  // nothing: the sub-menu has no handle left
  EXPECT_EQ(menu.GetItemCount(), 3);
  EXPECT_EQ(menu.GetItemId(0), 11);
  // A separator reports command id 0.
  EXPECT_EQ(menu.GetItemId(1), 0);
  // Command 21 lives in the taken-over sub-menu, yet by-command changes and queries through the
  // parent reach it.
  menu.EnableItem(21, false);
  menu.CheckItem(11, true);
  menu.SetItemText(11, u"Renamed");
  EXPECT_EQ(vl::ui::GetMenuState(menu.GetHandle(), 21, vl::ui::MF_BYCOMMAND), vl::ui::MF_GRAYED);
  EXPECT_EQ(vl::ui::GetMenuState(menu.GetHandle(), 11, vl::ui::MF_BYCOMMAND), vl::ui::MF_CHECKED);
  EXPECT_EQ(vl::ui::GetMenuItemText(menu.GetHandle(), 11, vl::ui::MF_BYCOMMAND), u"Renamed");
  // ResetMenu empties the menu but keeps a live handle, so an out-of-range query yields
  // kMenuError; once the handle is destroyed the same query yields 0 and Track shows nothing.
  menu.ResetMenu();
  EXPECT_EQ(menu.GetItemCount(), 0);
  EXPECT_EQ(menu.GetItemId(0), static_cast<int>(vl::ui::kMenuError));
  // A menu whose handle went away answers nothing.
  vl::ui::DestroyMenu(menu.GetHandle());
  EXPECT_EQ(menu.GetItemCount(), 0);
  EXPECT_EQ(menu.GetItemId(0), 0);
  EXPECT_EQ(menu.Track(nullptr, POINT{0, 0}), 0);
}

// Counters read by the tests: BuildMenu calls and CountingProvider objects alive. Each test that
// reads them resets them first.
int buildCount = 0;
int liveProviders = 0;

class CountingProvider : public CContextMenuProvider {
 public:
  CountingProvider() { ++liveProviders; }
  ~CountingProvider() override { --liveProviders; }
  // Item 303 carries modifier 4 and key 38, which the first test shows as Shift+Up.
  void BuildMenu(CContextMenu* menu) override {
    ++buildCount;
    menu->AddItem(u"Reset", 301, 0, 0, u"Double Click");
    menu->AddItem(u"Snap", 302, 0, 0, nullptr);
    menu->AddItem(u"Step up", 303, 4, 38, nullptr);
  }
};

// Factory handed to AcquireContextMenuProvider; the test expects it to run only when the name has
// no registered provider.
CContextMenuProvider* MakeCounting() { return new CountingProvider(); }

TEST(ContextMenuTest, ProvidersAreSharedByNameAndCounted) {
  buildCount = 0;
  liveProviders = 0;
  CContextMenuProvider* first = AcquireContextMenuProvider(u"Slider", &MakeCounting);
  CContextMenuProvider* second = AcquireContextMenuProvider(u"Slider", &MakeCounting);
  ASSERT_EQ(first, second);
  EXPECT_EQ(first->GetReferenceCount(), 2);
  EXPECT_EQ(liveProviders, 1);
  // The menu is built on first request and the same menu is handed out afterwards.
  EXPECT_EQ(first->GetMenu(), first->GetMenu());
  EXPECT_EQ(buildCount, 1) << "the menu is built once";
  // The registry keeps the provider until the count reaches zero, then drops the name and deletes
  // the object.
  first->Release();
  EXPECT_EQ(FindContextMenuProvider(u"Slider"), first) << "still registered after the first release";
  EXPECT_EQ(liveProviders, 1);
  second->Release();
  EXPECT_EQ(FindContextMenuProvider(u"Slider"), nullptr);
  EXPECT_EQ(liveProviders, 0);

  // A provider outside the registry is deleted by its last release all the same.
  auto* loose = new CountingProvider();
  // One AddRef/Release pair is enough to delete a provider made with new.
  loose->AddRef();
  loose->Release();
  EXPECT_EQ(liveProviders, 0);
}

// A button that answers the menu's questions and records the actions it receives.
class MenuButton : public CPushButton {
 public:
  MenuButton(CGenericContainer* parent, const char16_t* text) : CPushButton(parent, text) {}
  // Records only actions this button sent itself; every action is reported handled.
  bool HandleAction(CGenericControl* sender, intptr_t parameter, int kind) override {
    if (sender == this) {
      kinds.push_back(kind);
      points.push_back(ParameterToPoint(parameter));
    }
    return true;
  }
  bool IsMenuItemEnabled(int id) override { return id != 302; }
  bool IsMenuItemChecked(int id) override { return id == 303; }
  // A null text leaves the text given in BuildMenu.
  const char16_t* GetMenuItemText(int id) override { return id == 301 ? u"Reset to 50" : nullptr; }
  std::vector<int> kinds;
  std::vector<POINT> points;
};

class MenuDialog : public controls_testing::BuiltDialog<MenuDialog> {};

class ContextMenuDialogTest : public controls_testing::ScriptedDialogTest {};

// Cases: a menu item chosen by position, a greyed item clicked and then Escape, Escape alone, and
// a click outside the menu.
TEST_F(ContextMenuDialogTest, ARightClickShowsTheRefreshedMenuAndHandsOnTheCommand) {
  struct Case {
    const char* name;
    int item;  // -1: dismissed with Escape; -2: dismissed by a click outside
    int expected;
  };
  const Case cases[] = {
      {"first item", 0, 301},
      {"greyed item, then Escape", 1, 0},
      {"Escape", -1, 0},
      {"click outside", -2, 0},
      {"third item", 2, 303},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    buildCount = 0;
    MenuDialog dialog;
    MenuButton* button = nullptr;
    dialog.build = [&](MenuDialog& d) {
      button = controls_testing::Add<MenuButton>(d, u"Slider", RECT{20, 20, 120, 42});
      // Every dialog in the loop acquires the same named provider, so the registry entry lives
      // only while a button holds it.
      button->SetContextMenuProvider(AcquireContextMenuProvider(u"Dialog slider", &MakeCounting));
    };
    std::u16string shownText;
    uint32_t greyState = 0;
    uint32_t checkState = 0;
    // Steps run in order as the modal loop advances. This one presses the right button at (30, 10)
    // in the button's coordinates.
    Step(10, [&] { HeadlessBackend::Press(button->GetHwnd(), vl::ui::Point{30, 10}, vl::ui::MouseButton::kRight); });
    // Runs while the menu is tracked: reads the refreshed texts and states from the provider's
    // menu, releases the right button, then picks an item, clicks outside or presses Escape.
    Step(10, [&] {
      const vl::ui::WindowHandle menuWindow = vl::ui::TrackedMenuWindows().at(0);
      const vl::ui::MenuHandle menu = button->GetContextMenuProvider()->GetMenu()->GetHandle();
      shownText = vl::ui::GetMenuItemText(menu, 0, vl::ui::MF_BYPOSITION);
      greyState = vl::ui::GetMenuState(menu, 302, vl::ui::MF_BYCOMMAND);
      checkState = vl::ui::GetMenuState(menu, 303, vl::ui::MF_BYCOMMAND);
      HeadlessBackend::Release(button->GetHwnd(), vl::ui::Point{30, 10}, vl::ui::MouseButton::kRight);
      if (c.item >= 0) {
        const vl::ui::Rect item = vl::ui::TrackedMenuItemRect(menuWindow, c.item);
        HeadlessBackend::Click(menuWindow, vl::ui::Point{item.left + 10, (item.top + item.bottom) / 2});
      } else if (c.item == -2) {
        HeadlessBackend::Click(dialog.GetDialogHwnd(), vl::ui::Point{300, 200});
      }
      // A click on the greyed item leaves the menu open, so Escape closes it and 0 is expected.
      if (c.item == -1 || c.item == 1) HeadlessBackend::KeyPress(vl::ui::VK_ESCAPE);
    });
    Step(10, [&] { dialog.EndWithCancel(); });
    dialog.DoModal(nullptr, u"Menu", false);
    EXPECT_TRUE(Backend().ScriptDone());
    EXPECT_EQ(shownText, u"Reset to 50");
    EXPECT_EQ(greyState, vl::ui::MF_GRAYED);
    EXPECT_EQ(checkState, vl::ui::MF_CHECKED);
    // Each right click yields exactly one action, even when the menu was dismissed, and carries
    // the press point.
    ASSERT_EQ(button->kinds.size(), 1u);
    EXPECT_EQ(button->kinds[0], c.expected) << "a dismissed menu still delivers command 0";
    EXPECT_EQ(button->points[0].x, 30);
    EXPECT_EQ(button->points[0].y, 10);
    // No control is left holding the mouse capture after the menu closes.
    EXPECT_EQ(dialog.GetCapturedControl(), nullptr);
  }
  EXPECT_EQ(FindContextMenuProvider(u"Dialog slider"), nullptr) << "the last control released the provider";
}

}  // namespace
