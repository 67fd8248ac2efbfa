#include "standalone/filter_progress_dialog.h"

#include "controls/base/text_tables.h"
#include "controls/filter_label.h"
#include "platform/os/terminal.h"
#include "platform/text/decimal.h"
#include "platform/text/utf.h"
#include "standalone/standalone_plugin_application.h"

CFilterProgressDialog::CFilterProgressDialog(CStandalonePluginApplication& application)
    : CGenericProgressDialog(&application), application_(application) {}

CFilterProgressDialog::~CFilterProgressDialog() {
  if (worker_.joinable()) worker_.join();
}

int32_t CFilterProgressDialog::OverallProgress(int32_t count, int32_t index, int32_t percent) {
  if (count <= 1) return percent;
  if (percent == 100) return (100 + 100 * index) / count;
  return 100 * index / count + percent / count;
}

void CFilterProgressDialog::StartProgress() {
  imageCount_ = application_.GetRecordCount();
  currentIndex_ = -1;
  workerFinished_ = true;
  terminal_ = vl::os::IsStandardErrorTerminal();
  const bool useLastParameters = application_.GetPreferences()->GetPreference(FourCC("prBo")) != 0;
  CSession* session = application_.GetSession();
  const CSDKValueList& live = *session->GetParameters();
  for (int32_t index = 0; index < imageCount_; ++index) {
    CStandaloneImageRecord* record = application_.GetRecord(index);
    if (!record) continue;
    if (index == application_.GetCurrentImageIndex()) {
      record->savedValues.AssignFromValues(live);
      // Without the window the framework never started the function on this image: its faces and skin tone
      // have not been measured yet.
      if (application_.IsSilent()) record->restart = true;
    } else if (record->savedValues.empty()) {
      if (useLastParameters) {
        record->savedValues = *session->GetStoredValues();
      } else {
        record->savedValues.AssignFromValues(live);
        record->restart = true;
      }
    }
    if (record->fullImageProvider) record->fullImageProvider->SetProgressDialog(this);
  }
  CGenericProgressDialog::StartProgress();
}

bool CFilterProgressDialog::IsBatchCancelled() {
  std::lock_guard lock(progressMutex_);
  return application_.IsCancelled();
}

void CFilterProgressDialog::SetBatchProgress(int percent) {
  std::lock_guard lock(progressMutex_);
  const int32_t overall = OverallProgress(imageCount_, currentIndex_, percent);
  // The bar never moves back.
  if (overall > progress_) progress_ = overall;
}

void CFilterProgressDialog::WorkerBody() {
  bool cancelled = false;
  {
    std::lock_guard lock(progressMutex_);
    cancelled = application_.IsCancelled();
  }
  const bool rendered = !cancelled && application_.ShouldProcessImage() && application_.RenderCurrentImage();
  std::lock_guard lock(progressMutex_);
  renderSucceeded_ = rendered;
  workerFinished_ = true;
}

void CFilterProgressDialog::FinishCurrentImage() {
  CFileStandaloneImage* image = application_.ImageAt(currentIndex_);
  if (!image) return;
  if (!application_.IsCancelled()) {
    std::u16string failure;
    if (!renderSucceeded_) {
      application_.AddBatchFailure(image->GetPath(), u"it could not be retouched (too small, or the render failed)");
    } else if (!image->Save(&failure)) {
      application_.AddBatchFailure(image->GetPath(), failure.empty() ? u"it could not be saved" : failure);
    }
  }
  image->FreeFullImage();
}

bool CFilterProgressDialog::AdvanceToNextImage() {
  while (!application_.IsCancelled() && currentIndex_ < imageCount_ - 1) {
    ++currentIndex_;
    CFileStandaloneImage* image = application_.ImageAt(currentIndex_);
    if (!image) continue;
    std::u16string failure;
    if (!image->Load(&failure)) {
      application_.AddBatchFailure(image->GetPath(), failure.empty() ? u"it cannot be read" : failure);
      continue;
    }
    // A photo that could not be written back is not rendered at all.
    if (const std::optional<std::u16string> problem = image->SaveProblem()) {
      application_.AddBatchFailure(image->GetPath(), *problem);
      image->FreeFullImage();
      continue;
    }
    return true;
  }
  return false;
}

void CFilterProgressDialog::StartWorker() {
  if (worker_.joinable()) worker_.join();
  worker_ = std::thread([this] { WorkerBody(); });
}

void CFilterProgressDialog::OnTick() {
  std::unique_lock lock(progressMutex_);
  CGenericProgressDialog::OnTick();
  if (workerFinished_ && !ending_) {
    // The worker set its flag as its last step: joining it here cannot wait for a render.
    if (worker_.joinable()) worker_.join();
    FinishCurrentImage();
    if (!AdvanceToNextImage()) {
      ending_ = true;
      completed_ = true;
      lock.unlock();
      ShowTerminalProgress(true);
      EndWithOk();
      return;
    }
    workerFinished_ = false;
    renderSucceeded_ = false;
    application_.SetCurrentImageIndex(currentIndex_);
    CFileStandaloneImage* image = application_.ImageAt(currentIndex_);
    statusText_ = std::u16string(T7[Text7::kProcessingPrefix]) + vl::text::FormatInteger(currentIndex_ + 1) + u"/" +
                  vl::text::FormatInteger(imageCount_) + u" " + image->GetDisplayName() + u"...";
    if (GetStatusLabel()) GetStatusLabel()->SetText(statusText_.c_str());
    CStandaloneImageRecord* record = application_.GetRecord(currentIndex_);
    application_.SetDataProvider(record->fullImageProvider.get());
    ApplyValueDataList(*application_.GetSession()->GetParameters(), record->savedValues);
    StartWorker();
  }
  lock.unlock();
  ShowTerminalProgress(false);
}

void CFilterProgressDialog::EndBatch() {
  StopTimer();
  if (worker_.joinable()) worker_.join();
  std::lock_guard lock(progressMutex_);
  // A render cut short by Cancel is not saved; its buffers go.
  if (!workerFinished_ || application_.IsCancelled()) {
    if (CFileStandaloneImage* image = application_.ImageAt(currentIndex_)) image->FreeFullImage();
  }
  workerFinished_ = true;
  ending_ = true;
  for (int32_t index = 0; index < application_.GetRecordCount(); ++index) {
    CStandaloneImageRecord* record = application_.GetRecord(index);
    if (record && record->fullImageProvider) record->fullImageProvider->SetProgressDialog(nullptr);
  }
}

void CFilterProgressDialog::AbandonBatch() {
  EndBatch();
  if (CFileStandaloneImage* image = application_.ImageAt(currentIndex_)) image->FreeFullImage();
}

bool CFilterProgressDialog::CanAcceptOk() {
  EndBatch();
  return CGenericProgressDialog::CanAcceptOk();
}

bool CFilterProgressDialog::CanAcceptCancel(bool /*fromCloseBox*/) {
  {
    std::lock_guard lock(progressMutex_);
    application_.SetCancelled(true);
  }
  ShowTerminalProgress(true);
  return CanAcceptOk();
}

void CFilterProgressDialog::ShowTerminalProgress(bool finalLine) {
  if (!terminal_ || statusText_.empty()) return;
  int32_t progress = 0;
  {
    std::lock_guard lock(progressMutex_);
    progress = progress_;
  }
  const std::string line = vl::text::Utf16ToUtf8(statusText_) + " " + std::to_string(progress) + "%";
  if (line != lastTerminalLine_) vl::os::WriteStandardError("\r\x1b[K" + line);
  lastTerminalLine_ = line;
  // The last line stays, so that what follows starts on a line of its own.
  if (finalLine) {
    vl::os::WriteStandardError("\n");
    terminal_ = false;
  }
}
