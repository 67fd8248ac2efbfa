// The batch of the standalone program: every open image is rendered at full size with its own values and written
// over its file, one image at a time. One worker thread renders; the moment it finishes, the driving thread starts
// the render of the next image (loaded and its start measured meanwhile) and hands work to three file threads that
// run beside the render: one saves and frees the finished image, one measures the start of the image after next
// (loaded in the round before) and one loads the image after that. The first round, with nothing loaded ahead,
// loads and measures the second image and loads the third. The measuring waits until the render's set-up
// (pipeline, skin mask) is over: that set-up keeps few threads busy and every render waits for it, while the
// measure, with all threads at work, is done long before the render is. The files, their order and the messages
// are those of one image after the other; only the waiting is gone. Before any of this, while the progress
// window's windows and fonts are made, a file thread measures the first image's start, so that the first render
// begins with it ready. The progress mutex orders what the threads share: the progress value, the current index,
// the worker-finished flag and the owner's cancelled flag.
//
// Nothing here knows a window. A driver is told, from any thread, that the batch can take its next step, and takes
// it on its own thread: the progress window's loop, or Run on the calling thread when no window is shown. The
// progress window and the terminal's progress line only read the progress and the status line, and cancel.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/zeroed_memory.h"
#include "standalone/batch_owner.h"
#include "standalone/batch_progress.h"

// Takes the batch's steps on one thread.
class CImageBatchDriver {
 public:
  virtual ~CImageBatchDriver() = default;
  // From any thread: CImageBatch::Advance is due on the driving thread.
  virtual void AdvanceSoon() = 0;
  // On the driving thread, as a render begins: the status line names its image, and the progress counts the images
  // before it done.
  virtual void RenderStarting() {}
};

class CImageBatch : public CBatchProgress {
 public:
  // Without a window the terminal's line is refreshed as often as the window's would be.
  static constexpr int kTickMilliseconds = 500;

  explicit CImageBatch(CBatchOwner& owner);
  // Waits for the threads that still run.
  ~CImageBatch() override;
  CImageBatch(const CImageBatch&) = delete;
  CImageBatch& operator=(const CImageBatch&) = delete;

  // Each image's values decided, its provider reporting here, and the first image read and its start measured on
  // a file thread (while a progress window, say, is made).
  void StartFirstPhoto();
  // Who takes the steps from now on; null: nobody (a thread that ends then asks nothing).
  void SetDriver(CImageBatchDriver* driver);
  // What a call of Advance did.
  enum class Step {
    // Nothing was due (or only the first photo's load began): a render or a file thread still runs.
    kWaiting,
    // The next render started, and the file threads beside it.
    kRendering,
    // The last image was saved, or the batch was cancelled: it is complete and wants End.
    kEnded,
  };
  // On the driving thread: the next render starts when the one before has ended and the file threads with it, the
  // finished image goes to a file thread; the last one is saved here.
  Step Advance();
  // Without a window: drives the batch on the calling thread until it is complete, each step as soon as it is
  // due; `followStep` runs after every render started and every tick, as a window's timer would refresh it. End is
  // the caller's.
  void Run(const std::function<void()>& followStep);
  // The render in progress finishes and is not saved; the images saved before stay saved.
  void Cancel();
  // The threads waited for, a render cut short or a cancelled one freed unsaved, what became of each photo told to
  // the owner in the order of the images, the providers detached.
  void End();
  // After a loop that ended before the batch did: ended, and the image the worker held freed unsaved.
  void Abandon();

  // On the rendering thread: the current render's set-up is over (its tiles run, or it ended without them).
  void RenderSetUpEnded();
  bool IsBatchCancelled() override;
  void SetBatchProgress(int percent) override;

  // The overall percent while image `index` of `count` is `percent` done: image by image, so that the bar reaches
  // a whole image's share when it is finished.
  static int32_t OverallProgress(int32_t count, int32_t index, int32_t percent);

  // Percent of the whole batch done; it never moves back.
  int32_t GetProgress();
  // Every image was taken in turn.
  bool IsComplete();
  // The batch took its first step.
  bool HasRun() const { return ran_; }
  int32_t GetImageCount() const { return imageCount_; }
  int32_t GetCurrentIndex() const { return currentIndex_; }
  // "Processing 2/5 name..." once a render has started; on the driving thread.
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
    // Threads started and not at their end yet: the batch advances only once they are, so that the driving thread
    // never waits for a codec (a Cancel or a signal would wait with it).
    std::atomic<int> unfinished{0};
  };

  void WorkerBody();
  // Starts `body` on `slot`'s thread; the driver is asked to advance as its last step.
  void StartFileThread(std::thread& slot, std::function<void()> body);
  void PostAdvance();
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

  CBatchOwner& owner_;
  std::mutex progressMutex_;
  int32_t imageCount_ = 0;
  int32_t currentIndex_ = -1;
  int32_t progress_ = 0;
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
  // What measuring a photo's start needs, read as the first load begins.
  std::optional<VLAPIEX::CVLFunction::StartSettings> startSettings_;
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
  // A thread that ends asks the driver for the next step only while there is one.
  std::mutex driverMutex_;
  CImageBatchDriver* driver_ = nullptr;
  std::u16string statusText_;
};
