// Groups and bar buttons of the about and preferences dialogs.
#include "filterui/appdialogs/dialog_layout.h"

// Returns the parent's new group, or null when the parent refuses it; frame and margin are turned
// off so the group only lines its children up along the direction.
CFilterParamGroup* AddUnframedGroup(CFilterParamGroup& parent, int direction) {
  CFilterParamGroup* group = parent.AddGroup(u"");
  if (group) {
    group->SetFramed(false);
    group->SetMargin(0);
    group->SetDirection(direction);
  }
  return group;
}

// The caption look and the 10-pixel spacer are applied only when the group was created.
CFilterParamGroup* AddCaptionedGroup(CFilterParamGroup& parent, const char16_t* caption) {
  CFilterParamGroup* group = parent.AddGroup(caption);
  if (group) {
    group->SetLook(5);
    group->AddSpacer(10);
  }
  return group;
}

void StyleBarButton(CGenericButton& button) {
  button.SetFrameKind(4);
  button.SetHeight(34);
  button.SetPadding(3);
}
