// Building blocks the about and preferences dialogs share: unframed rows and columns, framed
// groups with a caption, and the look of the buttons of their button bars.
#pragma once

#include "controls/filter_param_group.h"
#include "controls/generic_button.h"

// An unframed group without margin stacking its children in the direction; null when refused.
CFilterParamGroup* AddUnframedGroup(CFilterParamGroup& parent, int direction);
// A framed group with its caption in look 5 and a 10-pixel spacer under it; null when refused.
CFilterParamGroup* AddCaptionedGroup(CFilterParamGroup& parent, const char16_t* caption);
// Rounded frame, 34 high, image inset 3.
void StyleBarButton(CGenericButton& button);
