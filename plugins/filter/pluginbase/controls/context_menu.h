// What the control tree needs of right-click menus: a control's provider hands out its menu, the control
// refreshes each item's state from itself, shows the menu and passes the chosen command on (OpenContextMenu).
// The menus themselves (items with accelerator texts, the shared provider registry, showing a menu) come with the
// context-menu service, which implements these interfaces.
#pragma once

#include "controls/generic_control.h"

class CContextMenu {
 public:
  virtual ~CContextMenu() = default;
  virtual int GetItemCount() = 0;
  virtual int GetItemId(int position) = 0;
  virtual void CheckItem(int commandId, bool checked) = 0;
  virtual void EnableItem(int commandId, bool enabled) = 0;
  virtual void SetItemText(int commandId, const char16_t* text) = 0;
  // Shows the menu at a point of the control's client area; the chosen command id, 0 when nothing was chosen.
  virtual int Track(CGenericControl* control, POINT point) = 0;
};

// Shared between controls and reference-counted: Release undoes one acquisition.
class CContextMenuProvider {
 public:
  // The menu, built on first use.
  virtual CContextMenu* GetMenu() = 0;
  virtual void Release() = 0;

 protected:
  virtual ~CContextMenuProvider() = default;
};
