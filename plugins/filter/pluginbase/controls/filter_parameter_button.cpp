// Value-bound buttons: writes, and the notice to the dialog.
#include "controls/filter_parameter_button.h"

#include <algorithm>

#include "controls/generic_dialog.h"

CFilterParameterButton::CFilterParameterButton(CGenericContainer* parent, const char16_t* text,
                                               CSDKValue* definition, int style)
    : CGenericButton(parent, text), CValueHolder(definition, style), notifying_(true) {
  // An empty built tooltip falls back to the button text.
  const std::u16string tooltip = BuildTooltipText(*this);
  SetTooltip(tooltip.empty() ? text_.c_str() : tooltip.c_str());
}

CFilterParameterButton::CFilterParameterButton(CGenericContainer* parent, const char16_t* text, int32_t* variable,
                                               int style)
    : CGenericButton(parent, text), CValueHolder(variable, style), notifying_(false) {
  SetTooltip(text_.c_str());
}

void CFilterParameterButton::SetValue(int32_t value) {
  CValueHolder::SetValue(value);
  changed_ = true;
}

// changed_ starts true and SetValue sets it again, so the first sync always reports and rewriting
// an equal value still reports once; buttons over a plain variable never report.
void CFilterParameterButton::SyncValue() {
  const int32_t value = GetValue();
  if (notifying_ && (value != cachedValue_ || changed_)) {
    if (CGenericDialog* dialog = GetDialog()) dialog->OnValuesChanged(0, immediate_, true);
  }
  cachedValue_ = value;
  changed_ = false;
}

void CFilterParameterButton::WriteClamped(long long value) {
  const long long min = GetMin();
  const long long max = GetMax();
  // When max < min the range is inverted and min is written; otherwise the value is clamped, e.g.
  // 120 in 0..100 gives 100.
  SetValue(static_cast<int32_t>(max < min ? min : std::clamp(value, min, max)));
}
