// The application object of the standalone program: the framework's application for a host that is a list of
// image files. Each open image has a record with a full-image and a preview data provider and the parameter
// values last used with it, so that values stay with their image while the user moves between images. Previews
// for the thumbnails load one at a time on a background thread, reaped by a 50 ms timer on the user-interface
// thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/values/sdk_value_list.h"
#include "controls/base/timer.h"
#include "platform/os/event.h"
#include "platform/os/termination_request.h"
#include "retouch/engine/retouch_function_slot.h"
#include "retouch/engine/vl_function.h"
#include "standalone/batch_owner.h"
#include "standalone/files/standalone_image.h"
#include "standalone/image_standalone_data_provider.h"
#include "standalone/strip/img_btn_image_source.h"

struct CStandaloneImageRecord {
  std::unique_ptr<CImageStandaloneDataProvider> fullImageProvider;
  std::unique_ptr<CImageStandaloneDataProvider> previewProvider;
  // The values last used with the image; empty until the user leaves it or the batch prepares it.
  CSDKValueDataList savedValues;
  // The function's start must run again for this image before it is rendered.
  bool restart = false;
  // That start measured ahead, while the image before rendered; null when it was not.
  std::unique_ptr<VLAPIEX::CStartMeasure> startMeasure;
};

struct CImageLoadRequest {
  int32_t index = 0;
  CImageLoadHandler* handler = nullptr;
  std::unique_ptr<vl::os::Event> completion;
  bool cancelled = false;
  std::thread loader;
};

class CImageBatch;

class CStandalonePluginApplication : public CApplication,
                                     public CImgBtnImageSource,
                                     public CTimer,
                                     public CBatchOwner {
 public:
  // The open-image list is the process's (not owned); a preset selector of -1 means none.
  CStandalonePluginApplication(std::vector<CFileStandaloneImage*>& openImages, int32_t presetSelector,
                               bool noDialog);
  ~CStandalonePluginApplication() override;

  // Attaches the retouch function the program made, kept typed for the start and the render.
  bool AttachRetouchFunction(std::unique_ptr<VLAPIEX::CVLFunction> function) {
    return retouchFunction_.Attach(*this, std::move(function));
  }
  bool AttachFunction(std::unique_ptr<CApplicationFunction> function) override {
    retouchFunction_.Replacing(function.get());
    return CApplication::AttachFunction(std::move(function));
  }

  // Records for the images opened since the last call.
  void AddDataProviders();
  // The user picks an image: with the switch flag its full image is loaded and becomes the one the filter works
  // on, the values of the old image are kept with it and those of the new one restored; a photo too small to be
  // retouched is said so. False when the index names no image or its photo cannot be loaded (the reason in
  // `failure`, where known): the current image stays.
  bool SelectImage(int32_t index, bool switchImage, std::u16string* failure = nullptr);
  // Says in a message that the current photo is too small to be retouched, when it is.
  void TellWhenTooSmall();
  // The function's start runs again for the current image when its record asks for it (from its measure when
  // one was made ahead).
  void StartFunctionIfNeeded();
  // For the batch: the function's start measured for an image that will need it, on the calling thread, while
  // the engine may render another image; the measure waits in the image's record.
  void MeasureStartAhead(int32_t index, const VLAPIEX::CVLFunction::StartSettings& settings) override;
  // The function's start settings, read on the thread that owns it; none without the filter's function.
  std::optional<VLAPIEX::CVLFunction::StartSettings> CurrentStartSettings() override;
  // Drops every measure made ahead that was not used.
  void DropStartMeasures() override;
  // Stops the engine and drops its queued work.
  void ReleaseEngineJobs();

  // The framework's operations as this host answers them.
  void LoadLastUsed() override;
  // The current image is the first one loaded (the entry loads the first that can be).
  void CreateDataProviders() override;
  void ReleaseImages() override;
  VLAPIEX::CImage* GetSourceImage(bool destination, bool force8Bits, VLAPIEX::CImage* auxiliary,
                                  bool forceAlpha) override;
  // GetSourceImage for the image of a provider that need not be the current one.
  VLAPIEX::CImage* MakeSourceImage(CImageStandaloneDataProvider* provider, bool destination, bool force8Bits,
                                   bool forceAlpha);
  VLAPIEX::CImage* GetPreviewImage(int imageIndex) override;
  // A small view image of the current image, made from its loaded preview (the working image's tiles belong to
  // the engine); the rectangle is taken as the whole image.
  VLAPIEX::CImage* MakeViewImage(VLAPIEX::CImage* blockImage, const ImageRect& rect, int size) override;
  void BeforeRenderImage() override { StartFunctionIfNeeded(); }
  // Tell the batch, while one runs.
  void OnRenderTilesRunning() override;
  void OnRenderProgress(int percent) override;
  void BeforeMainDialog() override;
  void AfterMainDialog() override;
  // The images are files read on any thread; meanwhile the window system comes up and the interface font loads.
  bool StartsFunctionBesideWindow() const override { return true; }
  void PrepareWindow() override;
  // The batch after the window (at once without it): every image rendered and written over its file.
  bool Render() override { return RunBatch(); }

  // Renders every open image and writes each over its file; false when the application was or became cancelled.
  // After the window, and without it where a screen shows one, the progress window follows the batch; without the
  // window and a screen the batch runs here, its progress on the terminal.
  virtual bool RunBatch();
  // The batch worker's render of the current image (the function's start first when its record asks for it);
  // true when it produced a complete result.
  virtual bool RenderCurrentImage();
  // The batch while one runs; null otherwise.
  CImageBatch* GetRunningBatch() const { return batch_.load(); }
  // A file the batch could not read, retouch or save, with the reason; reported when the program ends.
  struct BatchFailure {
    std::u16string path;
    std::u16string reason;
  };
  void AddBatchFailure(const std::u16string& path, const std::u16string& reason) override {
    batchFailures_.push_back({path, reason});
  }
  const std::vector<BatchFailure>& GetBatchFailures() const { return batchFailures_; }
  // A file the batch wrote over, in the order of the images.
  void AddBatchSaved(const std::u16string& path) override { batchSaved_.push_back(path); }
  const std::vector<std::u16string>& GetBatchSaved() const { return batchSaved_; }
  // Whether the batch ran at all (its window cannot when none can be made).
  bool BatchRan() const { return batchRan_; }
  // Whether a batch was asked for and began (a cancelled application begins none).
  bool BatchStarted() const { return batchStarted_; }
  // The signal (SIGINT, SIGTERM) that stopped the batch run without a window; 0 when none came.
  int InterruptingSignal() const { return interruptingSignal_; }
  // The command line named a preset that does not exist. Without the window nothing is rendered then.
  bool IsPresetMissing() const { return presetMissing_; }

  bool IsImageLoaded(int index) override;
  void RequestImageLoad(int index, CImageLoadHandler* handler) override;
  void CancelImageLoad(int index) override;
  // The 50 ms tick that reaps a finished preview load and starts the next.
  void OnTimer() override;
  // Drops every queued preview load and abandons the one in progress (before the batch and once the window is
  // closed), so that no loader thread reads an image while it is rendered, saved or deleted and no one waits for a
  // thumbnail nobody will see. The previews stay as loaded; the abandoned one stays unloaded.
  void StopImageLoading();

  // The strip's image source.
  int32_t GetImageCount() const override { return recordCount_; }
  int32_t GetCurrentImageIndex() const override { return currentIndex_; }
  std::u16string GetImageDisplayName(int32_t index) override;
  std::u16string GetImageProblem(int32_t index) override;
  VLAPIEX::CImage* MakeThumbnail(int32_t index, int32_t size) override;
  CImageDataProvider* GetThumbnailProvider(int32_t index) override;

  void SetCurrentImageIndex(int32_t index) { currentIndex_ = index; }
  int32_t GetRecordCount() const override { return recordCount_; }
  CStandaloneImageRecord* GetRecord(int32_t index);
  std::vector<CFileStandaloneImage*>& GetOpenImages() { return openImages_; }
  CFileStandaloneImage* ImageAt(int32_t index) const override;

  // What the batch asks of its owner.
  CImageStandaloneDataProvider* FullImageProvider(int32_t index) override;
  // The image shown takes the values in use; a photo never shown takes them too, or with "Use Last Params" the
  // start values, and has its own faces and skin tone measured before its render.
  void DecideBatchValues() override;
  void MakeCurrentForRender(int32_t index) override;
  bool RenderForBatch() override { return ShouldProcessImage() && RenderCurrentImage(); }
  // A signal that came during a batch without a window cancels it as it comes: the render in hand is not saved.
  bool IsRunCancelled() const override {
    const vl::os::TerminationRequest* request = terminationRequest_.load();
    return IsCancelled() || (request && request->Signal() != 0);
  }
  void CancelRun() override { SetCancelled(true); }

 private:
  void StartLoader(CImageLoadRequest& request);
  // The two ways to run a batch; each returns whether it ran.
  bool RunBatchInWindow(CImageBatch& batch);
  bool RunBatchHere(CImageBatch& batch);

  std::vector<CFileStandaloneImage*>& openImages_;
  VLAPIEX::CRetouchFunctionSlot retouchFunction_;
  int32_t recordCount_ = 0;
  int32_t currentIndex_ = 0;
  std::vector<std::unique_ptr<CStandaloneImageRecord>> records_;
  std::list<CImageLoadRequest> requests_;
  // Set while StopImageLoading waits for the loader: its decode gives up.
  std::atomic<bool> abandonLoads_{false};
  int32_t presetSelector_;
  bool noDialog_;
  std::vector<BatchFailure> batchFailures_;
  std::vector<std::u16string> batchSaved_;
  bool batchRan_ = false;
  bool batchStarted_ = false;
  int interruptingSignal_ = 0;
  // In place while a batch runs without a window.
  std::atomic<const vl::os::TerminationRequest*> terminationRequest_{nullptr};
  // The batch while it runs; read by the rendering thread.
  std::atomic<CImageBatch*> batch_{nullptr};
  bool presetMissing_ = false;
};

// For each live parameter, the value of the same code in the list replaces its value; parameters without one
// keep theirs.
void ApplyValueDataList(CSDKValueList& parameters, const CSDKValueDataList& values);
