// The pop-up list of value drop-down boxes shown as a context menu: one item per entry under its command id, the
// current value checked, tracked over the box's dialog like any right-click menu.
#pragma once

#include <vector>

#include "controls/value_drop_down_box.h"

class CContextMenuValuePresenter : public CValueMenuPresenter {
 public:
  int Show(CGenericControl* owner, POINT point, const std::vector<ValueMenuEntry>& entries) override;
};
