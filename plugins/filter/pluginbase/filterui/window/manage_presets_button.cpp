/*
 * Opens the preset manager modally over the button's dialog. For usage groups 2 to 5 it reports
 * whether the manager ended with OK or cancel. It then has the filter window's preset drop-down
 * read the presets again, so presets added, renamed or removed there show at once.
 */
#include "filterui/window/manage_presets_button.h"

#include "app/application.h"
#include "controls/base/text_tables.h"
#include "filterui/presetdialogs/preset_manager_dialog.h"
#include "filterui/presets/filter_preset_drop_down.h"
#include "filterui/window/velourette_filter_mob.h"

CManagePresetsButton::CManagePresetsButton(CGenericContainer* parent, const char16_t* text)
    : CPushButton(parent, text) {}

CManagePresetsButton::~CManagePresetsButton() = default;

void CManagePresetsButton::OnClick(POINT point) {
  (void)point;
  CApplication* application = GetApplication();
  if (!application || !IsEnabled()) return;
  CGenericDialog* window = GetDialog();
  bool accepted = false;
  {
    CPresetManagerDialog dialog(application);
    accepted = dialog.DoModal(window, T7[Text7::kPresetManager], true);
  }
  const int group = application->GetUsageGroup();
  if (group >= 2 && group <= 5) {
    application->SendUsageEvent(u"vl_pr_mn", UsageEventParams{{u"dlg", accepted ? u"ok" : u"cncl"}});
  }
  if (auto* filterWindow = dynamic_cast<CVelouretteFilterMob*>(window)) {
    if (CFilterPresetDropDown* presets = filterWindow->GetPresetDropDown()) presets->Fill();
  }
}
