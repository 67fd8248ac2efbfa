// Context menus: item texts with accelerator hints, showing a menu over a control's dialog, and the shared,
// counted providers.
#include "controls/context_menu.h"

#include <map>

#include "controls/dpi_units.h"
#include "controls/generic_dialog.h"
#include "controls/shared_fonts.h"
#include "controls/win_control_dc.h"
#include "controls/base/text_tables.h"
#include "platform/ui/window_focus.h"

namespace {

// A function-local static, made on first use; it maps names to providers, and the providers' own
// counts decide when an entry goes.
std::map<std::u16string, CContextMenuProvider*>& Registry() {
  static std::map<std::u16string, CContextMenuProvider*> registry;
  return registry;
}

// Special keys get fixed names, some from the T7 table. Keypad codes 96 to 105 become "Num 0" to
// "Num 9" (99 − 48 is '3', so "Num 3"); any other code is taken as its own character, which fits
// letters and digits, e.g. 65 gives "A".
std::u16string KeyName(int key) {
  switch (key) {
    case 8: return u"Backspace";
    case 9: return u"Tab";
    case 13: return T7[Text7::kKeyEnter];
    case 27: return u"Esc";
    case 35: return u"End";
    case 36: return u"Home";
    case 37: return T7[Text7::kKeyLeft];
    case 38: return T7[Text7::kKeyUp];
    case 39: return T7[Text7::kKeyRight];
    case 40: return T7[Text7::kKeyDown];
    case 46: return T7[Text7::kKeyDelete];
    case 107: return u"Num +";
    case 109: return u"Num -";
    case 187: return T7[Text7::kKeyPlus];
    case 189: return T7[Text7::kKeyMinus];
    default: break;
  }
  if (key >= 96 && key <= 105) return std::u16string(u"Num ") + static_cast<char16_t>(key - 48);
  return std::u16string(1, static_cast<char16_t>(key));
}

// The menu follows the colour theme of the control it is shown for.
void ApplyTheme(CGenericControl* control) {
  // Colours come from the control's drawing context, so the menu matches its theme; the font is
  // shared font 0.
  WinControlDC draw(control);
  vl::ui::MenuLook look;
  look.background = draw.PaletteColor6();
  look.text = draw.ForegroundColor();
  look.greyText = draw.PaletteColor3();
  look.highlight = draw.PaletteColor9();
  look.highlightText = draw.ForegroundColor();
  look.frame = draw.PaletteColor3();
  look.font = SelectSharedFont(0, false);
  vl::ui::SetMenuLook(look);
}

}  // namespace

CContextMenu::CContextMenu() : menu_(vl::ui::CreatePopupMenu()) {}

// Only a handle still held is destroyed; AddSubmenu clears the handle of a sub-menu it took over.
CContextMenu::~CContextMenu() {
  if (Valid()) vl::ui::DestroyMenu(menu_);
}

// A TAB comes only when there is a key or a non-empty extra text; an empty extra text counts as
// none. Example: ("Undo", Ctrl, 'Z', null) gives "Undo", TAB, "Ctrl+Z"; with extra "x" it gives
// "Undo", TAB, "Ctrl+Z, x".
std::u16string CContextMenu::ItemText(const char16_t* text, int modifiers, int key, const char16_t* extraText) {
  std::u16string item = text ? text : u"";
  const bool hasExtra = extraText && *extraText;
  if (key != 0 || hasExtra) item += u'\t';
  if (key != 0) {
    // Always Ctrl, Shift, Alt, whatever order the bits suggest.
    if (modifiers & kMenuModifierCtrl) item += u"Ctrl+";
    if (modifiers & kMenuModifierShift) item += u"Shift+";
    if (modifiers & kMenuModifierAlt) item += u"Alt+";
    item += KeyName(key);
  }
  if (hasExtra) {
    if (key != 0) item += u", ";
    item += extraText;
  }
  return item;
}

void CContextMenu::AddItem(const char16_t* text, int commandId, int modifiers, int key, const char16_t* extraText) {
  if (!Valid()) return;
  // The id goes through uint32_t, so a negative id keeps its 32-bit pattern instead of being
  // sign-extended to pointer width.
  vl::ui::AppendMenu(menu_, vl::ui::MF_STRING, static_cast<uintptr_t>(static_cast<uint32_t>(commandId)),
                     ItemText(text, modifiers, key, extraText));
}

void CContextMenu::AddSeparator() {
  if (!Valid()) return;
  vl::ui::AppendMenu(menu_, vl::ui::MF_SEPARATOR, 0, u"");
}

void CContextMenu::AddSubmenu(const char16_t* text, CContextMenu* submenu) {
  if (!Valid() || !submenu || !submenu->Valid()) return;
  // The handle is cleared only once the append worked, so this menu alone destroys the sub-menu;
  // after a failed append the sub-menu keeps and later destroys its own.
  if (vl::ui::AppendMenu(menu_, vl::ui::MF_POPUP, static_cast<uintptr_t>(submenu->menu_), text ? text : u"")) {
    submenu->menu_ = vl::ui::MenuHandle::None;
  }
}

// Without a valid menu nothing happens, so an invalid menu stays invalid.
void CContextMenu::ResetMenu() {
  if (!Valid()) return;
  vl::ui::DestroyMenu(menu_);
  menu_ = vl::ui::CreatePopupMenu();
}

int CContextMenu::GetItemCount() { return Valid() ? vl::ui::GetMenuItemCount(menu_) : 0; }

int CContextMenu::GetItemId(int position) {
  if (!Valid()) return 0;
  return static_cast<int>(vl::ui::GetMenuItemID(menu_, position));
}

void CContextMenu::CheckItem(int commandId, bool checked) {
  if (!Valid()) return;
  vl::ui::CheckMenuItem(menu_, static_cast<uint32_t>(commandId),
                        vl::ui::MF_BYCOMMAND | (checked ? vl::ui::MF_CHECKED : vl::ui::MF_UNCHECKED));
}

void CContextMenu::EnableItem(int commandId, bool enabled) {
  if (!Valid()) return;
  vl::ui::EnableMenuItem(menu_, static_cast<uint32_t>(commandId),
                         vl::ui::MF_BYCOMMAND | (enabled ? vl::ui::MF_ENABLED : vl::ui::MF_GRAYED));
}

void CContextMenu::SetItemText(int commandId, const char16_t* text) {
  if (!Valid()) return;
  vl::ui::SetMenuItemText(menu_, static_cast<uint32_t>(commandId), vl::ui::MF_BYCOMMAND, text ? text : u"");
}

int CContextMenu::Track(CGenericControl* control, POINT point) {
  if (!Valid() || !control) return 0;
  const HWND window = control->HasNativeWindow() ? control->GetHwnd() : control->GetDialogHwnd();
  // Logical units are scaled to device pixels with the control's DPI, then mapped to the screen
  // through the control's window, or the dialog's when it has none.
  const POINT screen = vl::ui::ClientToScreen(window, PointToDevice(point, control->GetDpiScale()));
  // The theme's look holds a shared font that may be released later: it lasts only while this menu shows.
  const vl::ui::MenuLook previousLook = vl::ui::GetMenuLook();
  ApplyTheme(control);
  // TPM_RETURNCMD makes the call return the chosen id instead of sending a command message.
  const int chosen =
      vl::ui::TrackPopupMenuEx(menu_, vl::ui::TPM_RETURNCMD | vl::ui::TPM_NONOTIFY, screen.x, screen.y,
                               control->GetDialogHwnd());
  vl::ui::SetMenuLook(previousLook);
  // Capture is released and the captured control cleared, so no control stays captured once the
  // menu has closed.
  if (CGenericDialog* dialog = control->GetDialog()) {
    if (vl::ui::GetCapture() == dialog->GetDialogHwnd()) vl::ui::ReleaseCapture();
    dialog->SetCapturedControl(nullptr);
  }
  return chosen;
}

CContextMenuProvider::~CContextMenuProvider() {
  delete menu_;
  menu_ = nullptr;
}

// Built once; later calls return the same menu with its items as built.
CContextMenu* CContextMenuProvider::GetMenu() {
  if (!menu_) {
    menu_ = new CContextMenu();
    BuildMenu(menu_);
  }
  return menu_;
}

void CContextMenuProvider::Release() {
  // Post-decrement: only the release that takes the count from 1 to 0 removes the entry and
  // deletes the provider.
  const int32_t previous = referenceCount_--;
  if (previous != 1) return;
  auto& registry = Registry();
  // Entries are keyed by name, so the provider is found by value; if it is not in the registry, it
  // is still deleted.
  for (auto entry = registry.begin(); entry != registry.end(); ++entry) {
    if (entry->second == this) {
      registry.erase(entry);
      break;
    }
  }
  delete this;
}

CContextMenuProvider* AcquireContextMenuProvider(const std::u16string& name,
                                                 const std::function<CContextMenuProvider*()>& make) {
  auto& registry = Registry();
  const auto found = registry.find(name);
  if (found != registry.end()) {
    found->second->AddRef();
    return found->second;
  }
  // A null `make`, or a null result from it, registers nothing and returns null.
  CContextMenuProvider* provider = make ? make() : nullptr;
  if (!provider) return nullptr;
  provider->AddRef();
  registry.emplace(name, provider);
  return provider;
}

CContextMenuProvider* FindContextMenuProvider(const std::u16string& name) {
  const auto found = Registry().find(name);
  return found == Registry().end() ? nullptr : found->second;
}
