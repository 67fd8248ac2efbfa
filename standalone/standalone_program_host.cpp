/*
 * Carries out the standalone entry's requests on real image files and a real application: loading
 * files, noting photos left out before the run, running the application and reporting how it went.
 * The first load also starts a background read of the face cascade. RunApplication picks the
 * addable application when a handover is given and runs it inside a scoped running guard. Before
 * the application is destroyed it copies everything it needs: failures, saved paths, save notes,
 * other names of saved photos and the end-of-batch message. Only then does it report problems on
 * standard error, each also kept in problems_, show the message box and choose the exit status.
 * unopened_ and otherNames_ hold one run's notes and are cleared after it.
 */
#include "standalone/standalone_program_host.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "controls/base/text_tables.h"
#include "platform/os/terminal.h"
#include "platform/text/decimal.h"
#include "platform/text/utf.h"
#include "platform/ui/backend.h"
#include "platform/ui/message_box.h"
#include "retouch/engine/vl_function.h"
#include "retouch/face_detector_cv.h"
#include "standalone/addable_standalone_plugin_application.h"
#include "standalone/standalone_filter_services.h"

CStandaloneProgramHost::~CStandaloneProgramHost() {
  // A std::thread that is still joinable when destroyed calls std::terminate, so the preload must
  // be joined first.
  if (facePreload_.joinable()) facePreload_.join();
}

bool CStandaloneProgramHost::Load(CFileStandaloneImage* image, std::u16string* failure) {
  // The thread is never joined before the destructor, so once started it stays joinable and later
  // loads start no second one; if starting it threw, the next load tries again.
  if (!facePreload_.joinable()) {
    try {
      // std::thread's constructor throws std::system_error when no thread can be started; the
      // catch lets the image load go on regardless.
      facePreload_ = std::thread(fd::PreloadFaceCascade);
    } catch (...) {
      // No thread to be had: the face search reads the cascade itself.
    }
  }
  return image->Load(failure);
}

void CStandaloneProgramHost::ImageLeftOut(const std::u16string& path, const std::u16string& reason) {
  // An empty reason becomes a general one, so every verdict and message built from unopened_ gives
  // some reason.
  unopened_.push_back({path, reason.empty() ? u"it cannot be read" : reason});
}

void CStandaloneProgramHost::TellNoImageOpened() {
  vl::ui::MessageBox(vl::ui::WindowHandle::None, NoPhotoOpenedMessage(unopened_), T7[Text7::kProductName],
                     vl::ui::MB_OK | vl::ui::MB_ICONWARNING);
  // Cleared once told, so the same photos are not named again by a later message or verdict list.
  unopened_.clear();
}

bool CStandaloneProgramHost::HasDisplay() { return vl::ui::CanShowWindows(); }

bool CStandaloneProgramHost::Print(const std::u16string& text) {
  const std::string bytes = vl::text::Utf16ToUtf8(text);
  // The write's success is only kept here, so the flush at the next line is still attempted after
  // a short write.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  // False when either the write was short or the flush failed.
  return std::fflush(stdout) == 0 && written;
}

std::unique_ptr<VLAPIEX::CVLFunction> CStandaloneProgramHost::MakeFunction(CApplication& application) {
  return std::make_unique<VLAPIEX::CVLFunction>(&application);
}

std::vector<BatchVerdict> CStandaloneProgramHost::Verdicts(const std::vector<CFileStandaloneImage*>& openImages,
                                                           const CStandalonePluginApplication& application) const {
  // Starting from unopened_ puts the photos left out before the run first, in the order they were
  // noted.
  std::vector<BatchVerdict> verdicts = unopened_;
  const auto& failures = application.GetBatchFailures();
  const auto& saved = application.GetBatchSaved();
  for (const CFileStandaloneImage* image : openImages) {
    const std::u16string& path = image->GetPath();
    // Saved wins over failed: a path found in the saved list gets an empty reason even if it is
    // also among the failures.
    if (std::find(saved.begin(), saved.end(), path) != saved.end()) {
      verdicts.push_back({path, {}});
      continue;
    }
    // When a path failed more than once, the first recorded reason is the one reported.
    const auto failure = std::find_if(failures.begin(), failures.end(),
                                      [&](const auto& candidate) { return candidate.path == path; });
    // A photo neither saved nor failed was not reached before the batch ended.
    verdicts.push_back({path, failure != failures.end() ? failure->reason : u"cancelled before it was saved"});
  }
  return verdicts;
}

int CStandaloneProgramHost::RunApplication(std::vector<CFileStandaloneImage*>& openImages, int32_t presetSelector,
                                           bool noDialog, CInstanceHandover* handover) {
  std::unique_ptr<CStandalonePluginApplication> application;
  // A handover leads to the addable kind, which also receives the handover and this host; without
  // one the plain application is built.
  if (handover) {
    application = std::make_unique<CAddableStandalonePluginApplication>(openImages, presetSelector, noDialog,
                                                                        *handover, *this);
  } else {
    application = std::make_unique<CStandalonePluginApplication>(openImages, presetSelector, noDialog);
  }
  // These locals outlive the application: everything later reported is copied into them inside the
  // block, because application.reset() destroys it before any reporting.
  bool presetMissing = false;
  bool cancelledBatch = false;
  bool settingsNotSaved = false;
  std::vector<CStandalonePluginApplication::BatchFailure> failures;
  std::vector<std::u16string> saved;
  std::vector<std::pair<std::u16string, std::u16string>> saveNotes;
  std::vector<OtherImageName> leftWithOldPicture;
  std::u16string endMessage;
  size_t photoCount = 0;
  {
    CScopedRunningApplication running(application.get());
    application->AttachRetouchFunction(MakeFunction(*application));
    application->Run();
    presetMissing = application->IsPresetMissing();
    // A cancel counts only when a batch actually ran; closing the window without starting one is
    // not a cancelled batch.
    cancelledBatch = application->BatchRan() && application->IsCancelled();
    // Kept in the member so EndingSignal() can give it after the run.
    endingSignal_ = application->InterruptingSignal();
    failures = application->GetBatchFailures();
    saved = application->GetBatchSaved();
    for (const CFileStandaloneImage* image : openImages) {
      // Only photos that were saved have their save notes reported; a note on an unsaved photo is
      // dropped.
      const bool wasSaved = std::find(saved.begin(), saved.end(), image->GetPath()) != saved.end();
      if (wasSaved && !image->GetSaveNote().empty()) saveNotes.emplace_back(image->GetPath(), image->GetSaveNote());
    }
    // The other names of a saved photo still lead to the file it replaced, and show the old picture.
    for (const OtherImageName& other : otherNames_) {
      if (std::find(saved.begin(), saved.end(), other.photo) != saved.end()) leftWithOldPicture.push_back(other);
    }
    settingsNotSaved = application->LastUsedNotSaved();
    // Must run before application.reset() and before unopened_ is cleared, since it reads both.
    const std::vector<BatchVerdict> verdicts = Verdicts(openImages, *application);
    // Counts photos left out before the run plus the open images: one unreadable and three open
    // give 4, so a cancel may read "Cancelled after saving 2 of 4 photos".
    photoCount = verdicts.size();
    // The message is built only when the window was used and a batch started; a run without the
    // dialog reports on standard error alone.
    if (!noDialog && application->BatchStarted()) {
      std::vector<BatchVerdict> otherNames;
      for (const OtherImageName& other : leftWithOldPicture)
        otherNames.push_back({other.otherName, u"another name of \"" + other.photo + u"\""});
      endMessage = BatchEndMessage(verdicts, cancelledBatch, otherNames);
    }
    application.reset();
  }
  // Told now: the next run has photos of its own.
  unopened_.clear();
  otherNames_.clear();

  if (presetMissing) {
    ReportProblem(u"No preset has the id " + vl::text::FormatInteger(presetSelector) +
                  (noDialog ? u"; no image was retouched." : u"; the last used settings apply."));
    // Without the dialog a missing preset ends here with kExitWrongCommandLine, before any failure
    // or note is reported; with the dialog the run goes on with the last used settings.
    if (noDialog) return kExitWrongCommandLine;
  }
  for (const auto& failure : failures) {
    ReportProblem(u"\"" + failure.path + u"\" was not retouched: " + failure.reason + u". The file is unchanged.");
  }
  for (const auto& [path, note] : saveNotes) ReportProblem(u"\"" + path + u"\" was saved " + note + u".");
  for (const OtherImageName& other : leftWithOldPicture) {
    ReportProblem(u"\"" + other.otherName + u"\" names the same file as \"" + other.photo +
                  u"\" (a hard link): the retouched photo was saved under \"" + other.photo + u"\" only, and \"" +
                  other.otherName + u"\" was left with the old picture.");
  }
  // The photos are done: the status says how they went.
  if (settingsNotSaved) {
    ReportProblem(u"The settings used could not be saved for the next start (is the disk full?); the settings "
                  u"saved before stay as they were.");
  }
  if (cancelledBatch || endingSignal_ != 0) {
    std::u16string names;
    // The first name opens with ` ("` and each later one with `, "`: saving a.jpg then b.jpg gives
    // ` ("a.jpg", "b.jpg"`, closed by the ")" added at the next line.
    for (const std::u16string& path : saved) names += (names.empty() ? u" (\"" : u", \"") + path + u"\"";
    // The interrupted wording takes precedence when both a signal and a cancel occurred.
    ReportProblem((endingSignal_ != 0 ? u"Interrupted after saving " : u"Cancelled after saving ") +
                  vl::text::FormatInteger(static_cast<int64_t>(saved.size())) + u" of " +
                  vl::text::FormatInteger(static_cast<int64_t>(photoCount)) + u" photos" +
                  (names.empty() ? u"" : names + u")") + u"; the others stay unchanged.");
  }
  // Told the window's user too: the window has closed, and the terminal is seldom watched.
  if (!endMessage.empty()) {
    vl::ui::MessageBox(vl::ui::WindowHandle::None, endMessage, T7[Text7::kProductName],
                       vl::ui::MB_OK | vl::ui::MB_ICONWARNING);
  }
  // Only batch failures or a cancelled batch change the status; an ending signal alone returns 0
  // here and is left for EndingSignal().
  if (!failures.empty() || cancelledBatch) return kExitFileProblem;
  return 0;
}

void CStandaloneProgramHost::ReportProblem(const std::u16string& message) {
  problems_.push_back(message);
  // Each message becomes one UTF-8 line on standard error with the program's name in front.
  vl::os::WriteStandardError("Velourette3: " + vl::text::Utf16ToUtf8(message) + "\n");
}

int RunVelouretteProgram(const std::vector<std::u16string>& arguments, CStandaloneProgramHost& host,
                         const CInstanceHandover::Settings& handoverSettings) {
  // The services are installed by scoped objects for the duration of StandaloneMain and removed in
  // the reverse order of their declaration when it returns.
  CProductApplicationServices applicationServices(kStandaloneUsage, host.usageService);
  CStandaloneFilterServices filterServices;
  CScopedApplicationServices installedApplicationServices(&applicationServices);
  VLAPIEX::CScopedFilterFunctionServices installedFilterServices(&filterServices);
  return StandaloneMain(arguments, host, handoverSettings);
}
