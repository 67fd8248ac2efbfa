// Right-click menus of controls. CContextMenu owns one pop-up menu of the window layer and builds its item texts
// with accelerator hints ("Undo", TAB, "Ctrl+Z"). A CContextMenuProvider fills its menu once, on first use, and
// owns it; providers are shared between controls through a process-wide registry by name and counted, so the
// last control that releases a provider deletes it. A control shows its provider's menu with OpenContextMenu.
#pragma once

#include <functional>
#include <string>

#include "controls/generic_control.h"
#include "platform/ui/popup_menu.h"

// Modifier bits of CContextMenu::AddItem.
inline constexpr int kMenuModifierAlt = 1;
inline constexpr int kMenuModifierCtrl = 2;
inline constexpr int kMenuModifierShift = 4;

class CContextMenu {
 public:
  // An empty pop-up menu.
  CContextMenu();
  virtual ~CContextMenu();
  CContextMenu(const CContextMenu&) = delete;
  CContextMenu& operator=(const CContextMenu&) = delete;

  // Appends a string item: the text, then a TAB and the accelerator hint (modifiers and the name of the virtual
  // key, 0 for none) and the extra text, when given.
  virtual void AddItem(const char16_t* text, int commandId, int modifiers, int key, const char16_t* extraText);
  virtual void AddSeparator();
  // Takes the sub-menu's pop-up over as a pop-up item; the sub-menu keeps no handle. Nothing without one.
  virtual void AddSubmenu(const char16_t* text, CContextMenu* submenu);
  // Destroys the menu and starts an empty one.
  virtual void ResetMenu();
  virtual int GetItemCount();
  // The command id of the item at a position; 0 without a menu.
  virtual int GetItemId(int position);
  virtual void CheckItem(int commandId, bool checked);
  virtual void EnableItem(int commandId, bool enabled);
  virtual void SetItemText(int commandId, const char16_t* text);

  // Shows the menu at a point of the control's client area (logical units) over the control's dialog and returns
  // the chosen command id; 0 when nothing was chosen, without a menu or without a control.
  int Track(CGenericControl* control, POINT point);

  vl::ui::MenuHandle GetHandle() const { return menu_; }

  // The text AddItem gives an item.
  static std::u16string ItemText(const char16_t* text, int modifiers, int key, const char16_t* extraText);

 private:
  bool Valid() const { return menu_ != vl::ui::MenuHandle::None && vl::ui::IsMenu(menu_); }

  vl::ui::MenuHandle menu_ = vl::ui::MenuHandle::None;
};

class CContextMenuProvider {
 public:
  CContextMenuProvider() = default;
  // Deletes the menu.
  virtual ~CContextMenuProvider();
  CContextMenuProvider(const CContextMenuProvider&) = delete;
  CContextMenuProvider& operator=(const CContextMenuProvider&) = delete;

  // Fills the freshly made menu.
  virtual void BuildMenu(CContextMenu* menu) = 0;

  // The menu, made and built on first use.
  CContextMenu* GetMenu();
  // Undoes one acquisition; the last one removes the provider's registry entry and deletes the provider.
  void Release();
  void AddRef() { ++referenceCount_; }
  int GetReferenceCount() const { return referenceCount_; }

 private:
  CContextMenu* menu_ = nullptr;
  int32_t referenceCount_ = 0;
};

// The registered provider of that name with one more reference, or a new one from `make`, registered under the
// name with one reference. User-interface thread only.
CContextMenuProvider* AcquireContextMenuProvider(const std::u16string& name,
                                                 const std::function<CContextMenuProvider*()>& make);
// The registered provider of that name, without a new reference; null when there is none.
CContextMenuProvider* FindContextMenuProvider(const std::u16string& name);
