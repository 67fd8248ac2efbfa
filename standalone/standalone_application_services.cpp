/*
 * Makes the About dialog and the standalone usage uploader, each as a new object handed back to
 * the caller.
 */
#include "standalone/standalone_application_services.h"

#include "filterui/appdialogs/about_dialog.h"
#include "usage/usage_info_uploader.h"

CApplicationDialog* CStandaloneApplicationServices::CreateMainAboutDialog(CApplication& application) {
  return new CMainAboutDialog(&application);
}

CUsageInfoUploaderBase* CStandaloneApplicationServices::CreateUsageInfoUploader() {
  // A given service configures the uploader; otherwise only the usage kind is passed.
  if (service_) return new CUsageInfoUploader(kStandaloneUsage, *service_);
  return new CUsageInfoUploader(kStandaloneUsage);
}
