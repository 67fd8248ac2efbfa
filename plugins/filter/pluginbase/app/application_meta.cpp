/*
 * Forwards each definition step to the owning application: the handed-in parameter table, the
 * shared preference table and the built-in presets. With no owner, each step does nothing and
 * FindParameter returns null.
 */
#include "app/application_meta.h"

#include "app/application.h"
#include "app/builtin_presets.h"
#include "app/preference_table.h"

void CVLApplicationMeta::DefineParameters() {
  CApplication* owner = GetOwner();
  // A null table pointer is allowed and leaves the session without parameters.
  if (owner && defineParameters_) defineParameters_(*owner);
}

void CVLApplicationMeta::DefinePreferences() {
  if (CApplication* owner = GetOwner()) DefinePreferenceTable(*owner->GetPreferences());
}

void CVLApplicationMeta::DefineBuiltInPresets(std::u16string_view group) {
  if (CApplication* owner = GetOwner()) DefineBuiltInPresetTable(*owner, group);
}

CSDKValue* CVLApplicationMeta::FindParameter(FourCharCode code) const {
  CApplication* owner = GetOwner();
  return owner ? owner->FindParameter(code) : nullptr;
}
