// The filter panel's image check boxes: value-bound check boxes that paint as buttons (frame and image, no check
// mark). CAutoMaskCheckBox switches the automatic mask between its two modes and names the mode it shows;
// COnOffCheckBox names its state "On" or "Off" and fills its face while on; CPickerButton shows the checked form
// of its picking image in the light theme. The factories make them with the panel's height and add them to a
// container.
#pragma once

#include <cstdint>
#include <string>

#include "app/values/four_char_code.h"
#include "controls/filter_checkbox.h"

class CSDKValueList;

class CImageCheckbox : public CFilterCheckbox {
 public:
  CImageCheckbox(CGenericContainer* parent, const char16_t* text, CSDKValue* definition);
  CImageCheckbox(CGenericContainer* parent, const char16_t* text, int32_t* variable);
  ~CImageCheckbox() override;

  // The plain button face: frame and image.
  void Paint(ControlDraw& draw) override;
};

// A check box shown as a framed button whose image (a check mark) appears only while it is checked.
class CImageCheckButton : public CImageCheckbox {
 public:
  using CImageCheckbox::CImageCheckbox;
  void PaintImage(ControlDraw& draw, const RECT& box) override;
};

class CAutoMaskCheckBox : public CImageCheckbox {
 public:
  CAutoMaskCheckBox(CGenericContainer* parent, const char16_t* text, CSDKValue* definition);

  // "AutoMask On" while checked, else "AutoMask Off".
  const std::u16string& GetText() override;
  // Enabled: as a radio button it writes its checked value (when different) and reports it; otherwise it moves
  // the mode 1 to 2 and anything else to 1. Then the command goes out.
  void OnClick(POINT point) override;
  // As COnOffCheckBox.
  void Paint(ControlDraw& draw) override;

 private:
  std::u16string shownText_;
};

class COnOffCheckBox : public CImageCheckbox {
 public:
  COnOffCheckBox(CGenericContainer* parent, const char16_t* text, CSDKValue* definition);

  // "On" while checked, else "Off".
  const std::u16string& GetText() override;
  // Filled with the theme's highlight while checked, unfilled otherwise.
  void Paint(ControlDraw& draw) override;

 private:
  std::u16string shownText_;
};

class CPickerButton : public CImageCheckbox {
 public:
  CPickerButton(CGenericContainer* parent, const char16_t* text, int32_t* variable);

  // Shows the checked image (thousands digit 1) only while checked in the Silver theme.
  void Paint(ControlDraw& draw) override;
};

// The image id a picker button with image id `imageId` shows: the thousands digit becomes 1 when the theme is
// Silver (1) and the button is checked, else 0.
int PickerImageId(int imageId, int theme, bool checked);

// The check boxes made with the container as parent, height 26, added as its last child; null when refused.
CImageCheckbox* AddImageCheckbox(CGenericContainer* container, const char16_t* text, int32_t* variable);
CPickerButton* AddPickerButton(CGenericContainer* container, const char16_t* text, int32_t* variable);
// Bound to the value with that code in `values`, labelled with `text` or, when null, the value's name; null when
// the list has no such code.
COnOffCheckBox* AddOnOffCheckBox(CGenericContainer* container, const char16_t* text, FourCharCode code,
                                 CSDKValueList* values);
// A check button bound to the value with that code in `values` and labelled as above; null when the list has no
// such code.
CImageCheckButton* AddImageCheckButton(CGenericContainer* container, const char16_t* text, FourCharCode code,
                                    CSDKValueList* values);
