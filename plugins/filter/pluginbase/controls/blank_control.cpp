// Spacers: a blank control and the container's factory for square ones.
#include "controls/blank_control.h"

#include "controls/generic_container.h"

CBlankControl::CBlankControl(CGenericContainer* parent, int width, int height) : CGenericControl(parent, u"") {
  SetWidth(width);
  SetHeight(height);
}

CBlankControl* CGenericContainer::AddSpacer(int size) {
  return static_cast<CBlankControl*>(AddChild(new CBlankControl(this, size, size)));
}
