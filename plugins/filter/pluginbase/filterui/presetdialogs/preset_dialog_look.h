// What the preset dialogs share in how they are built: the body column above the OK/Cancel bar, small spacers,
// rows of controls, the rounded buttons, and the message boxes titled with the product's name.
#pragma once

#include <cstdint>
#include <string>

class CFilterParamGroup;
class CGenericButton;
class CGenericDialog;

// The dialog's body: one column with a margin of 5, none at the top and 50 at the bottom for the button bar.
CFilterParamGroup* AddDialogBody(CGenericDialog& dialog);
// An unframed group laying its children out from the left.
CFilterParamGroup* AddRow(CFilterParamGroup& parent);
// A rounded button of the size (frame style 4).
void StyleRoundedButton(CGenericButton& button, int width, int height);
// OK and Cancel in the bar: rounded, 34 high, image inset 3, filled white.
void AddOkCancel(CGenericDialog& dialog);
// A message box over the dialog, titled "Velourette 3"; the button the user chose (vl::ui IDYES, IDOK, ...).
int ShowPresetMessage(CGenericDialog* owner, const std::u16string& text, uint32_t type);
