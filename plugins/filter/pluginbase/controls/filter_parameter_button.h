// CFilterParameterButton: the common base of every control that edits a filter parameter or a preference: a
// button bound to one value through its CValueHolder. After each user edit it synchronises: when the value
// differs from what it last reported, or was written since, the owning dialog hears OnValuesChanged once. Values
// changed from elsewhere reach the control by redraw only: every paint reads the current value.
#pragma once

#include "controls/generic_button.h"
#include "controls/value_holder.h"

class CFilterParameterButton : public CGenericButton, public CValueHolder {
 public:
  // Over a definition: the tooltip is built from it (the text when that is empty); the control notifies.
  CFilterParameterButton(CGenericContainer* parent, const char16_t* text, CSDKValue* definition, int style);
  // Over an int variable: the tooltip is the text; the control does not notify.
  CFilterParameterButton(CGenericContainer* parent, const char16_t* text, int32_t* variable, int style);

  virtual bool IsImmediate() { return immediate_; }
  virtual void SetImmediate(bool immediate) { immediate_ = immediate; }
  virtual bool IsNotifying() { return notifying_; }
  virtual void SetNotifying(bool notifying) { notifying_ = notifying; }

  // Writes as the holder does and marks the value changed.
  void SetValue(int32_t value) override;
  // Tells the dialog (source 0, the immediate flag, true) when the value changed since the last report.
  void SyncValue() override;
  bool IsValueBound() override { return true; }

  using CValueHolder::GetValue;

 protected:
  // Value + delta clamped to the range, written.
  void WriteClamped(long long value);

 private:
  // 0xEFFF: no value was reported yet, so the first synchronisation reports.
  int32_t cachedValue_ = 0xEFFF;
  bool changed_ = true;
  bool immediate_ = false;
  bool notifying_;
};
