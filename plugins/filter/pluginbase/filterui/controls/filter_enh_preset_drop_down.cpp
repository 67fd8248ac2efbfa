// The enhancement preset drop-down.
#include "filterui/controls/filter_enh_preset_drop_down.h"

#include "app/application.h"
#include "app/session.h"
#include "app/values/sdk_value.h"
#include "controls/generic_dialog.h"

CFilterEnhPresetDropDown::CFilterEnhPresetDropDown(CGenericContainer* parent, const char16_t* text,
                                                   int32_t* presetCode)
    : CFilterDropDown(parent, text, presetCode, 0) {}

CFilterEnhPresetDropDown::~CFilterEnhPresetDropDown() = default;

// A disabled drop-down, or the item valued 0, skips straight to the base synchronisation: nothing
// is selected, applied or reported.
void CFilterEnhPresetDropDown::SyncValue() {
  const int32_t preset = GetValue();
  if (IsEnabled() && preset != 0) {
    CGenericDialog* dialog = GetDialog();
    CApplication* application = GetApplication();
    if (application != nullptr) {
      // With no preset-selector parameter, the selection step is skipped but the preset is still
      // applied.
      if (CSDKValue* selector = application->FindParameter(application->GetPresetSelectorCode())) {
        selector->SetValueAt(CSDKValueData::kCommonIndex, preset);
      }
      application->GetSession()->ApplyPreset(preset);
    }
    // The window is told once, with source 0, not immediately, and with a request to update the
    // controls. This happens even without an application.
    if (dialog != nullptr) dialog->OnValuesChanged(0, false, true);
  }
  // Runs last and in every case, after the preset has changed the session.
  CFilterDropDown::SyncValue();
}
