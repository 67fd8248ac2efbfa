// What the program's entry needs of the image files and of the application, as the program itself has them: real
// image files, the application of the right kind with the filter's function, and problems told on the terminal.
// After a run every file the batch could not read, retouch or save is named with the reason (and, when the batch
// followed the filter window, once more in a message), and the exit status says that not every image was
// retouched.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "standalone/batch_end_message.h"
#include "standalone/entry/standalone_entry.h"
#include "standalone/files/standalone_image.h"
#include "usage/usage_service_settings.h"

class CApplication;
class CStandalonePluginApplication;

namespace VLAPIEX {
class CVLFunction;
}  // namespace VLAPIEX

class CStandaloneProgramHost : public CStandaloneEntryHost {
 public:
  CStandaloneProgramHost() = default;
  CStandaloneProgramHost(const CStandaloneProgramHost&) = delete;
  CStandaloneProgramHost& operator=(const CStandaloneProgramHost&) = delete;
  ~CStandaloneProgramHost() override;

  CFileStandaloneImage* CreateImage() override { return new CFileStandaloneImage(); }
  void SetPath(CFileStandaloneImage* image, const std::u16string& path) override { image->SetPath(path); }
  std::u16string GetPath(const CFileStandaloneImage* image) override { return image->GetPath(); }
  // The first load also starts reading the face cascade on a thread of its own, beside the decode: the start's
  // face search then finds it read.
  bool Load(CFileStandaloneImage* image, std::u16string* failure) override;
  void DeleteImage(CFileStandaloneImage* image) override { delete image; }
  // Named once the photo is saved, on standard error and, after the window, in the end-of-batch message.
  void NoteOtherName(const std::u16string& photo, const std::u16string& otherName) override {
    otherNames_.push_back({photo, otherName});
  }

  int RunApplication(std::vector<CFileStandaloneImage*>& openImages, int32_t presetSelector, bool noDialog,
                     CInstanceHandover* handover) override;
  // On standard error, one line each; also kept for the caller.
  void ReportProblem(const std::u16string& message) override;
  bool Print(const std::u16string& text) override;
  // A window system installed in code or chosen by VL_UI_BACKEND counts as a display.
  bool HasDisplay() override;
  void ImageLeftOut(const std::u16string& path, const std::u16string& reason) override;
  void TellNoImageOpened() override;

  const std::vector<std::u16string>& GetProblems() const { return problems_; }
  // The signal that interrupted the last run's batch without a window, once it has said which photos it saved: the
  // program then ends by it, as it would have at once; 0 when none came.
  int EndingSignal() const { return endingSignal_; }
  // Where the usage statistics go; unset: the service named in the settings tree.
  std::optional<UsageServiceSettings> usageService;

 protected:
  // The filter's function object for the application.
  virtual std::unique_ptr<VLAPIEX::CVLFunction> MakeFunction(CApplication& application);

 private:
  // What became of each photo named, in their order: those left out before the run, then the open images.
  std::vector<BatchVerdict> Verdicts(const std::vector<CFileStandaloneImage*>& openImages,
                                     const CStandalonePluginApplication& application) const;

  std::vector<std::u16string> problems_;
  // Photos that could not be loaded before the run, with the reason.
  std::vector<BatchVerdict> unopened_;
  // Names of photos left out as other names of photos named before them (hard links).
  std::vector<OtherImageName> otherNames_;
  int endingSignal_ = 0;
  std::thread facePreload_;
};

// The program: the services of its windows installed, the entry run over the arguments (the program name first),
// the services removed again. Returns the exit status.
int RunVelouretteProgram(const std::vector<std::u16string>& arguments, CStandaloneProgramHost& host,
                         const CInstanceHandover::Settings& handoverSettings = {});
