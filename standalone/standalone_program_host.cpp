#include "standalone/standalone_program_host.h"

#include <memory>

#include "platform/os/terminal.h"
#include "platform/text/decimal.h"
#include "platform/text/utf.h"
#include "retouch/engine/vl_function.h"
#include "retouch/face_detector_cv.h"
#include "standalone/addable_standalone_plugin_application.h"
#include "standalone/standalone_filter_services.h"

CStandaloneProgramHost::~CStandaloneProgramHost() {
  if (facePreload_.joinable()) facePreload_.join();
}

bool CStandaloneProgramHost::Load(CFileStandaloneImage* image, std::u16string* failure) {
  if (!facePreload_.joinable()) {
    try {
      facePreload_ = std::thread(fd::PreloadFaceCascade);
    } catch (...) {
      // No thread to be had: the face search reads the cascade itself.
    }
  }
  return image->Load(failure);
}

int CStandaloneProgramHost::RunApplication(int32_t presetSelector, bool noDialog, CInstanceHandover* handover) {
  std::unique_ptr<CStandalonePluginApplication> application;
  if (handover) {
    application = std::make_unique<CAddableStandalonePluginApplication>(OpenImageFiles, presetSelector, noDialog,
                                                                        *handover, *this);
  } else {
    application = std::make_unique<CStandalonePluginApplication>(OpenImageFiles, presetSelector, noDialog);
  }
  bool presetMissing = false;
  bool cancelledBatch = false;
  bool settingsNotSaved = false;
  std::vector<CStandalonePluginApplication::BatchFailure> failures;
  {
    CScopedRunningApplication running(application.get());
    application->AttachFunction(new VLAPIEX::CVLFunction(application.get()));
    application->Run();
    presetMissing = application->IsPresetMissing();
    cancelledBatch = application->BatchRan() && application->IsCancelled();
    failures = application->GetBatchFailures();
    settingsNotSaved = application->LastUsedNotSaved();
    application.reset();
  }

  if (presetMissing) {
    ReportProblem(u"No preset has the id " + vl::text::FormatInteger(presetSelector) +
                  (noDialog ? u"; no image was retouched." : u"; the last used settings apply."));
    if (noDialog) return kExitWrongCommandLine;
  }
  for (const auto& failure : failures) {
    ReportProblem(u"\"" + failure.path + u"\" was not retouched: " + failure.reason + u". The file is unchanged.");
  }
  // The photos are done: the status says how they went.
  if (settingsNotSaved) {
    ReportProblem(u"The settings used could not be saved for the next start (is the disk full?); the settings "
                  u"saved before stay as they were.");
  }
  if (!failures.empty()) return kExitFileProblem;
  if (cancelledBatch) {
    ReportProblem(u"Cancelled: the images not saved before stay unchanged.");
    return kExitFileProblem;
  }
  return 0;
}

void CStandaloneProgramHost::ReportProblem(const std::u16string& message) {
  problems_.push_back(message);
  vl::os::WriteStandardError("Velourette3: " + vl::text::Utf16ToUtf8(message) + "\n");
}

int RunVelouretteProgram(const std::vector<std::u16string>& arguments, CStandaloneProgramHost& host,
                         const CInstanceHandover::Settings& handoverSettings) {
  CProductApplicationServices applicationServices(kStandaloneUsage, host.usageService);
  CStandaloneFilterServices filterServices;
  CScopedApplicationServices installedApplicationServices(&applicationServices);
  VLAPIEX::CScopedFilterFunctionServices installedFilterServices(&filterServices);
  return StandaloneMain(arguments, host, handoverSettings);
}
