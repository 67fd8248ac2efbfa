#include "standalone/image_batch.h"

#include <algorithm>
#include <chrono>

#include "controls/base/text_tables.h"
#include "platform/os/thread.h"
#include "platform/text/decimal.h"
#include "standalone/image_standalone_data_provider.h"
#include "standalone/retouch_size.h"

CImageBatch::CImageBatch(CBatchOwner& owner) : owner_(owner) {}

CImageBatch::~CImageBatch() {
  if (preload_.joinable()) preload_.join();
  if (worker_.joinable()) worker_.join();
  if (fileWork_.saver.joinable()) fileWork_.saver.join();
  if (fileWork_.measurer.joinable()) fileWork_.measurer.join();
  if (fileWork_.loader.joinable()) fileWork_.loader.join();
}

int32_t CImageBatch::OverallProgress(int32_t count, int32_t index, int32_t percent) {
  if (count <= 1) return percent;
  if (percent == 100) return (100 + 100 * index) / count;
  return 100 * index / count + percent / count;
}

void CImageBatch::StartFirstPhoto() {
  PrepareBatch();
  StartFirstLoad();
}

void CImageBatch::PrepareBatch() {
  if (prepared_) return;
  prepared_ = true;
  imageCount_ = owner_.GetRecordCount();
  currentIndex_ = -1;
  workerFinished_ = true;
  owner_.DecideBatchValues();
  for (int32_t index = 0; index < imageCount_; ++index) {
    if (CImageStandaloneDataProvider* provider = owner_.FullImageProvider(index)) provider->SetBatch(this);
  }
  if (imageCount_ > 1) keptMemory_.emplace();
}

void CImageBatch::SetDriver(CImageBatchDriver* driver) {
  std::lock_guard lock(driverMutex_);
  driver_ = driver;
}

bool CImageBatch::IsBatchCancelled() { return Cancelled(); }

void CImageBatch::SetBatchProgress(int percent) {
  std::lock_guard lock(progressMutex_);
  const int32_t overall = OverallProgress(imageCount_, currentIndex_, percent);
  // The bar never moves back.
  if (overall > progress_) progress_ = overall;
}

int32_t CImageBatch::GetProgress() {
  std::lock_guard lock(progressMutex_);
  return progress_;
}

bool CImageBatch::IsComplete() {
  std::lock_guard lock(progressMutex_);
  return completed_;
}

void CImageBatch::WorkerBody() {
  const bool rendered = !Cancelled() && owner_.RenderForBatch();
  int32_t index = -1;
  {
    std::lock_guard lock(progressMutex_);
    index = currentIndex_;
  }
  // Only the output is saved: the photo as loaded goes now, before the save needs memory of its own.
  if (CFileStandaloneImage* image = owner_.ImageAt(index)) image->FreeLoadedPixels();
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

void CImageBatch::RenderSetUpEnded() {
  {
    std::lock_guard lock(setUpMutex_);
    setUpOverFor_ = rendersStarted_;
  }
  setUpEnded_.notify_all();
}

void CImageBatch::WaitForRenderSetUp(int32_t render) {
  std::unique_lock lock(setUpMutex_);
  setUpEnded_.wait(lock, [&] { return setUpOverFor_ >= render; });
}

void CImageBatch::PostAdvance() {
  std::lock_guard lock(driverMutex_);
  // Before the driver begins there is nothing to ask: its start advances the batch.
  if (driver_) driver_->AdvanceSoon();
}

void CImageBatch::StartFileThread(std::thread& slot, std::function<void()> body) {
  ++fileWork_.unfinished;
  slot = std::thread([this, body = std::move(body)] {
    body();
    --fileWork_.unfinished;
    PostAdvance();
  });
}

bool CImageBatch::Cancelled() {
  std::lock_guard lock(progressMutex_);
  return owner_.IsRunCancelled();
}

void CImageBatch::Cancel() {
  std::lock_guard lock(progressMutex_);
  owner_.CancelRun();
}

void CImageBatch::FinishImage(int32_t index, bool save, bool renderSucceeded, std::vector<Failure>& failures,
                              std::vector<int32_t>& saved, int codingThreads) {
  CFileStandaloneImage* image = owner_.ImageAt(index);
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

int32_t CImageBatch::LoadNextImage(int32_t after, std::vector<Failure>& failures) {
  for (int32_t index = after + 1; index < imageCount_ && !Cancelled(); ++index) {
    CFileStandaloneImage* image = owner_.ImageAt(index);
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
    if (!problem) problem = RetouchSizeProblem(image->GetFullImage());
    if (problem) {
      failures.push_back({index, *problem});
      image->FreeFullImage();
      continue;
    }
    return index;
  }
  return -1;
}

void CImageBatch::StartFirstLoad() {
  firstLoadStarted_ = true;
  // The second photo is read meanwhile, so that the first render's round has only the third to read; whether it
  // can be written back and what went wrong is found when its turn to load comes (a failed read is tried again
  // then, and named once).
  if (imageCount_ > 1 && preloadIndex_ < 0) {
    preloadIndex_ = 1;
    if (CFileStandaloneImage* second = owner_.ImageAt(preloadIndex_)) {
      preload_ = std::thread([this, second] {
        std::u16string ignored;
        second->Load(&ignored, &abandonLoads_);
      });
    }
  }
  fileWork_.loadFailures.clear();
  // Read once, before any render: a render rewrites the engine's settings on its own thread, and the photos after
  // the first are measured beside renders.
  startSettings_ = owner_.CurrentStartSettings();
  StartFileThread(fileWork_.loader, [this, settings = startSettings_] {
    const int32_t first = LoadNextImage(-1, fileWork_.loadFailures);
    fileWork_.measured = first;
    fileWork_.loadsEnded = first < 0;
    if (first < 0) return;
    // The first render waits for this; the next photo is read beside that render, as in every round.
    if (settings && !Cancelled()) owner_.MeasureStartAhead(first, *settings);
  });
}

void CImageBatch::StartRender(int32_t index) {
  {
    std::lock_guard lock(progressMutex_);
    currentIndex_ = index;
    workerFinished_ = false;
    renderSucceeded_ = false;
  }
  CFileStandaloneImage* image = owner_.ImageAt(index);
  statusText_ = std::u16string(T7[Text7::kProcessingPrefix]) + vl::text::FormatInteger(index + 1) + u"/" +
                vl::text::FormatInteger(imageCount_) + u" " + image->GetDisplayName() + u"...";
  {
    std::lock_guard lock(driverMutex_);
    if (driver_) driver_->RenderStarting();
  }
  owner_.MakeCurrentForRender(index);
  {
    std::lock_guard lock(setUpMutex_);
    ++rendersStarted_;
  }
  worker_ = std::thread([this] { WorkerBody(); });
}

void CImageBatch::StartFileWork(int32_t finished, bool save, bool renderSucceeded, int32_t rendering) {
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
  const std::optional<VLAPIEX::CVLFunction::StartSettings> settings = startSettings_;
  int32_t render = 0;
  {
    std::lock_guard lock(setUpMutex_);
    render = rendersStarted_;
  }
  auto measure = [this, settings, render](int32_t index) {
    if (index < 0 || !settings) return;
    WaitForRenderSetUp(render);
    if (!Cancelled()) owner_.MeasureStartAhead(index, *settings);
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

int32_t CImageBatch::JoinFileWork() {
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

void CImageBatch::DropLoadedAhead() {
  if (CFileStandaloneImage* image = owner_.ImageAt(loadedAhead_)) image->FreeFullImage();
  loadedAhead_ = -1;
}

CImageBatch::Step CImageBatch::Advance() {
  int32_t finished = -1;
  bool renderSucceeded = false, cancelled = false;
  {
    std::lock_guard lock(progressMutex_);
    if (!workerFinished_ || ending_ || advancing_ || fileWork_.unfinished > 0) return Step::kWaiting;
    ran_ = true;
    finished = currentIndex_;
    renderSucceeded = renderSucceeded_;
    cancelled = owner_.IsRunCancelled();
    advancing_ = true;
  }
  // The worker set its flag as its last step: joining it here cannot wait for a render.
  if (worker_.joinable()) worker_.join();
  // The image loaded and measured beside the render that just ended, or the first one, loaded before any.
  if (finished < 0 && !firstLoadStarted_) {
    StartFirstLoad();
    std::lock_guard lock(progressMutex_);
    advancing_ = false;
    return Step::kWaiting;
  }
  const int32_t next = JoinFileWork();
  // Decided now: an image whose render ended before a cancel is saved, however late its save comes.
  const bool save = !cancelled;
  if (next < 0 || Cancelled()) {
    if (next >= 0) owner_.ImageAt(next)->FreeFullImage();
    DropLoadedAhead();
    // The last save: no render or file work is left beside it, so it has every processor.
    if (finished >= 0) FinishImage(finished, save, renderSucceeded, failures_, saved_, vl::os::ProcessorsToRunOn());
    std::lock_guard lock(progressMutex_);
    ending_ = true;
    completed_ = true;
    advancing_ = false;
    return Step::kEnded;
  }
  StartRender(next);
  StartFileWork(finished, save, renderSucceeded, next);
  std::lock_guard lock(progressMutex_);
  advancing_ = false;
  return Step::kRendering;
}

void CImageBatch::Run(const std::function<void()>& followStep) {
  // Told by the threads that end; a step asked for while the last one ran is not lost.
  class StepSignal : public CImageBatchDriver {
   public:
    void AdvanceSoon() override {
      {
        std::lock_guard lock(mutex_);
        due_ = true;
      }
      wake_.notify_one();
    }
    void WaitUntil(std::chrono::steady_clock::time_point deadline) {
      std::unique_lock lock(mutex_);
      wake_.wait_until(lock, deadline, [this] { return due_; });
      due_ = false;
    }

   private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool due_ = false;
  } signal;
  SetDriver(&signal);
  PrepareBatch();
  // The ticks keep their pace however often the threads wake this one.
  constexpr std::chrono::milliseconds kTick(kTickMilliseconds);
  auto nextTick = std::chrono::steady_clock::now() + kTick;
  for (Step step = Advance(); step != Step::kEnded; step = Advance()) {
    const auto now = std::chrono::steady_clock::now();
    const bool ticked = now >= nextTick;
    if (ticked) nextTick = now + kTick;
    if (ticked || step == Step::kRendering) followStep();
    signal.WaitUntil(nextTick);
  }
  SetDriver(nullptr);
}

void CImageBatch::End() {
  // A photo still being read for a later turn is given up at once; the save of one already rendered goes on.
  abandonLoads_ = true;
  if (worker_.joinable()) worker_.join();
  const int32_t loaded = JoinFileWork();
  if (preload_.joinable()) preload_.join();
  SetDriver(nullptr);
  std::lock_guard lock(progressMutex_);
  // A render cut short by Cancel is not saved; its buffers go, and so do those of an image loaded for later.
  if (!workerFinished_ || owner_.IsRunCancelled()) {
    if (CFileStandaloneImage* image = owner_.ImageAt(currentIndex_)) image->FreeFullImage();
  }
  if (CFileStandaloneImage* image = owner_.ImageAt(loaded)) image->FreeFullImage();
  // Read before the first render and never reached.
  if (preloadIndex_ > currentIndex_) {
    if (CFileStandaloneImage* image = owner_.ImageAt(preloadIndex_)) image->FreeFullImage();
  }
  DropLoadedAhead();
  workerFinished_ = true;
  ending_ = true;
  // Cancelled or cut short: the images after the current one were never the batch's turn, whatever loading them
  // early found.
  if (!completed_) {
    std::erase_if(failures_, [this](const Failure& failure) { return failure.index > currentIndex_; });
  }
  std::stable_sort(failures_.begin(), failures_.end(),
                   [](const Failure& a, const Failure& b) { return a.index < b.index; });
  for (const Failure& failure : failures_) {
    if (CFileStandaloneImage* image = owner_.ImageAt(failure.index))
      owner_.AddBatchFailure(image->GetPath(), failure.reason);
  }
  failures_.clear();
  std::sort(saved_.begin(), saved_.end());
  for (const int32_t index : saved_) {
    if (CFileStandaloneImage* image = owner_.ImageAt(index)) owner_.AddBatchSaved(image->GetPath());
  }
  saved_.clear();
  owner_.DropStartMeasures();
  keptMemory_.reset();
  for (int32_t index = 0; index < owner_.GetRecordCount(); ++index) {
    if (CImageStandaloneDataProvider* provider = owner_.FullImageProvider(index)) provider->SetBatch(nullptr);
  }
}

void CImageBatch::Abandon() {
  End();
  if (CFileStandaloneImage* image = owner_.ImageAt(currentIndex_)) image->FreeFullImage();
}
