/*
 * Keeps the installed services in an atomic, so any thread reads the pointer last stored.
 */
#include "app/application_dialog.h"

#include <atomic>

namespace {
std::atomic<CApplicationServices*> installedServices{nullptr};
}  // namespace

void SetApplicationServices(CApplicationServices* services) { installedServices.store(services); }

CApplicationServices* GetApplicationServices() { return installedServices.load(); }
