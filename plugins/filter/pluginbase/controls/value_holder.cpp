// Reading, writing and describing a bound value.
#include "controls/value_holder.h"

#include <algorithm>
#include <cstdio>

#include "app/values/sdk_value.h"
#include "platform/text/utf.h"

CValueHolder::CValueHolder(CSDKValue* definition, int style) : definition_(definition), style_(style) {
  // Style -1 takes the definition's kind, or 0 when there is no definition.
  if (style_ == -1) style_ = definition_ ? definition_->GetKind() : 0;
}

// A variable-bound holder turns style -1 into 0.
CValueHolder::CValueHolder(int32_t* variable, int style) : variable_(variable), style_(style == -1 ? 0 : style) {}

CValueHolder::CValueHolder() = default;

int32_t CValueHolder::GetValue() {
  if (definition_) {
    // An index of -1 reads the definition's single value; any other index reads the indexed entry,
    // creating it when needed.
    if (index_ == -1) return definition_->GetValue();
    return definition_->GetOrCreateValueAt(index_);
  }
  // A holder with neither a definition nor a variable reads 0 and ignores writes.
  return variable_ ? *variable_ : 0;
}

void CValueHolder::SetValue(int32_t value) {
  if (definition_) {
    if (index_ == -1) {
      definition_->SetValue(value);
    } else {
      definition_->SetValueAt(index_, value);
    }
  } else if (variable_) {
    *variable_ = value;
  }
}

// The limits come from the definition when there is one, and otherwise from the raw limits set on
// the holder.
int32_t CValueHolder::GetMax() { return definition_ ? definition_->GetMax() : rawMax_; }
int32_t CValueHolder::GetMin() { return definition_ ? definition_->GetMin() : rawMin_; }

// With a definition the storage is handed to the definition; the holder's own variable is replaced
// only when there is no definition.
void CValueHolder::SetValueStorage(int32_t* storage) {
  if (definition_) {
    definition_->SetValueStorage(storage);
  } else {
    variable_ = storage;
  }
}

void CValueHolder::BuildTooltip(char16_t* out, int capacity) {
  if (!out || capacity <= 0) return;
  std::u16string text;
  if (definition_) {
    const std::u16string& name = definition_->GetDisplayName();
    // Products in 64 bits: a wide range times a large step must not overflow.
    const long long low = static_cast<long long>(definition_->GetMin()) * definition_->GetStep();
    const long long high = static_cast<long long>(definition_->GetMax()) * definition_->GetStep();
    char range[64];
    // Both ends are scaled by the step: min -100, max 100 and step 1 give " (-100...100)", or "
    // (-100%...100%)" in the percent styles; a maximum of 1 shows the name alone.
    if (style_ == kStylePercent || style_ == kStyleSignedPercent) {
      std::snprintf(range, sizeof range, " (%lld%%...%lld%%)", low, high);
      text = name + vl::text::Utf8ToUtf16(range);
    } else if (definition_->GetMax() == 1) {
      text = name;
    } else {
      std::snprintf(range, sizeof range, " (%lld...%lld)", low, high);
      text = name + vl::text::Utf8ToUtf16(range);
    }
    // The formatting buffer holds 300 characters.
    if (text.size() > 299) text.resize(299);
  }
  // Without a definition the output is an empty, terminated string.
  const size_t length = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(text.begin(), length, out);
  out[length] = 0;
}

std::u16string BuildTooltipText(CValueHolder& holder) {
  char16_t buffer[300];
  // The 300 units fit the 299-character cut plus the terminator.
  holder.BuildTooltip(buffer, 300);
  return buffer;
}
