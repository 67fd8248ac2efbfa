// CBlankControl: an empty, windowless control of a fixed width and height that only takes room in a layout.
#pragma once

#include "controls/generic_control.h"

class CBlankControl : public CGenericControl {
 public:
  CBlankControl(CGenericContainer* parent, int width, int height);
};
