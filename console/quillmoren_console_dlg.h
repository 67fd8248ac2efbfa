// The console's dialog: the preset manager of the filter chosen in its "Plugin:" chooser, with two buttons that
// play the filter's event with the selected preset: Run Preset silently, Open Filter with the filter's own window.
// It manages the presets and preferences in the chosen filter's own settings folder, through an application it
// owns (the preset application); a second application of its own (the theme application) holds the theme of its
// controls and is the module's running application while the dialog exists, with the toolkit's services installed
// (the chooser opens its list through them). Renaming and notes stay disabled.
#pragma once

#include <memory>
#include <string>

#include "app/application_dialog.h"
#include "app/values/sdk_value.h"
#include "console/console_application.h"
#include "controls/filter_drop_down.h"
#include "controls/push_button.h"
#include "controls/toolkit_services.h"
#include "filterui/presetdialogs/preset_manager_dialog.h"

class CConsoleHost;
class CQuillmorenConsoleDlg;

// The chooser of the filter: every use of it ends in the dialog's SwitchFilter, whether or not an item was picked.
class CPluginCombo : public CFilterDropDown {
 public:
  CPluginCombo(CGenericContainer* parent, CSDKValue* value, CQuillmorenConsoleDlg* dialog);
  void SyncValue() override;

 private:
  CQuillmorenConsoleDlg* dialog_;
};

// Run Preset (silently) or Open Filter (with the filter's window): plays the filter's event with the selected preset.
class CRunPresetPushButton : public CPushButton {
 public:
  enum Mode { kRunPreset = 0, kOpenFilter = 1 };
  CRunPresetPushButton(CGenericContainer* parent, Mode mode);
  void OnClick(POINT point) override;

 private:
  Mode mode_;
};

class CQuillmorenConsoleDlg : public CPresetManagerDialog {
 public:
  // The host the preset buttons play the filter's event on.
  explicit CQuillmorenConsoleDlg(CConsoleHost& host);
  ~CQuillmorenConsoleDlg() override;

  // Once the window exists: its size and layout, then the chosen filter's presets.
  void CreateWindows(bool visible) override;
  void BuildBody(CFilterParamGroup* body) override;
  void UpdateButtons() override;

  // Makes the chooser's filter the current one and shows its preset folder and presets, after asking whether a
  // folder chosen for the previous filter and not yet committed is to be kept.
  void SwitchFilter();
  // Plays the current filter's event with the selected preset's document.
  void RunSelectedPreset(CRunPresetPushButton::Mode mode);

  CPluginCombo* GetChooser() const { return chooser_; }
  CRunPresetPushButton* GetRunPresetButton() const { return runPreset_; }
  CRunPresetPushButton* GetOpenFilterButton() const { return openFilter_; }
  CConsoleApplication* GetThemeApplication() const { return themeApplication_.get(); }
  const char* GetCurrentFilterEvent() const { return currentFilterEvent_; }

 private:
  // Reads the filter's preferences and presets again after the filter ran, keeping the folder shown and the
  // preset of that file selected.
  void ReloadFilterSettings(const std::u16string& selectedPresetFile);

  CConsoleHost& host_;
  // No program installs services for a module: without the toolkit's, a drop-down box has nothing to open its
  // list with.
  CToolkitApplicationServices toolkitServices_;
  CScopedApplicationServices installedServices_{&toolkitServices_};
  CSDKValue pluginValue_;
  const char* currentFilterEvent_ = nullptr;
  CPluginCombo* chooser_ = nullptr;
  CRunPresetPushButton* runPreset_ = nullptr;
  CRunPresetPushButton* openFilter_ = nullptr;
  std::unique_ptr<CConsoleApplication> themeApplication_;
  std::unique_ptr<CConsoleApplication> presetApplication_;
  CApplication* previousApplication_ = nullptr;
};
