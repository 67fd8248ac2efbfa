#include "app/application_meta.h"

#include "app/application.h"
#include "app/builtin_presets.h"
#include "app/preference_table.h"
#include "retouch/filter_parameter_table.h"

void CVLApplicationMeta::DefineParameters() {
  // Only the console attaches the meta object alone, so this is its edition of the table.
  if (CApplication* owner = GetOwner()) DefineFilterParameterTable(*owner, FilterTableEdition::kConsole);
}

void CVLApplicationMeta::DefinePreferences() {
  if (CApplication* owner = GetOwner()) DefinePreferenceTable(*owner);
}

void CVLApplicationMeta::DefineBuiltInPresets(std::u16string_view group) {
  if (CApplication* owner = GetOwner()) DefineBuiltInPresetTable(*owner, group);
}

CSDKValue* CVLApplicationMeta::FindParameter(FourCharCode code) const {
  CApplication* owner = GetOwner();
  return owner ? owner->FindParameter(code) : nullptr;
}
