// Image check boxes of the filter panel and their factories.
#include "filterui/controls/image_checkbox.h"

#include "app/application.h"
#include "app/preference_codes.h"
#include "app/preferences.h"
#include "app/values/sdk_value.h"
#include "app/values/sdk_value_list.h"
#include "controls/base/text_tables.h"
#include "controls/control_draw.h"
#include "controls/generic_container.h"

namespace {

// Every box made by the factories here gets this height.
constexpr int kPanelCheckboxHeight = 26;

// The automatic mask's modes: 1 on; 2 is the "off" the box writes (0, never written by it, also reads as off).
constexpr int32_t kAutoMaskOn = 1;
constexpr int32_t kAutoMaskOff = 2;

// The face is filled with the theme's highlight while checked, and has no fill of its own otherwise.
void SetCheckedFill(CGenericButton& box, ControlDraw& draw, bool checked) {
  // Both branches set the colour. A box that is unchecked after being checked therefore loses the
  // highlight at its next paint.
  box.SetTextColor(checked ? draw.ForegroundColor() : kNoTextColor);
}

// The box's height is set before it is added. AddChild's result is cast back to the concrete type,
// and a null from AddChild passes through as null.
template <typename Box>
Box* AddWithPanelHeight(CGenericContainer* container, Box* box) {
  box->SetHeight(kPanelCheckboxHeight);
  return static_cast<Box*>(container->AddChild(box));
}

}  // namespace

CImageCheckbox::CImageCheckbox(CGenericContainer* parent, const char16_t* text, CSDKValue* definition)
    : CFilterCheckbox(parent, text, definition) {}

CImageCheckbox::CImageCheckbox(CGenericContainer* parent, const char16_t* text, int32_t* variable)
    : CFilterCheckbox(parent, text, variable) {}

CImageCheckbox::~CImageCheckbox() = default;

// Calling CGenericButton::Paint directly skips CFilterCheckbox's own painting, so the box paints
// as a plain button.
void CImageCheckbox::Paint(ControlDraw& draw) { CGenericButton::Paint(draw); }

void CImageCheckButton::PaintImage(ControlDraw& draw, const RECT& box) {
  // Unchecked, only the frame shows.
  if (IsChecked()) CImageCheckbox::PaintImage(draw, box);
}

CAutoMaskCheckBox::CAutoMaskCheckBox(CGenericContainer* parent, const char16_t* text, CSDKValue* definition)
    : CImageCheckbox(parent, text, definition) {}

// The text is rebuilt into a member on each call, so the returned reference outlives the call and
// follows the checked state at the moment it is asked.
const std::u16string& CAutoMaskCheckBox::GetText() {
  shownText_ = T7[IsChecked() ? Text7::kAutoMaskOn : Text7::kAutoMaskOff];
  return shownText_;
}

void CAutoMaskCheckBox::OnClick(POINT point) {
  // A disabled box returns before the base OnClick, so no command goes out; the test sees none.
  if (!IsEnabled()) return;
  if (IsRadio()) {
    // The value is written only when it differs. SyncValue runs either way, and the test sees a
    // notice only when the value changed.
    if (GetValue() != GetCheckedValue()) SetValue(GetCheckedValue());
    SyncValue();
  } else {
    // The window's handler of the box's command applies the new mode and reports the change itself.
    SetValue(GetValue() == kAutoMaskOn ? kAutoMaskOff : kAutoMaskOn);
  }
  // Every enabled click reaches the base handler, which sends the box's command.
  CGenericButton::OnClick(point);
}

void CAutoMaskCheckBox::Paint(ControlDraw& draw) {
  // The fill is set before the base paint so that this paint uses it.
  SetCheckedFill(*this, draw, IsChecked());
  CImageCheckbox::Paint(draw);
}

COnOffCheckBox::COnOffCheckBox(CGenericContainer* parent, const char16_t* text, CSDKValue* definition)
    : CImageCheckbox(parent, text, definition) {}

const std::u16string& COnOffCheckBox::GetText() {
  shownText_ = T8[IsChecked() ? Text8::kOn : Text8::kOff];
  return shownText_;
}

void COnOffCheckBox::Paint(ControlDraw& draw) {
  SetCheckedFill(*this, draw, IsChecked());
  CImageCheckbox::Paint(draw);
}

CPickerButton::CPickerButton(CGenericContainer* parent, const char16_t* text, int32_t* variable)
    : CImageCheckbox(parent, text, variable) {}

// Units, tens and hundreds are kept, the thousands digit is replaced, and ten-thousands and above
// are kept. For example, 10008 checked in theme 1 gives 8 + 1000 + 10000 = 11008, and 11009
// unchecked gives 9 + 0 + 10000 = 10009.
int PickerImageId(int imageId, int theme, bool checked) {
  const int thousands = theme == 1 && checked ? 1000 : 0;
  return imageId % 1000 + thousands + imageId / 10000 * 10000;
}

void CPickerButton::Paint(ControlDraw& draw) {
  int theme = draw.GetTheme();
  if (CApplication* application = GetApplication()) {
    // When the box has an application, the application's colour theme preference replaces the
    // drawing's theme.
    theme = application->GetPreferences()->GetPreference(PreferenceCode::kColourTheme);
  }
  // The stored id is rewritten on each paint. Because the thousands digit is recomputed, repeated
  // paints don't pile up: 11008 painted unchecked goes back to 10008.
  SetImageId(PickerImageId(GetImageId(), theme, IsChecked()));
  CImageCheckbox::Paint(draw);
}

CImageCheckbox* AddImageCheckbox(CGenericContainer* container, const char16_t* text, int32_t* variable) {
  return AddWithPanelHeight(container, new CImageCheckbox(container, text, variable));
}

CPickerButton* AddPickerButton(CGenericContainer* container, const char16_t* text, int32_t* variable) {
  return AddWithPanelHeight(container, new CPickerButton(container, text, variable));
}

namespace {

template <class Box>
Box* AddBoundBox(CGenericContainer* container, const char16_t* text, FourCharCode code, CSDKValueList* values) {
  // A null list or a missing code returns null before any box is created.
  CSDKValue* value = values != nullptr ? values->FindByKey(code) : nullptr;
  if (value == nullptr) return nullptr;
  // The label is held in a local string so its c_str stays valid through the constructor call.
  const std::u16string label = text != nullptr ? std::u16string(text) : value->GetName();
  return AddWithPanelHeight(container, new Box(container, label.c_str(), value));
}

}  // namespace

COnOffCheckBox* AddOnOffCheckBox(CGenericContainer* container, const char16_t* text, FourCharCode code,
                                 CSDKValueList* values) {
  return AddBoundBox<COnOffCheckBox>(container, text, code, values);
}

CImageCheckButton* AddImageCheckButton(CGenericContainer* container, const char16_t* text, FourCharCode code,
                                       CSDKValueList* values) {
  return AddBoundBox<CImageCheckButton>(container, text, code, values);
}
