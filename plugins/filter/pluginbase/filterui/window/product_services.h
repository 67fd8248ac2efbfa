// The services a deliverable of the product installs for one run: for the application the toolkit's message box,
// the About dialog and the usage uploader of that deliverable (which logs and uploads only as the application's
// consent gate allows); for the filter the product's filter window, with the deliverable's side of it made by the
// deliverable, the About and Preferences dialogs, documents opened beside the module and warnings in the system's
// message box.
#pragma once

#include <memory>
#include <optional>

#include "controls/toolkit_services.h"
#include "filterui/window/filter_window_host.h"
#include "retouch/engine/vl_function.h"
#include "usage/usage_info_uploader.h"
#include "usage/usage_service_settings.h"

class CProductApplicationServices : public CToolkitApplicationServices {
 public:
  // Without a service given, the uploader reads the service's host and key from the settings tree.
  explicit CProductApplicationServices(const UsageDeliverable& deliverable,
                                       std::optional<UsageServiceSettings> service = std::nullopt)
      : deliverable_(deliverable), service_(std::move(service)) {}
  CUsageInfoUploaderBase* CreateUsageInfoUploader() override;
  // The About dialog without an owner, when the deliverable is asked for its about box.
  CApplicationDialog* CreateMainAboutDialog(CApplication& application) override;

 private:
  UsageDeliverable deliverable_;
  std::optional<UsageServiceSettings> service_;
};

class CProductFilterServices : public VLAPIEX::CFilterFunctionServices {
 public:
  // With batchSettings the Preferences dialog has the standalone program's batch tab.
  explicit CProductFilterServices(bool batchSettings) : batchSettings_(batchSettings) {}

  CApplicationDialog* CreateFilterPanel(CApplication& application, VLAPIEX::CVLFunction& function) override;
  void ApplyValueList(CApplicationDialog& window, const CSDKValueDataList& values) override;
  CApplicationDialog* CreateAboutDialog(CApplication& application) override;
  CApplicationDialog* CreatePreferencesDialog(CApplication& application, VLAPIEX::CVLFunction& function) override;
  bool OpenDocument(CApplicationDialog* window, const std::u16string& name) override;
  void ShowWarningMessage(const std::u16string& text, const std::u16string& caption) override;

 protected:
  // The deliverable's side of a new filter window, or null for none; it lives until the next window is made.
  virtual std::unique_ptr<CFilterWindowHost> MakeWindowHost(CApplication& application) = 0;

 private:
  bool batchSettings_;
  std::unique_ptr<CFilterWindowHost> windowHost_;
};
