#include "standalone/standalone_application_services.h"

#include "usage/usage_info_uploader.h"

CUsageInfoUploaderBase* CStandaloneApplicationServices::CreateUsageInfoUploader() {
  if (service_) return new CUsageInfoUploader(kStandaloneUsage, *service_);
  return new CUsageInfoUploader(kStandaloneUsage);
}
