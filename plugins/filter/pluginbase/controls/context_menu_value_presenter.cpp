// Value drop-down lists through the toolkit's context menus.
#include "controls/context_menu_value_presenter.h"

#include "controls/context_menu.h"

// Builds a throw-away menu in entry order, separators included, checks each entry marked checked,
// and returns whatever Track returns for the owner at the point; items get no accelerator hint.
int CContextMenuValuePresenter::Show(CGenericControl* owner, POINT point, const std::vector<ValueMenuEntry>& entries) {
  CContextMenu menu;
  for (const ValueMenuEntry& entry : entries) {
    if (entry.separator) {
      menu.AddSeparator();
      continue;
    }
    menu.AddItem(entry.text.c_str(), entry.commandId, 0, 0, nullptr);
    if (entry.checked) menu.CheckItem(entry.commandId, true);
  }
  return menu.Track(owner, point);
}
