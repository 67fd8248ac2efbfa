// CImageViewer: the zoomable, pannable before/after image control of the filter window. It shows the unprocessed
// picture and the live preview in one pane or in two panes side by side or one above the other, a progress box
// while the preview is computed, and fading "Before"/"After" labels after a layout change.
//
// The preview is produced by three engines (100 %, 50 % and 25 % of the source) on the viewer's own worker pool;
// only the engine of the current zoom level runs, started by the paint after a change. Finished engine tiles are
// scaled into the after view tile by tile with the same bilinear processor that scales the before view, so both
// panes show the same geometry. Everything here runs on the user-interface thread; workers only run tile kernels.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/values/sdk_value_list.h"
#include "controls/base/timer.h"
#include "controls/generic_button.h"
#include "filterui/viewer/image_viewer_owner.h"
#include "image/image.h"
#include "image/image_pyramid.h"
#include "processing/image_processor.h"
#include "processing/image_processor_thread_controller.h"
#include "processing/thread_handler.h"

class CApplication;
class CProcessingParams;

namespace VLAPIEX {
class CImageVLFilterMob;
class CVLFunction;
}

class CImageViewer : public CGenericButton, public CThreadHandler {
 public:
  static constexpr int kBeforePyramidLevels = 6;
  static constexpr int kAfterPyramidLevels = 4;
  static constexpr int kLabelCountdown = 10;
  // Cursor resources.
  static constexpr int kCursorOpenHand = 129;
  static constexpr int kCursorClosedHand = 130;
  static constexpr int kCursorZoomIn = 133;
  static constexpr int kCursorZoomOut = 134;

  // The layout buttons' handlers: each sets its mode (vertical split, full window, horizontal split) on the viewer
  // it is given; empty until the owner attaches it to its button.
  class _CModeHandler : public CControlActionHandler {
   public:
    explicit _CModeHandler(int mode) : mode_(mode) {}
    bool HandleAction(CGenericControl* sender, intptr_t parameter, int kind) override;
    CImageViewer* viewer = nullptr;

   private:
    int mode_;
  };
  class _CVModeHandler final : public _CModeHandler {
   public:
    _CVModeHandler() : _CModeHandler(2) {}
  };
  class _CFModeHandler final : public _CModeHandler {
   public:
    _CFModeHandler() : _CModeHandler(0) {}
  };
  class _CHModeHandler final : public _CModeHandler {
   public:
    _CHModeHandler() : _CModeHandler(1) {}
  };
  _CVModeHandler vModeHandler;
  _CFModeHandler fModeHandler;
  _CHModeHandler hModeHandler;

  CImageViewer(CGenericContainer* parent, const char16_t* text);
  ~CImageViewer() override;
  CImageViewer(const CImageViewer&) = delete;
  CImageViewer& operator=(const CImageViewer&) = delete;

  void SetOwner(CImageViewerOwner* owner) { owner_ = owner; }
  // The zoom bar (not owned, may be null) is redrawn with the viewer after zoom, scroll and layout changes.
  void SetZoomBar(CGenericControl* zoomBar) { zoomBar_ = zoomBar; }

  virtual bool IsShowingImages() { return imagesShown_; }
  virtual void SetShowingImages(bool shown) { imagesShown_ = shown; }
  virtual bool IsDisplayPending() { return displayPending_; }
  virtual void SetDisplayPending(bool pending) { displayPending_ = pending; }
  virtual bool IsWorkFinished() { return workFinished_; }
  virtual void SetWorkFinished(bool finished) { workFinished_ = finished; }
  virtual bool IsZoomInKeyDown();
  virtual bool IsZoomOutKeyDown();
  virtual bool IsPanKeyDown();

  // Zoom: percent with an optional anchor in client coordinates; wait runs the first display scaling on the
  // calling thread.
  virtual void SetZoomPercent(int percent, const POINT* anchor, bool wait);
  virtual void ZoomToRect(const RECT& imageRect);
  virtual float GetBestFitZoom();
  int GetZoomPercent() const;
  int32_t GetZoom() const { return zoom_; }
  void ZoomIn(const POINT* point);
  void ZoomOut(const POINT* point);
  // Recentres and redraws the viewer and the zoom bar.
  void Refresh() override;
  // A picture shown at its best fit is fitted again into the new pane (a maximised or resized window); any other
  // zoom stays.
  void SetRect(const RECT& rect) override;
  // 0 full window, 1 split horizontally (first pane above), 2 split vertically (first pane left).
  void SetSplitMode(int mode);
  int GetSplitMode() const { return splitMode_; }
  int GetLabelCountdown() const { return labelCountdown_; }
  POINT GetPan() const { return pan_; }

  // Preview production.
  // The application whose session, data provider and preferences the previews use, and its function (null: none)
  // whose pyramid and thread count they use: the window's, handed over by whoever shows the viewer before its images
  // are set. Without an application the viewer shows nothing.
  void SetApplication(CApplication* application, VLAPIEX::CVLFunction* function) {
    application_ = application;
    function_ = function;
  }
  CApplication* Application() const { return application_; }
  // The images are the caller's. Without a destination the source is shown as it is, before and after alike,
  // and no preview is rendered (a photo the filter cannot take); without a source nothing is shown.
  virtual void SetImages(VLAPIEX::CImage* source, VLAPIEX::CImage* destination);
  // Makes the display pyramid of the function's source ahead of the viewer, on the calling thread (while the
  // program's start goes on beside it), and leaves it with the function: the next SetImages of a viewer of that
  // function with that source takes it instead of making it again; with another source it is dropped.
  static void PrepareBeforePyramid(VLAPIEX::CVLFunction& function, VLAPIEX::CImage* source);
  virtual void OnParametersChanged(const CSDKValueDataList& values, CProcessingParams* parameterBlock);
  virtual void StopPreview();
  virtual void RerunMattePreview();
  virtual bool IsPreviewComplete();
  virtual void UpdatePreview();
  virtual void RunFilter(VLAPIEX::CImageVLFilterMob* engine);
  bool IsEngineBusy();
  void RestartPreview(bool afterOnly, bool rebuildBitmaps, bool wait);
  bool QueueScaleToView(VLAPIEX::CImage* view, VLAPIEX::CImagePyramid* pyramid, bool rebuildBitmaps, bool atFront,
                        bool onlyChanged, bool recentre);
  void OnMonitorChanged();
  // The quick mask view: the skin mask of the session's current values over the visible tiles of the before
  // picture at the zoom's level (level out); true when it holds a render.
  bool RenderMaskView(int& level);
  // The tiles of the after view that meet the first pane.
  std::vector<int32_t> GetVisibleTileIndices();
  VLAPIEX::CImage* GetMaskView() const { return maskView_.get(); }

  // Coordinates: display = image x zoom / 1024; client = display + pan + the pane's top-left corner.
  virtual POINT ImageToClient(POINT image, bool inSecondPane);
  virtual int32_t ImageToDisplay(int32_t size);
  virtual POINT ClientToImage(const POINT* client, bool inSecondPane);
  virtual int32_t DisplayToImage(int32_t size);
  // The averaged colour (0xRRGGBB) under a client point; false outside both panes, outside the image, or when no
  // pixel could be read.
  bool SampleColour(POINT client, int32_t& colour);

  RECT GetFirstPaneRect();
  RECT GetSecondPaneRect();
  void CenterImage();

  // The images (tests and the owner's picking).
  VLAPIEX::CImage* GetBeforeView() const { return beforeView_.get(); }
  VLAPIEX::CImage* GetAfterView() const { return afterView_.get(); }
  VLAPIEX::CImagePyramid* GetBeforePyramid() const { return beforePyramid_.get(); }
  VLAPIEX::CImagePyramid* GetAfterPyramid() const { return afterPyramid_.get(); }
  VLAPIEX::CImageVLFilterMob* GetEngine(int level) const { return engines_[level].get(); }
  VLAPIEX::CImageVLFilterMob* GetCurrentEngine() const { return currentEngine_; }
  VLAPIEX::CImageProcessorThreadController* GetController() { return &controller_; }
  int GetWorkerCount() const { return workerCount_; }
  bool IsProgressShown() const { return progressShown_; }
  int GetLastShownProgress() const { return lastShownProgress_; }

  // Members the owner uses directly.
  bool suppressNotices = false;
  int64_t maskLayerId = -1;

  // The zoom is the best fit of the current pane.
  bool IsAtBestFit();
  // Toolkit overrides.
  void OnMouseMove(POINT point) override;
  void OnMouseDrag(POINT point) override;
  void OnLButtonDown(POINT point) override;
  void OnLButtonUp(POINT point) override;
  void OnMouseEnter() override {}
  void OnMouseLeave() override {}
  void OnMouseWheel(POINT point, int delta) override;
  bool OnKeyDown(uint32_t key) override;
  bool OnKeyUp(uint32_t key) override;
  bool OnSetCursor(POINT point) override;
  void Paint(ControlDraw& draw) override;
  void OnColorProfileChanged() override;
  bool IsColorManaged() override { return true; }
  bool IsMenuItemEnabled(int commandId) override;
  bool IsMenuItemChecked(int commandId) override;

  // CThreadHandler.
  void OnUpdate(CThreadController* /*controller*/) override {}
  bool OnThreadStarting(CThreadController* /*controller*/, CThreadObject* /*item*/) override { return true; }
  bool OnThreadFinished(CThreadController* controller, CThreadObject* item) override;

  void OnLabelTimer();
  // While a value is dragged, a render under way is left to finish and be shown, and the newest values run after
  // it; once the button is let go, a render of older values gives way to the newest at once.
  void OnRerunTimer();
  // The button was let go: values that wait for a render under way start at once (the timer would first let
  // the controls' handling of the release and a paint pass).
  void OnButtonReleased();
  bool IsRerunPending() const { return rerunPending_; }
  // Finished previews scaled into the after view so far: the frames a person saw.
  int GetFinishedFrameCount() const { return finishedFrames_; }
  // For measuring what the user waits for: called after each paint of this viewer that drew a finished preview
  // (none by default).
  void SetFinishedPaintObserver(std::function<void()> observer) { finishedPaintObserver_ = std::move(observer); }
  // The progress redraw rule after a finished engine item, on the user-interface thread's clock: at 99 % and
  // above always; below 10 % never (the time is noted); otherwise after a change of at least 10 points once more
  // than 200 ms have passed, while the box shows or below 50 %. True when it redrew.
  bool NoteProgress(int progress);

 protected:
  // Sets the zoom for a percent, snapped to the before view's level-0 tiles.
  void ApplyZoomPercent(int percent);
  void PaintFirstPane(ControlDraw& draw);
  virtual void PaintSecondPane(ControlDraw& draw);
  virtual void PaintMaskView(ControlDraw& draw);
  // Draws the view's tiles (useView) or its level's; a tile without a bitmap is drawn from unshownFallback's level
  // when one is given.
  void DrawViewTiles(ControlDraw& draw, const RECT& pane, VLAPIEX::CImage* view, VLAPIEX::CImagePyramid* pyramid,
                     bool useView, VLAPIEX::CImagePyramid* unshownFallback = nullptr);
  void DrawProgressBox(ControlDraw& draw);
  void DrawPaneLabels(ControlDraw& draw);
  // The cursor for a point, or for the last one when none is given (a key changed the rule).
  virtual void SetCursorForPoint(const POINT* point);
  void RedrawWithZoomBar();
  // Where the next drag pans from.
  void SetLastPoint(POINT point) { lastPoint_ = point; }

 private:
  class LabelTimer final : public CTimer {
   public:
    explicit LabelTimer(CImageViewer* viewer) : viewer_(viewer) {}
    void OnTimer() override { viewer_->OnLabelTimer(); }

   private:
    CImageViewer* viewer_;
  };

  class RerunTimer final : public CTimer {
   public:
    explicit RerunTimer(CImageViewer* viewer) : viewer_(viewer) {}
    void OnTimer() override { viewer_->OnRerunTimer(); }

   private:
    CImageViewer* viewer_;
  };

  // The values changed while a render ran: it is left to finish (a drag), then the newest values are run.
  void StartPendingRerun();
  // A finished preview has been scaled into the after view: counted, and the values waiting for it started.
  void OnFrameFinished();
  RECT InnerRect();
  int LevelForZoom() const;
  bool AllTilesValid(VLAPIEX::CImage* image) const;
  bool AllTilesHaveBitmaps(VLAPIEX::CImage* image) const;
  void MarkStale(VLAPIEX::CImage* image);
  void MarkAfterStale();
  void FreeImages();
  // Lays a display image out over a pyramid level at ratio / 1024 with owned tile buffers, keeping its tiles (and
  // their memory) when it was last laid out over the same level at the same ratio: the rectangles would come out
  // the same, and a preview pass then rewrites pixels instead of allocating, clearing and faulting in new tiles.
  // Kept tiles are left as a new layout leaves them: invalid, without bitmaps. False when the layout fails.
  bool LayOutView(VLAPIEX::CImage* view, VLAPIEX::CImage* level, int32_t ratio);
  // Queues the after pyramid's level 3 from level 2 on the workers, exactly the pairs and flags of UpdateLevels
  // (true, 2): a valid level-2 tile over an invalid level-3 tile, halved bilinearly, the level-3 tile then as valid
  // as its source. True when the job was made (with or without pairs to do).
  bool QueueTopLevelUpdate();
  // Level 3 from level 2 before anything else goes on (the display is scaled from it, or no scaling waits to be
  // followed by it): on the workers, waited for; on this thread where the job cannot be made.
  void UpdateTopLevelNow();
  void EndScaleJobs();
  bool IsStageItem(CThreadObject* item) const;
  bool PointInRect(POINT point, const RECT& rect, bool inclusive) const;

  CImageViewerOwner* owner_ = nullptr;
  CGenericControl* zoomBar_ = nullptr;
  bool imagesShown_ = false;
  bool displayPending_ = false;
  bool workFinished_ = false;
  std::unique_ptr<VLAPIEX::CImage> beforeView_;
  std::unique_ptr<VLAPIEX::CImage> afterView_;
  VLAPIEX::CImage* source_ = nullptr;
  VLAPIEX::CImage* destination_ = nullptr;
  std::unique_ptr<VLAPIEX::CImagePyramid> beforePyramid_;
  std::unique_ptr<VLAPIEX::CImagePyramid> afterPyramid_;
  std::unique_ptr<VLAPIEX::CImage> maskView_;
  // What the before and after views were last laid out over (LayOutView); cleared with the views.
  struct ViewLayout {
    const VLAPIEX::CImage* level = nullptr;
    int32_t ratio = 0;
    bool operator==(const ViewLayout&) const = default;
  };
  ViewLayout beforeLayout_;
  ViewLayout afterLayout_;
  int engineLevel_ = 0;
  bool rerunPending_ = false;
  int finishedFrames_ = 0;
  std::function<void()> finishedPaintObserver_;
  RerunTimer rerunTimer_{this};
  CSDKValueDataList rememberedValues_;
  CProcessingParams* parameterBlock_ = nullptr;
  CApplication* application_ = nullptr;
  VLAPIEX::CVLFunction* function_ = nullptr;
  POINT lastPoint_{0, 0};
  std::array<std::unique_ptr<VLAPIEX::CImageVLFilterMob>, 3> engines_;
  VLAPIEX::CImageVLFilterMob* currentEngine_ = nullptr;
  POINT pan_{0, 0};
  bool showBefore_ = false;
  bool valuesReceived_ = false;
  int32_t zoom_ = 100;
  int splitMode_ = 0;
  int labelCountdown_ = 0;
  bool progressShown_ = false;
  int lastShownProgress_ = -1;
  int64_t lastProgressTime_ = 0;
  // Declared before the processor and the engines' users: the controller's work reads them, and the destructor
  // stops it first.
  VLAPIEX::CImageProcessorThreadController controller_;
  std::unique_ptr<VLAPIEX::CImageProcessor> scaleProcessor_;
  int64_t scaleJob_ = 0;
  int32_t scaleRatio_ = 0;
  // The after pyramid's level 3 waits for its update from level 2 (OnThreadFinished), and the job that does it on
  // the workers (0 = none).
  bool topLevelPending_ = false;
  int64_t topLevelJob_ = 0;
  int workerCount_ = 2;
  LabelTimer labelTimer_{this};
};
