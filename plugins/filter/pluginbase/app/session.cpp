/*
 * Moves values between the session's parameters and presets: the last-used file, presets found by
 * id through the owner, and the preset selector, which holds a preset id's low 32 bits. Without an
 * owner, every method does nothing or returns false or 0.
 */
#include "app/session.h"

#include "app/application_function.h"
#include "app/preset.h"
#include "app/preset_file.h"

namespace {

// Selector values are 32-bit: a preset id travels as its low 32 bits.
int32_t SelectorValue(int64_t id) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(id))); }

void AssignMatchingValues(CSDKValueList& parameters, const CSDKValueDataList& values) {
  for (CSDKValue& parameter : parameters) {
    // Only parameters whose code the values hold change, and only their value data; definitions
    // stay as they are.
    if (const CSDKValueData* value = values.FindByKey(parameter.GetCode())) parameter.CSDKValueData::Assign(*value);
  }
}

}  // namespace

void CSession::LoadLastUsed() {
  if (!owner_) return;
  CPreset lastUsed(owner_);
  CSDKValue* selector = parameters_.FindByKey(owner_->GetPresetSelectorCode());
  const std::vector<CPreset>& presets = *owner_->GetPresets();
  // Without a selector or without presets there is nothing to point at; the values are still loaded.
  const bool pointSelector = selector && !presets.empty();
  // The selector points at the first preset before the load, so a missing or damaged file still
  // leaves it on a listed preset.
  if (pointSelector) selector->SetValue(SelectorValue(presets.front().GetId()));
  CPresetFile file;
  std::u16string problem;
  if (!file.Load(lastUsed, true, &problem)) {
    if (!problem.empty()) owner_->ReportSettingsProblem(problem);
    return;
  }
  AssignMatchingValues(parameters_, lastUsed);
  if (!pointSelector) return;
  // The loaded values may have set the selector to an id no longer listed. It goes back to the
  // first preset and moves to the saved id only when FindPresetById finds it.
  selector->SetValue(SelectorValue(presets.front().GetId()));
  if (owner_->FindPresetById(lastUsed.GetId())) selector->SetValue(SelectorValue(lastUsed.GetId()));
}

bool CSession::SaveLastUsed() {
  if (!owner_) return false;
  CPreset lastUsed(owner_);
  const FourCharCode selectorCode = owner_->GetPresetSelectorCode();
  for (const CSDKValue& parameter : parameters_) {
    // The selector's value goes in so that WriteXml writes it as the document's ID.
    if (parameter.GetLevel() == kValueLevelParameter || parameter.GetCode() == selectorCode)
      lastUsed.Append(static_cast<const CSDKValueData&>(parameter));
  }
  CPresetFile file;
  return file.Save(lastUsed, true, true);
}

bool CSession::ApplyPreset(int64_t id) {
  if (!owner_) return false;
  const CPreset* found = owner_->FindPresetById(id);
  if (!found) return false;
  // A copy: applying values through the filter window may reach code that changes the preset list.
  const CPreset preset = *found;
  if (CApplicationFunction* function = owner_->GetFunction()) function->ApplyValues(preset);
  else AssignMatchingValues(parameters_, preset);
  return true;
}

int64_t CSession::GetCurrentPresetId() {
  const CSDKValue* selector = owner_ ? parameters_.FindByKey(owner_->GetPresetSelectorCode()) : nullptr;
  // The value is read unsigned: a selector value of -1 gives 4294967295.
  return selector ? static_cast<int64_t>(static_cast<uint32_t>(selector->GetValue())) : 0;
}

void CSession::SetCurrentPresetId(int64_t id) {
  if (CSDKValue* selector = owner_ ? parameters_.FindByKey(owner_->GetPresetSelectorCode()) : nullptr)
    selector->SetValue(SelectorValue(id));
}
