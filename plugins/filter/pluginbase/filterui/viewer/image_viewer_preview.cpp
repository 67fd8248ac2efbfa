// The viewer's preview production: the view images and pyramids made from the filter's images, the three preview
// engines on the viewer's controller, restarts on value and zoom changes, the display scaling of finished tiles and
// the reactions to finished work items.
#include <algorithm>
#include <cstdlib>

#include "app/application.h"
#include "app/values/four_char_code.h"
#include "filterui/view/view_image.h"
#include "filterui/view/view_image_pyramid.h"
#include "filterui/view/view_scaling_processors.h"
#include "filterui/view/view_zoom.h"
#include "filterui/viewer/image_viewer.h"
#include "platform/ui/loop/message_queue.h"
#include "processing/ycc_image_pyramid.h"
#include "retouch/engine/image_vl_filter_mob.h"
#include "retouch/engine/vl_function.h"
#include "retouch/mask/show_mask_params.h"
#include "retouch/table/filter_parameter_rows.h"
#include "app/image_data_provider.h"
#include "controls/control_draw.h"
#include "controls/native_window.h"
#include "filterui/view/view_image_tile.h"

using VLAPIEX::CImage;
using VLAPIEX::CImageVLFilterMob;
using VLAPIEX::CViewZoom;

namespace {

// How often a drag's end is looked for while newer values wait for a render: as often as the viewer's controller
// ticks while the render runs, so that the newest values start as soon as the button is let go.
constexpr uint32_t kRerunPollMilliseconds = 1;

int64_t NowMilliseconds() { return vl::ui::MessageQueue::Current().Now(); }

std::unique_ptr<CImage> MakeViewImageLike(const CImage& source) {
  std::unique_ptr<CImage> view = VLAPIEX::CreateViewImage(source.GetChannelCount());
  view->SetFormat(VLAPIEX::kImageTypeRgb8, source.GetChannelCount(), source.GetChannelCount() * 8);
  return view;
}

}  // namespace

void CImageViewer::FreeImages() {
  currentEngine_ = nullptr;
  for (auto& engine : engines_) engine.reset();
  scaleProcessor_.reset();
  beforeView_.reset();
  afterView_.reset();
  maskView_.reset();
  beforePyramid_.reset();
  afterPyramid_.reset();
  beforeLayout_ = {};
  afterLayout_ = {};
}

void CImageViewer::MarkStale(CImage* image) {
  if (image != nullptr) image->SetTilesValid(false);
}

void CImageViewer::MarkAfterStale() {
  MarkStale(afterView_.get());
  if (afterPyramid_ == nullptr) return;
  for (int level = 0; level < afterPyramid_->GetLevelCount(); ++level) MarkStale(afterPyramid_->GetLevel(level));
}

void CImageViewer::PrepareBeforePyramid(VLAPIEX::CVLFunction& function, CImage* source) {
  function.KeepViewPyramid(source, VLAPIEX::CreateViewImagePyramid(source, kBeforePyramidLevels));
}

void CImageViewer::SetImages(CImage* source, CImage* destination) {
  EndScaleJobs();
  FreeImages();
  VLAPIEX::CVLFunction* function = application_ != nullptr ? function_ : nullptr;
  workerCount_ = function != nullptr ? function->GetThreadCount() - 1 : workerCount_;
  source_ = source;
  destination_ = destination;
  if (source == nullptr) return;
  beforeView_ = MakeViewImageLike(*source);
  if (function_ != nullptr && destination != nullptr) beforePyramid_ = function_->TakeViewPyramid(source);
  if (beforePyramid_ == nullptr) beforePyramid_ = VLAPIEX::CreateViewImagePyramid(source, kBeforePyramidLevels);
  scaleProcessor_ = VLAPIEX::CreateViewScaleDownBilinearProcessor(source->GetChannelCount());
  controller_.AddObserver(this);
  displayPending_ = false;
  workFinished_ = false;
  pan_ = POINT{0, 0};
  zoom_ = 100;
  rememberedValues_.Clear();
  // A photo the filter cannot take is shown as it is: its picture alone, in both panes, with no preview render.
  if (destination == nullptr) return;
  afterView_ = MakeViewImageLike(*source);
  maskView_ = MakeViewImageLike(*source);
  afterPyramid_ = VLAPIEX::CreateViewImagePyramid(destination, kAfterPyramidLevels);
  MarkStale(maskView_.get());
  MarkAfterStale();
  if (beforePyramid_ == nullptr || afterPyramid_ == nullptr || scaleProcessor_ == nullptr || application_ == nullptr) {
    return;
  }
  for (int level = 0; level < 3; ++level) {
    engines_[level] = std::make_unique<CImageVLFilterMob>(application_, function);
    engines_[level]->PrepareSmoothingTables();
    engines_[level]->SetScaleShift(level);
  }
  VLAPIEX::CYCCImagePyramid* sourcePyramid = function != nullptr ? function->GetSourcePyramid() : nullptr;
  for (int level = 0; level < 3; ++level) {
    CImage* engineSource = source;
    if (level > 0) {
      engineSource = source->GetPyramidLevel(level);
      if (engineSource == nullptr && sourcePyramid != nullptr && sourcePyramid->GetPyramid() != nullptr) {
        engineSource = sourcePyramid->GetPyramid()->GetLevel(level);
      }
    }
    CImage* maskSource = beforePyramid_->GetLevel(level == 0 ? 1 : level);
    CImage* maskTarget = beforePyramid_->GetLevel(level);
    if (!engines_[level]->BuildPipeline(engineSource, afterPyramid_->GetLevel(level), maskSource, maskTarget)) return;
  }
  for (auto& engine : engines_) {
    if (!engine->CreateMask()) return;
  }
  for (auto& engine : engines_) engine->SetThreadController(&controller_);
  currentEngine_ = engines_[0].get();
}

void CImageViewer::OnParametersChanged(const CSDKValueDataList& values, CProcessingParams* parameterBlock) {
  bool changed = false;
  bool maskChanged = false;
  for (const CSDKValueData& remembered : rememberedValues_) {
    const CSDKValueData* current = values.FindByKey(remembered.GetCode());
    if (current == nullptr || current->GetValue() == remembered.GetValue()) continue;
    changed = true;
    // A change of the mask or its matte makes the quick mask view stale: kept, a view painted on the white matte
    // would stand for the black one until the engine's preview is done.
    if (std::find(kMaskViewCodes.begin(), kMaskViewCodes.end(), remembered.GetCode()) != kMaskViewCodes.end()) {
      maskChanged = true;
    }
  }
  if (!changed && !rememberedValues_.empty()) return;
  valuesReceived_ = true;
  rememberedValues_ = values;
  parameterBlock_ = parameterBlock;
  // A drag sends a change every few milliseconds, faster than a render of a large picture ends: cancelling the
  // render at each one would show nothing until the drag stops. The render under way goes on and is shown; the
  // newest values follow it.
  if (currentEngine_ != nullptr && IsEngineBusy() && IsLeftButtonDown()) {
    if (maskChanged) MarkStale(maskView_.get());
    rerunPending_ = true;
    rerunTimer_.Start(kRerunPollMilliseconds);
    return;
  }
  rerunPending_ = false;
  MarkAfterStale();
  if (currentEngine_ != nullptr && !IsPreviewComplete()) {
    for (int level = 2; level >= 0; --level) {
      if (engines_[level] != nullptr) engines_[level]->Cancel();
    }
  }
  if (maskChanged) MarkStale(maskView_.get());
  if (displayPending_ && !workFinished_) {
    displayPending_ = false;
    workFinished_ = false;
    if (application_ != nullptr) {
      const int group = application_->GetUsageGroup();
      if (group >= 1 && group <= 5) application_->SendUsageEvent(u"vl_img_ld", UsageEventParams{{u"stat", u"chng"}});
    }
  }
}

void CImageViewer::StartPendingRerun() {
  if (!rerunPending_) return;
  rerunPending_ = false;
  if (currentEngine_ != nullptr && IsEngineBusy()) {
    for (int level = 2; level >= 0; --level) {
      if (engines_[level] != nullptr) engines_[level]->Cancel();
    }
  }
  MarkAfterStale();
  // The next paint starts the engine of the current zoom with the session's newest values.
  Invalidate(true, false);
}

void CImageViewer::OnFrameFinished() {
  if (!IsPreviewComplete()) return;
  ++finishedFrames_;
  // The finished frame goes to the screen first; the values that came during its render run next.
  if (rerunPending_) {
    Invalidate(true, false);
    StartPendingRerun();
  }
}

void CImageViewer::OnRerunTimer() {
  if (!rerunPending_) {
    rerunTimer_.Stop();
    return;
  }
  // Let go: the newest values at once, whatever runs.
  if (!IsLeftButtonDown()) {
    rerunTimer_.Stop();
    StartPendingRerun();
  }
}

void CImageViewer::OnButtonReleased() {
  if (!rerunPending_) return;
  rerunTimer_.Stop();
  StartPendingRerun();
}

bool CImageViewer::IsEngineBusy() {
  if (currentEngine_ == nullptr) return false;
  for (const CImageVLFilterMob::Stage& stage : currentEngine_->GetStages()) {
    const auto key = static_cast<uintptr_t>(stage.job);
    if (controller_.HasPending(key) || controller_.HasRunning(key)) return true;
  }
  return false;
}

bool CImageViewer::IsPreviewComplete() {
  if (afterPyramid_ == nullptr || afterView_ == nullptr) return false;
  CImage* level = afterPyramid_->GetLevel(LevelForZoom());
  if (level == nullptr || IsEngineBusy()) return false;
  for (int32_t i = 0; i < afterView_->GetTileCount(); ++i) {
    if (i >= level->GetTileCount() || !level->GetTile(i)->IsValid()) return false;
  }
  return true;
}

void CImageViewer::UpdatePreview() {
  // Nothing to start before the first values, or without the pipelines (a source that could not be set up).
  if (parameterBlock_ == nullptr || currentEngine_ == nullptr || IsPreviewComplete()) return;
  const int level = std::min(LevelForZoom(), 2);
  if (engines_[level] == nullptr) return;
  currentEngine_ = engines_[level].get();
  engineLevel_ = level;
  if (!currentEngine_->IsPassQueued() && !IsEngineBusy()) RunFilter(currentEngine_);
  controller_.Run(false, CThreadController::kNoKey);
}

void CImageViewer::RunFilter(CImageVLFilterMob* engine) {
  if (engine == nullptr || application_ == nullptr) return;
  engine->SetValues(*application_->GetSession()->GetParameters());
  engine->Run();
}

void CImageViewer::RerunMattePreview() {
  if (currentEngine_ == nullptr || currentEngine_->GetParameterBlock()->matte <= 0) return;
  currentEngine_->Cancel();
  MarkAfterStale();
  UpdatePreview();
}

bool CImageViewer::QueueScaleToView(CImage* view, VLAPIEX::CImagePyramid* pyramid, bool rebuildBitmaps, bool atFront,
                                    bool onlyChanged, bool recentre) {
  if (view == nullptr || pyramid == nullptr || pyramid->GetLevelCount() < 4 || scaleProcessor_ == nullptr) return false;
  if (rebuildBitmaps) {
    if (VLAPIEX::CViewImageBase* display = VLAPIEX::AsViewImage(view)) display->ReleaseTileBitmaps(nullptr);
    for (int level = 0; level < pyramid->GetLevelCount(); ++level) {
      if (VLAPIEX::CViewImageBase* display = VLAPIEX::AsViewImage(pyramid->GetLevel(level))) {
        display->ReleaseTileBitmaps(nullptr);
      }
    }
  }
  if (workerCount_ <= 0) workerCount_ = 1;
  controller_.SetMaxThreads(workerCount_);
  if (zoom_ >= 1024) {
    CImage::RescaleTileLayout(view, pyramid->GetLevel(0), zoom_, 1024, true);
    (view == beforeView_.get() ? beforeLayout_ : afterLayout_) = {};
    return false;
  }
  const int level = LevelForZoom();
  CImage* levelImage = pyramid->GetLevel(level);
  if (levelImage == nullptr) return false;
  const int32_t ratio = zoom_ << level;
  if (!LayOutView(view, levelImage, ratio)) return false;
  if (recentre) CenterImage();
  // One job serves the before and the after view: both lay out the same source geometry at the same ratio, and
  // the processor's contexts depend only on the tile sizes.
  if (scaleJob_ == 0) {
    scaleRatio_ = ratio;
    scaleJob_ = controller_.PrepareContexts(scaleProcessor_.get(), levelImage, view, &scaleRatio_);
  }
  if (scaleJob_ == 0) return false;
  for (int32_t i = 0; i < view->GetTileCount() && i < levelImage->GetTileCount(); ++i) {
    VLAPIEX::CImageTile* viewTile = view->GetTile(i);
    VLAPIEX::CImageTile* levelTile = levelImage->GetTile(i);
    if (onlyChanged && (viewTile->IsValid() || !levelTile->IsValid())) continue;
    if (!onlyChanged) viewTile->SetValid(false);
    controller_.EnqueueTile(scaleJob_, levelTile, viewTile, atFront, true);
  }
  return true;
}

bool CImageViewer::LayOutView(CImage* view, CImage* level, int32_t ratio) {
  ViewLayout& last = view == beforeView_.get() ? beforeLayout_ : afterLayout_;
  const ViewLayout wanted{level, ratio};
  if (last == wanted && view->GetTileCount() == level->GetTileCount()) {
    // Kept tiles start over as new ones would: invalid and without bitmaps; only their memory is reused.
    if (VLAPIEX::CViewImageBase* display = VLAPIEX::AsViewImage(view)) display->ReleaseTileBitmaps(nullptr);
    view->SetTilesValid(false);
    return true;
  }
  last = {};
  if (!CImage::RescaleTileLayout(view, level, ratio, 1024, false)) return false;
  last = wanted;
  return true;
}

void CImageViewer::RestartPreview(bool afterOnly, bool rebuildBitmaps, bool wait) {
  const bool suppressed = suppressNotices;
  suppressNotices = afterOnly;
  controller_.StopAll();
  suppressNotices = suppressed;
  if (currentEngine_ != nullptr && currentEngine_->GetControllerInUse() != nullptr) currentEngine_->Cancel();
  EndScaleJobs();
  controller_.ReleaseAll();
  bool queued = false;
  if (!afterOnly) {
    queued = QueueScaleToView(beforeView_.get(), beforePyramid_.get(), rebuildBitmaps, false, false, true);
    MarkStale(maskView_.get());
  } else if (afterPyramid_ == nullptr || afterPyramid_->GetLevelCount() != kAfterPyramidLevels) {
    return;
  }
  const bool afterQueued = QueueScaleToView(afterView_.get(), afterPyramid_.get(), rebuildBitmaps, true, afterOnly, false);
  queued = queued || afterQueued;
  // Only a run waited for here: level 3 is complete on return, as when the caller updates it itself.
  if (afterOnly && wait && topLevelPending_ && QueueTopLevelUpdate()) {
    topLevelPending_ = false;
    queued = true;
  }
  if (!queued) return;
  if (!displayPending_) {
    displayPending_ = true;
    workFinished_ = false;
  }
  if (wait) {
    const bool before = suppressNotices;
    suppressNotices = true;
    controller_.Run(true, CThreadController::kNoKey);
    suppressNotices = before;
  } else {
    controller_.Run(false, CThreadController::kNoKey);
  }
}

void CImageViewer::OnMonitorChanged() { RestartPreview(false, true, true); }

void CImageViewer::StopPreview() {
  suppressNotices = true;
  controller_.StopAll();
  controller_.ReleaseAll();
  EndScaleJobs();
}

void CImageViewer::EndScaleJobs() {
  if (scaleJob_ != 0) controller_.EndJob(scaleJob_);
  scaleJob_ = 0;
  if (topLevelJob_ != 0) controller_.EndJob(topLevelJob_);
  topLevelJob_ = 0;
}

bool CImageViewer::QueueTopLevelUpdate() {
  CImage* from = afterPyramid_ != nullptr ? afterPyramid_->GetLevel(2) : nullptr;
  CImage* to = afterPyramid_ != nullptr ? afterPyramid_->GetLevel(3) : nullptr;
  // UpdateLevels would go on to any level above 3; the job makes level 3 only.
  if (from == nullptr || to == nullptr || afterPyramid_->GetLevel(4) != nullptr) return false;
  if (scaleProcessor_ == nullptr || topLevelJob_ != 0) return false;
  const int32_t half = 512;
  topLevelJob_ = controller_.PrepareContexts(scaleProcessor_.get(), from, to, &half);
  if (topLevelJob_ == 0) return false;
  for (int32_t i = 0; i < from->GetTileCount() && i < to->GetTileCount(); ++i) {
    VLAPIEX::CImageTile* fromTile = from->GetTile(i);
    VLAPIEX::CImageTile* toTile = to->GetTile(i);
    if (fromTile->IsValid() && !toTile->IsValid()) controller_.EnqueueTile(topLevelJob_, fromTile, toTile, false, true);
  }
  return true;
}

void CImageViewer::UpdateTopLevelNow() {
  if (!QueueTopLevelUpdate()) {
    afterPyramid_->UpdateLevels(true, 2);
    return;
  }
  const bool before = suppressNotices;
  suppressNotices = true;
  controller_.Run(true, CThreadController::kNoKey);
  suppressNotices = before;
}

bool CImageViewer::NoteProgress(int progress) {
  const int64_t now = NowMilliseconds();
  bool redraw = false;
  if (progress >= 99) {
    redraw = true;
  } else if (progress >= 10) {
    // Between 10 and 98 a redraw must be worth it: a visible step, not too often, and only while the box shows
    // (or early enough that it is about to).
    redraw = std::abs(progress - lastShownProgress_) >= 10 && now - lastProgressTime_ > 200 &&
             (progressShown_ || progress < 50);
    if (!redraw) return false;
  }
  lastProgressTime_ = now;
  if (redraw) Invalidate(true, false);
  return redraw;
}

bool CImageViewer::IsStageItem(CThreadObject* item) const {
  if (currentEngine_ == nullptr || item == nullptr) return false;
  const uintptr_t key = item->GetHandlerKey();
  for (const CImageVLFilterMob::Stage& stage : currentEngine_->GetStages()) {
    if (static_cast<uintptr_t>(stage.job) == key) return true;
  }
  return false;
}

bool CImageViewer::OnThreadFinished(CThreadController* /*controller*/, CThreadObject* item) {
  if (!suppressNotices && IsStageItem(item)) {
    const int progress = currentEngine_ != nullptr ? currentEngine_->GetProgress() : -1;
    if (!IsEngineBusy()) {
      // Level 3 follows level 2: on the workers after the display scaling when RestartPreview waits for them, else
      // here, first, waited for (the display may be scaled from it).
      topLevelPending_ = engineLevel_ == 2 && afterPyramid_ != nullptr;
      if (topLevelPending_ && (!valuesReceived_ || LevelForZoom() > 2)) {
        UpdateTopLevelNow();
        topLevelPending_ = false;
      }
      RestartPreview(true, true, valuesReceived_);
      if (topLevelPending_) afterPyramid_->UpdateLevels(true, 2);
      topLevelPending_ = false;
      valuesReceived_ = false;
      if (!workFinished_) workFinished_ = true;
      // Scaled on this thread (a wait): the frame is ready to be shown now.
      if (!controller_.HasPending(CThreadController::kNoKey) && !controller_.HasRunning(CThreadController::kNoKey)) {
        OnFrameFinished();
      }
    }
    NoteProgress(progress);
  } else if (!suppressNotices && item != nullptr && scaleJob_ != 0 &&
             item->GetHandlerKey() == static_cast<uintptr_t>(scaleJob_)) {
    if (controller_.HasPending(CThreadController::kNoKey) || controller_.HasRunning(CThreadController::kNoKey)) {
      if (!showBefore_ && AllTilesValid(afterView_.get())) Invalidate(true, false);
    } else {
      Invalidate(true, false);
      OnFrameFinished();
    }
  }
  if (!workFinished_) workFinished_ = true;
  return true;
}

std::vector<int32_t> CImageViewer::GetVisibleTileIndices() {
  std::vector<int32_t> indices;
  if (afterView_ == nullptr) return indices;
  const RECT pane = GetFirstPaneRect();
  // The pane in view coordinates.
  const RECT visible{-pan_.x, -pan_.y, pane.right - pane.left - pan_.x, pane.bottom - pane.top - pan_.y};
  const int32_t height = afterView_->GetHeight();
  const bool bottomUp = afterView_->IsBottomUp();
  for (int32_t i = 0; i < afterView_->GetTileCount(); ++i) {
    const VLAPIEX::CImageTile* tile = afterView_->GetTile(i);
    const int32_t top = bottomUp ? height - tile->GetY1() : tile->GetY0();
    const int32_t bottom = bottomUp ? height - tile->GetY0() : tile->GetY1();
    if (tile->GetX0() < visible.right && tile->GetX1() > visible.left && top < visible.bottom && bottom > visible.top) {
      indices.push_back(i);
    }
  }
  return indices;
}

bool CImageViewer::RenderMaskView(int& level) {
  level = LevelForZoom();
  if (maskView_ != nullptr && maskView_->AreAllTilesValid()) return true;
  if (maskView_ == nullptr || beforePyramid_ == nullptr || application_ == nullptr) return false;
  CImage* source = AllTilesValid(beforeView_.get()) ? beforeView_.get() : beforePyramid_->GetLevel(level);
  if (source == nullptr || !CImage::RescaleTileLayout(maskView_.get(), source, 1024, 1024, false)) return false;
  CSDKValueList* parameters = application_->GetSession()->GetParameters();
  CSDKValueDataList values;
  values.AssignFromValues(*parameters);
  const std::vector<int32_t> visible = GetVisibleTileIndices();
  if (VLAPIEX::CViewImageBase* display = VLAPIEX::AsViewImage(maskView_.get())) display->ReleaseTileBitmaps(nullptr);
  const bool rendered =
      source->GetChannelCount() == 4
          ? VLAPIEX::RenderSkinMaskRGBA(source, maskView_.get(), &values, parameters, &visible, nullptr)
          : VLAPIEX::RenderSkinMaskRGB(source, maskView_.get(), &values, parameters, &visible, nullptr);
  // Only the visible tiles hold the mask; the others must not pass for a finished render.
  if (rendered) {
    for (const int32_t index : visible) maskView_->GetTile(index)->SetValid(true);
  }
  return rendered;
}

void CImageViewer::PaintMaskView(ControlDraw& draw) {
  CImageDataProvider* provider = application_ != nullptr ? application_->GetDataProvider() : nullptr;
  if (provider == nullptr || beforeView_ == nullptr || beforePyramid_ == nullptr) return;
  if (showBefore_ || IsPreviewComplete()) return;
  int level = 0;
  if (!RenderMaskView(level)) return;
  const RECT pane = GetSecondPaneRect();
  const int32_t height = maskView_->GetHeight();
  const bool bottomUp = maskView_->IsBottomUp();
  for (int32_t i = 0; i < maskView_->GetTileCount() && i < beforeView_->GetTileCount(); ++i) {
    if (!maskView_->GetTile(i)->IsValid()) continue;
    auto* tile = dynamic_cast<VLAPIEX::CViewImageTileBase*>(maskView_->GetTile(i));
    if (tile == nullptr) continue;
    const VLAPIEX::CImageTile* place = beforeView_->GetTile(i);
    const int32_t top = bottomUp ? height - place->GetY1() : place->GetY0();
    const int32_t bottom = bottomUp ? height - place->GetY0() : place->GetY1();
    const ImageRectF rect{static_cast<float>(place->GetX0() + pan_.x + pane.left), static_cast<float>(top + pan_.y + pane.top),
                          static_cast<float>(place->GetX1() + pan_.x + pane.left),
                          static_cast<float>(bottom + pan_.y + pane.top)};
    provider->DrawPreview(&draw, tile, tile->GetAlphaData(), rect, false);
  }
}
