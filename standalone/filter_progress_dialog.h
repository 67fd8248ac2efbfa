// The batch of the standalone program: every open image is rendered at full size with its own values and written
// over its file, one image at a time, while this dialog shows the progress. Its timer drives the batch on the
// user-interface thread (load the next image, start its render, save the finished one and free it); one worker
// thread renders. The progress mutex orders what the two share: the progress value, the current index, the
// worker-finished flag and the application's cancelled flag.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "standalone/batch_progress.h"
#include "standalone/generic_progress_dialog.h"

class CStandalonePluginApplication;

class CFilterProgressDialog : public CGenericProgressDialog, public CBatchProgress {
 public:
  explicit CFilterProgressDialog(CStandalonePluginApplication& application);
  // Waits for a worker that still runs.
  ~CFilterProgressDialog() override;

  // The batch's preparation: each image's values decided, its provider reporting here; then the clock starts.
  void StartProgress() override;
  void OnTick() override;
  // OK (the end of the batch): the timer stopped, the worker waited for, the providers detached.
  bool CanAcceptOk() override;
  // Cancel: the render in progress finishes and is not saved; the images saved before stay saved.
  bool CanAcceptCancel(bool fromCloseBox) override;

  bool IsBatchCancelled() override;
  void SetBatchProgress(int percent) override;

  // The overall percent while image `index` of `count` is `percent` done: image by image, so that the bar reaches
  // a whole image's share when it is finished.
  static int32_t OverallProgress(int32_t count, int32_t index, int32_t percent);

  // Every image was taken in turn and the dialog ended itself; false when its loop ended before (a cancel, or the
  // window system ending the loop).
  bool IsBatchComplete() const { return completed_; }
  // After a loop that ended before the batch did: the worker waited for, the image it held freed unsaved.
  void AbandonBatch();

  int32_t GetImageCount() const { return imageCount_; }
  int32_t GetCurrentIndex() const { return currentIndex_; }
  // The status line without the dialog: "Processing 2/5 name...".
  const std::u16string& GetStatusText() const { return statusText_; }

 private:
  void WorkerBody();
  // Saves the finished image unless the batch was cancelled or its render failed, and frees it.
  void FinishCurrentImage();
  // Loads the next image that can be loaded; false when none is left.
  bool AdvanceToNextImage();
  void StartWorker();
  void EndBatch();
  void ShowTerminalProgress(bool finalLine);

  CStandalonePluginApplication& application_;
  std::mutex progressMutex_;
  int32_t imageCount_ = 0;
  int32_t currentIndex_ = -1;
  bool workerFinished_ = true;
  bool renderSucceeded_ = false;
  bool ending_ = false;
  bool completed_ = false;
  std::thread worker_;
  std::u16string statusText_;
  bool terminal_ = false;
  std::string lastTerminalLine_;
};
