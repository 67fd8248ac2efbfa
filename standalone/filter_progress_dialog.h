// The batch of the standalone program: every open image is rendered at full size with its own values and written
// over its file, one image at a time, while this dialog shows the progress. One worker thread renders; the moment
// it finishes, the user-interface thread starts the render of the next image (loaded and its start measured
// meanwhile) and hands work to three file threads that run beside the render: one saves and frees the finished
// image, one measures the start of the image after next (loaded in the round before) and one loads the image after
// that. The first round, with nothing loaded ahead, loads and measures the second image and loads the third. The
// measuring waits until the render's set-up (pipeline, skin mask) is over: that set-up keeps few threads busy and
// every render waits for it, while the measure, with all threads at work, is done long before the render is.
// The dialog's timer only refreshes what it shows. The files, their order and the messages are those of one image
// after the other; only the waiting is gone. Before any of this, while the dialog's windows and fonts are made, a
// file thread measures the first image's start, so that the first render begins with it ready. The progress mutex
// orders what the threads share: the progress value, the current index, the worker-finished flag and the
// application's cancelled flag.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/zeroed_memory.h"
#include "standalone/batch_progress.h"
#include "standalone/generic_progress_dialog.h"

class CStandalonePluginApplication;
namespace vl::ui {
class MessageQueue;
}

class CFilterProgressDialog : public CGenericProgressDialog, public CBatchProgress {
 public:
  explicit CFilterProgressDialog(CStandalonePluginApplication& application);
  // Waits for a worker that still runs.
  ~CFilterProgressDialog() override;

  // Before the dialog's windows are made: each image's values decided, its provider reporting here, and the first
  // image read and its start measured on a file thread while the windows and their fonts are made.
  void StartFirstPhoto();
  // The batch prepared unless StartFirstPhoto did it; then the clock starts and the first render follows the first
  // image's start.
  void StartProgress() override;
  // Refreshes the dialog; starts the next render when the one before has ended and nothing did yet.
  void OnTick() override;
  // OK, at the end of the batch or after a cancel (never from the keyboard): the timer stopped, the worker waited
  // for, the providers detached.
  bool CanAcceptOk() override;
  // Cancel: the render in progress finishes and is not saved; the images saved before stay saved.
  bool CanAcceptCancel(bool fromCloseBox) override;

  // On the rendering thread: the current render's set-up is over (its tiles run, or it ended without them).
  void RenderSetUpEnded();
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

  // The batch took its first step (the dialog's loop ran).
  bool HasRun() const { return ran_; }
  int32_t GetImageCount() const { return imageCount_; }
  int32_t GetCurrentIndex() const { return currentIndex_; }
  // The status line without the dialog: "Processing 2/5 name...".
  const std::u16string& GetStatusText() const { return statusText_; }

 private:
  // A file the batch could not read, retouch or save, by its image index: reported in index order at the end, as
  // one image after the other would have met them.
  struct Failure {
    int32_t index = 0;
    std::u16string reason;
  };
  // What the file threads did beside a render: the image one saved and freed, the next one measured (its start,
  // for the next render) and the one after that loaded.
  struct FileWork {
    std::thread saver;
    std::thread measurer;
    std::thread loader;
    // -1 when none.
    int32_t measured = -1;
    int32_t loaded = -1;
    // A loader ran and found no image left.
    bool loadsEnded = false;
    std::vector<Failure> saveFailures;
    std::vector<Failure> loadFailures;
    std::vector<int32_t> saved;
    // Threads started and not at their end yet: the batch advances only once they are, so that the user-interface
    // thread never waits for a codec (a Cancel or a signal would wait with it).
    std::atomic<int> unfinished{0};
  };

  void WorkerBody();
  // Starts `body` on `slot`'s thread; the batch advances as its last step.
  void StartFileThread(std::thread& slot, std::function<void()> body);
  // Asks the user-interface thread to advance the batch, while the dialog lives.
  void PostAdvance();
  // On the user-interface thread, once the worker has finished: the next render starts, the finished image goes
  // to the file thread; the last one is saved here and the dialog ends.
  void AdvanceBatch();
  // Saves the rendered image unless told not to (a cancelled batch, a failed render), and frees it; the image is
  // then among the `saved` or the `failures`. A JPEG is coded on `codingThreads` threads: all of them only where
  // nothing else runs beside the save.
  void FinishImage(int32_t index, bool save, bool renderSucceeded, std::vector<Failure>& failures,
                   std::vector<int32_t>& saved, int codingThreads = 1);
  // Loads the first image after `after` that can be loaded and written back; -1 when none is left.
  int32_t LoadNextImage(int32_t after, std::vector<Failure>& failures);
  // Each image's values decided and its provider reporting here; once.
  void PrepareBatch();
  // On a file thread: the first image that can be read is loaded (the program has read it already) and its start
  // measured.
  void StartFirstLoad();
  void StartRender(int32_t index);
  // Until the set-up of the render numbered `render` is over.
  void WaitForRenderSetUp(int32_t render);
  void StartFileWork(int32_t finished, bool save, bool renderSucceeded, int32_t rendering);
  // Waits for the file threads and keeps what they found; the image measured for the next render, -1 when none.
  int32_t JoinFileWork();
  // Frees an image loaded ahead that will not be rendered.
  void DropLoadedAhead();
  bool Cancelled();
  void EndBatch();
  void ShowTerminalProgress(bool finalLine);

  CStandalonePluginApplication& application_;
  std::mutex progressMutex_;
  int32_t imageCount_ = 0;
  int32_t currentIndex_ = -1;
  bool workerFinished_ = true;
  bool renderSucceeded_ = false;
  bool ending_ = false;
  bool advancing_ = false;
  bool ran_ = false;
  bool completed_ = false;
  std::thread worker_;
  // Renders started, and the number of the last one whose set-up is over.
  int32_t rendersStarted_ = 0;
  std::mutex setUpMutex_;
  std::condition_variable setUpEnded_;
  int32_t setUpOverFor_ = 0;
  FileWork fileWork_;
  // Loaded in the round before, to be measured in the next; -1 when none.
  int32_t loadedAhead_ = -1;
  // The first image is being loaded (on a file thread, before any render).
  bool firstLoadStarted_ = false;
  // Set when the batch ends: loads for later turns give up.
  std::atomic<bool> abandonLoads_{false};
  // Every image after the last one loaded failed or none is left: nothing more is loaded.
  bool loadsEnded_ = false;
  std::vector<Failure> failures_;
  // The images written over their files, by index.
  std::vector<int32_t> saved_;
  // Photo after photo the renders ask for images of the same sizes: what one frees serves the next.
  std::optional<vl::os::PixelBlockKeeper> keptMemory_;
  bool prepared_ = false;
  // The second image, read beside the first one's start before the first render; joined by the load that reaches
  // it (or when the batch ends).
  int32_t preloadIndex_ = -1;
  std::thread preload_;
  // The posted call that advances the batch runs only while the dialog lives. Both are set when the dialog's loop
  // begins; a file thread that ends before that posts nothing.
  std::mutex postMutex_;
  std::shared_ptr<CFilterProgressDialog*> self_;
  std::shared_ptr<vl::ui::MessageQueue> uiQueue_;
  std::u16string statusText_;
  bool terminal_ = false;
  std::string lastTerminalLine_;
};
