// The services the standalone program gives its application: the toolkit's message box, the About dialog and the
// usage uploader of the standalone deliverable, which logs and uploads only as the application's consent gate
// allows.
#pragma once

#include <optional>

#include "controls/toolkit_services.h"
#include "usage/usage_service_settings.h"

class CStandaloneApplicationServices : public CToolkitApplicationServices {
 public:
  // Without a service given, the uploader reads the service's host and key from the settings tree.
  explicit CStandaloneApplicationServices(std::optional<UsageServiceSettings> service = std::nullopt)
      : service_(std::move(service)) {}
  CUsageInfoUploaderBase* CreateUsageInfoUploader() override;
  // The About dialog without an owner, when the program is asked for its about box.
  CApplicationDialog* CreateMainAboutDialog(CApplication& application) override;

 private:
  std::optional<UsageServiceSettings> service_;
};
