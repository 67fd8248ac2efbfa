#include "standalone/filter_progress_dialog.h"

#include <algorithm>
#include <optional>

#include "controls/base/text_tables.h"
#include "controls/filter_label.h"
#include "platform/os/terminal.h"
#include "platform/os/thread.h"
#include "platform/text/decimal.h"
#include "platform/text/utf.h"
#include "platform/ui/loop/message_queue.h"
#include "standalone/standalone_plugin_application.h"

CFilterProgressDialog::CFilterProgressDialog(CStandalonePluginApplication& application)
    : CGenericProgressDialog(&application), application_(application) {}

CFilterProgressDialog::~CFilterProgressDialog() {
  if (preload_.joinable()) preload_.join();
  if (worker_.joinable()) worker_.join();
  if (fileWork_.saver.joinable()) fileWork_.saver.join();
  if (fileWork_.measurer.joinable()) fileWork_.measurer.join();
  if (fileWork_.loader.joinable()) fileWork_.loader.join();
}

int32_t CFilterProgressDialog::OverallProgress(int32_t count, int32_t index, int32_t percent) {
  if (count <= 1) return percent;
  if (percent == 100) return (100 + 100 * index) / count;
  return 100 * index / count + percent / count;
}

void CFilterProgressDialog::StartFirstPhoto() {
  PrepareBatch();
  StartFirstLoad();
}

void CFilterProgressDialog::PrepareBatch() {
  if (prepared_) return;
  prepared_ = true;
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
      }
      // Whichever values it takes, a photo never shown has not had its own faces and skin tone measured: without
      // that it would be retouched with the skin tone of the photo shown last.
      record->restart = true;
    }
    if (record->fullImageProvider) record->fullImageProvider->SetProgressDialog(this);
  }
  if (imageCount_ > 1) keptMemory_.emplace();
}

void CFilterProgressDialog::StartProgress() {
  PrepareBatch();
  CGenericProgressDialog::StartProgress();
  // The first image starts at once, not at the first tick.
  {
    std::lock_guard lock(postMutex_);
    uiQueue_ = vl::ui::MessageQueue::CurrentShared();
    self_ = std::make_shared<CFilterProgressDialog*>(this);
  }
  PostAdvance();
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
  const bool rendered = !Cancelled() && application_.ShouldProcessImage() && application_.RenderCurrentImage();
  int32_t index = -1;
  {
    std::lock_guard lock(progressMutex_);
    index = currentIndex_;
  }
  // Only the output is saved: the photo as loaded goes now, before the save needs memory of its own.
  if (CFileStandaloneImage* image = application_.ImageAt(index)) image->FreeLoadedPixels();
  // A render that failed before its tiles ran has no set-up left either.
  RenderSetUpEnded();
  {
    std::lock_guard lock(progressMutex_);
    renderSucceeded_ = rendered;
    workerFinished_ = true;
  }
  // The next render starts now, not at the next tick.
  PostAdvance();
}

void CFilterProgressDialog::RenderSetUpEnded() {
  {
    std::lock_guard lock(setUpMutex_);
    setUpOverFor_ = rendersStarted_;
  }
  setUpEnded_.notify_all();
}

void CFilterProgressDialog::WaitForRenderSetUp(int32_t render) {
  std::unique_lock lock(setUpMutex_);
  setUpEnded_.wait(lock, [&] { return setUpOverFor_ >= render; });
}

void CFilterProgressDialog::PostAdvance() {
  // The call finds the dialog only while it lives.
  std::weak_ptr<CFilterProgressDialog*> self;
  std::shared_ptr<vl::ui::MessageQueue> queue;
  {
    std::lock_guard lock(postMutex_);
    self = self_;
    queue = uiQueue_;
  }
  // Before the dialog's loop begins there is nothing to ask: its start advances the batch.
  if (!queue) return;
  queue->PostCall([self] {
    if (const std::shared_ptr<CFilterProgressDialog*> dialog = self.lock()) (*dialog)->AdvanceBatch();
  });
}

void CFilterProgressDialog::StartFileThread(std::thread& slot, std::function<void()> body) {
  ++fileWork_.unfinished;
  slot = std::thread([this, body = std::move(body)] {
    body();
    --fileWork_.unfinished;
    PostAdvance();
  });
}

bool CFilterProgressDialog::Cancelled() {
  std::lock_guard lock(progressMutex_);
  return application_.IsCancelled();
}

void CFilterProgressDialog::FinishImage(int32_t index, bool save, bool renderSucceeded,
                                        std::vector<Failure>& failures, std::vector<int32_t>& saved,
                                        int codingThreads) {
  CFileStandaloneImage* image = application_.ImageAt(index);
  if (!image) return;
  if (save) {
    std::u16string failure;
    if (!renderSucceeded) {
      // Photos too small for the retouch never reach it: a render that ended without its result failed.
      failures.push_back({index, u"the render failed"});
    } else if (!image->Save(&failure, codingThreads)) {
      failures.push_back({index, failure.empty() ? u"it could not be saved" : failure});
    } else {
      saved.push_back(index);
    }
  }
  image->FreeFullImage();
}

int32_t CFilterProgressDialog::LoadNextImage(int32_t after, std::vector<Failure>& failures) {
  for (int32_t index = after + 1; index < imageCount_ && !Cancelled(); ++index) {
    CFileStandaloneImage* image = application_.ImageAt(index);
    if (!image) continue;
    // The batch's loads run one after another; the read begun before the first render is the first of them.
    if (index == preloadIndex_ && preload_.joinable()) preload_.join();
    std::u16string failure;
    if (!image->Load(&failure, &abandonLoads_)) {
      if (abandonLoads_) return -1;
      failures.push_back({index, failure.empty() ? u"it cannot be read" : failure});
      continue;
    }
    // A photo that could not be written back, or that is too small to be retouched, is not rendered at all.
    std::optional<std::u16string> problem = image->SaveProblem();
    if (!problem) problem = CStandalonePluginApplication::SizeProblem(image->GetFullImage());
    if (problem) {
      failures.push_back({index, *problem});
      image->FreeFullImage();
      continue;
    }
    return index;
  }
  return -1;
}

void CFilterProgressDialog::StartFirstLoad() {
  firstLoadStarted_ = true;
  // The second photo is read meanwhile, so that the first render's round has only the third to read; whether it
  // can be written back and what went wrong is found when its turn to load comes (a failed read is tried again
  // then, and named once).
  if (imageCount_ > 1 && preloadIndex_ < 0) {
    preloadIndex_ = 1;
    if (CFileStandaloneImage* second = application_.ImageAt(preloadIndex_)) {
      preload_ = std::thread([this, second] {
        std::u16string ignored;
        second->Load(&ignored, &abandonLoads_);
      });
    }
  }
  fileWork_.loadFailures.clear();
  const std::optional<VLAPIEX::CVLFunction::StartSettings> settings = application_.CurrentStartSettings();
  StartFileThread(fileWork_.loader, [this, settings] {
    const int32_t first = LoadNextImage(-1, fileWork_.loadFailures);
    fileWork_.measured = first;
    fileWork_.loadsEnded = first < 0;
    if (first < 0) return;
    // The first render waits for this; the next photo is read beside that render, as in every round.
    if (settings && !Cancelled()) application_.MeasureStartAhead(first, *settings);
  });
}

void CFilterProgressDialog::StartRender(int32_t index) {
  {
    std::lock_guard lock(progressMutex_);
    currentIndex_ = index;
    workerFinished_ = false;
    renderSucceeded_ = false;
  }
  application_.SetCurrentImageIndex(index);
  CFileStandaloneImage* image = application_.ImageAt(index);
  statusText_ = std::u16string(T7[Text7::kProcessingPrefix]) + vl::text::FormatInteger(index + 1) + u"/" +
                vl::text::FormatInteger(imageCount_) + u" " + image->GetDisplayName() + u"...";
  if (GetStatusLabel()) GetStatusLabel()->SetText(statusText_.c_str());
  // The bar says as much as the line above it: the photos before this one are done.
  {
    std::lock_guard lock(progressMutex_);
    ShowProgressOnBar();
  }
  CStandaloneImageRecord* record = application_.GetRecord(index);
  application_.SetDataProvider(record->fullImageProvider.get());
  ApplyValueDataList(*application_.GetSession()->GetParameters(), record->savedValues);
  {
    std::lock_guard lock(setUpMutex_);
    ++rendersStarted_;
  }
  worker_ = std::thread([this] { WorkerBody(); });
}

void CFilterProgressDialog::StartFileWork(int32_t finished, bool save, bool renderSucceeded, int32_t rendering) {
  fileWork_.measured = -1;
  fileWork_.loaded = -1;
  fileWork_.loadsEnded = false;
  fileWork_.saveFailures.clear();
  fileWork_.loadFailures.clear();
  fileWork_.saved.clear();
  // Saving one photo, measuring the next and loading the one after go side by side: none waits for another's
  // codec and disk, and the next render begins at once.
  if (finished >= 0) {
    StartFileThread(fileWork_.saver, [this, finished, save, renderSucceeded] {
      FinishImage(finished, save, renderSucceeded, fileWork_.saveFailures, fileWork_.saved);
    });
  }
  const std::optional<VLAPIEX::CVLFunction::StartSettings> settings = application_.CurrentStartSettings();
  int32_t render = 0;
  {
    std::lock_guard lock(setUpMutex_);
    render = rendersStarted_;
  }
  auto measure = [this, settings, render](int32_t index) {
    if (index < 0 || !settings) return;
    WaitForRenderSetUp(render);
    if (!Cancelled()) application_.MeasureStartAhead(index, *settings);
  };
  const int32_t ahead = loadedAhead_;
  loadedAhead_ = -1;
  if (ahead >= 0) {
    fileWork_.measured = ahead;
    StartFileThread(fileWork_.measurer, [measure, ahead] { measure(ahead); });
    if (!loadsEnded_) {
      StartFileThread(fileWork_.loader, [this, ahead] {
        fileWork_.loaded = LoadNextImage(ahead, fileWork_.loadFailures);
        fileWork_.loadsEnded = fileWork_.loaded < 0;
      });
    }
  } else if (!loadsEnded_) {
    // Nothing loaded ahead (the first round): the next image is loaded, then measured while the one after loads.
    StartFileThread(fileWork_.loader, [this, rendering, measure] {
      const int32_t next = LoadNextImage(rendering, fileWork_.loadFailures);
      fileWork_.measured = next;
      if (next >= 0) {
        std::thread after([this, next] { fileWork_.loaded = LoadNextImage(next, fileWork_.loadFailures); });
        measure(next);
        after.join();
      }
      fileWork_.loadsEnded = fileWork_.loaded < 0;
    });
  }
}

int32_t CFilterProgressDialog::JoinFileWork() {
  if (!fileWork_.saver.joinable() && !fileWork_.measurer.joinable() && !fileWork_.loader.joinable()) return -1;
  if (fileWork_.saver.joinable()) fileWork_.saver.join();
  if (fileWork_.measurer.joinable()) fileWork_.measurer.join();
  if (fileWork_.loader.joinable()) fileWork_.loader.join();
  for (std::vector<Failure>* found : {&fileWork_.saveFailures, &fileWork_.loadFailures}) {
    failures_.insert(failures_.end(), found->begin(), found->end());
    found->clear();
  }
  saved_.insert(saved_.end(), fileWork_.saved.begin(), fileWork_.saved.end());
  fileWork_.saved.clear();
  if (fileWork_.loadsEnded) loadsEnded_ = true;
  loadedAhead_ = fileWork_.loaded;
  const int32_t measured = fileWork_.measured;
  fileWork_.measured = -1;
  fileWork_.loaded = -1;
  fileWork_.loadsEnded = false;
  return measured;
}

void CFilterProgressDialog::DropLoadedAhead() {
  if (CFileStandaloneImage* image = application_.ImageAt(loadedAhead_)) image->FreeFullImage();
  loadedAhead_ = -1;
}

void CFilterProgressDialog::AdvanceBatch() {
  int32_t finished = -1;
  bool renderSucceeded = false, cancelled = false;
  {
    std::lock_guard lock(progressMutex_);
    if (!workerFinished_ || ending_ || advancing_ || fileWork_.unfinished > 0) return;
    ran_ = true;
    finished = currentIndex_;
    renderSucceeded = renderSucceeded_;
    cancelled = application_.IsCancelled();
    advancing_ = true;
  }
  // The worker set its flag as its last step: joining it here cannot wait for a render.
  if (worker_.joinable()) worker_.join();
  // The image loaded and measured beside the render that just ended, or the first one, loaded before any.
  if (finished < 0 && !firstLoadStarted_) {
    StartFirstLoad();
    std::lock_guard lock(progressMutex_);
    advancing_ = false;
    return;
  }
  const int32_t next = JoinFileWork();
  // Decided now: an image whose render ended before a cancel is saved, however late its save comes.
  const bool save = !cancelled;
  if (next < 0 || Cancelled()) {
    if (next >= 0) application_.ImageAt(next)->FreeFullImage();
    DropLoadedAhead();
    // The last save: no render or file work is left beside it, so it has every processor.
    if (finished >= 0) FinishImage(finished, save, renderSucceeded, failures_, saved_, vl::os::ProcessorsToRunOn());
    {
      std::lock_guard lock(progressMutex_);
      ending_ = true;
      completed_ = true;
      advancing_ = false;
    }
    ShowTerminalProgress(true);
    EndWithOk();
    return;
  }
  StartRender(next);
  StartFileWork(finished, save, renderSucceeded, next);
  {
    std::lock_guard lock(progressMutex_);
    advancing_ = false;
  }
  ShowTerminalProgress(false);
}

void CFilterProgressDialog::OnTick() {
  {
    std::lock_guard lock(progressMutex_);
    CGenericProgressDialog::OnTick();
  }
  AdvanceBatch();
  ShowTerminalProgress(false);
}

void CFilterProgressDialog::EndBatch() {
  StopTimer();
  // A photo still being read for a later turn is given up at once; the save of one already rendered goes on.
  abandonLoads_ = true;
  if (worker_.joinable()) worker_.join();
  const int32_t loaded = JoinFileWork();
  if (preload_.joinable()) preload_.join();
  std::lock_guard lock(progressMutex_);
  // A render cut short by Cancel is not saved; its buffers go, and so do those of an image loaded for later.
  if (!workerFinished_ || application_.IsCancelled()) {
    if (CFileStandaloneImage* image = application_.ImageAt(currentIndex_)) image->FreeFullImage();
  }
  if (CFileStandaloneImage* image = application_.ImageAt(loaded)) image->FreeFullImage();
  // Read before the first render and never reached.
  if (preloadIndex_ > currentIndex_) {
    if (CFileStandaloneImage* image = application_.ImageAt(preloadIndex_)) image->FreeFullImage();
  }
  DropLoadedAhead();
  workerFinished_ = true;
  ending_ = true;
  {
    std::lock_guard postLock(postMutex_);
    self_.reset();
  }
  // Cancelled or cut short: the images after the current one were never the batch's turn, whatever loading them
  // early found.
  if (!completed_) {
    std::erase_if(failures_, [this](const Failure& failure) { return failure.index > currentIndex_; });
  }
  std::stable_sort(failures_.begin(), failures_.end(),
                   [](const Failure& a, const Failure& b) { return a.index < b.index; });
  for (const Failure& failure : failures_) {
    if (CFileStandaloneImage* image = application_.ImageAt(failure.index))
      application_.AddBatchFailure(image->GetPath(), failure.reason);
  }
  failures_.clear();
  std::sort(saved_.begin(), saved_.end());
  for (const int32_t index : saved_) {
    if (CFileStandaloneImage* image = application_.ImageAt(index)) application_.AddBatchSaved(image->GetPath());
  }
  saved_.clear();
  application_.DropStartMeasures();
  keptMemory_.reset();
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
  // The window offers only Cancel: Enter (held on from the OK of the filter window before it, say) must not end the
  // batch under the photos still to do. Its end and Cancel close it.
  {
    std::lock_guard lock(progressMutex_);
    if (!completed_ && !application_.IsCancelled()) return false;
  }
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
