// CBlankControl: an empty, windowless control of a fixed width and height that keeps room between the controls
// of a panel; it paints nothing and takes no input.
#pragma once

#include "controls/generic_control.h"

class CBlankControl : public CGenericControl {
 public:
  CBlankControl(CGenericContainer* parent, int width, int height);
};
