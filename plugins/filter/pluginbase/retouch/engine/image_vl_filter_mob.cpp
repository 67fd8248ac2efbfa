#include "retouch/engine/image_vl_filter_mob.h"

#include <algorithm>
#include <atomic>
#include <tuple>

#include "app/application.h"
#include "app/values/four_char_code.h"
#include "enhance/enhancements_factory.h"
#include "image/block_image.h"
#include "platform/os/zeroed_memory.h"
#include "processing/gaussian_blur_processor.h"
#include "processing/image_copy_processor.h"
#include "processing/scale_down_bilinear_processor.h"
#include "processing/scale_up2_bicubic_processor.h"
#include "processing/tile_discarding_processor.h"
#include "processing/tile_kinds.h"
#include "retouch/engine/vl_function.h"
#include "retouch/mask/multi_layer_mask.h"
#include "retouch/mask/show_mask_params.h"
#include "retouch/params/parameter_block.h"
#include "smoothing/image_smooth_processor.h"

namespace VLAPIEX {

namespace {

// Passes of every engine, which may share one controller, are told apart by a process-wide count.
uintptr_t NewPass() {
  static std::atomic<uintptr_t> passes{0};
  return passes.fetch_add(1) + 1;
}

// More than the stages a pass can queue behind any of its stages: a stage's priority raised by it comes after
// theirs.
constexpr int32_t kStagesOfAPass = 16;

// The largest side a source may have at a scale shift before the mask works in its oversize form.
constexpr int32_t kOversizeSide = 16384;

// Whether the program renders another photo after this one: a batch keeps the pixel blocks of its renders then.
bool AnotherRenderFollows() { return vl::os::PixelBlocksKept(); }

// The bytes of pixels a plain source tile (8- or 16-bit RGB or RGBA) holds; 0 for another kind of tile.
template <class Info>
int64_t PlainTileBytes(const CImageTile& tile) {
  const auto* typed = dynamic_cast<const CPlainTile<Info>*>(&tile);
  return typed != nullptr ? CPlainTile<Info>::BufferType::OwnBytes(typed->GetRowStride(), typed->GetHeight()) : 0;
}

int64_t SourceTileBytes(const CImageTile& tile) {
  return std::max({PlainTileBytes<RRGGBB8Info>(tile), PlainTileBytes<RRGGBBAA8Info>(tile),
                   PlainTileBytes<RRGGBB16Info>(tile), PlainTileBytes<RRGGBBAA16Info>(tile)});
}

}  // namespace

CImageVLFilterMob::CImageVLFilterMob(CApplication* application, CVLFunction* function)
    : application_(application),
      function_(function),
      ownController_(std::make_unique<CImageProcessorThreadController>()) {
  ownController_->AddObserver(this);
  ownController_->SetMaxThreads(FunctionThreadCount());
}

CImageVLFilterMob::~CImageVLFilterMob() {
  if (ownController_ != nullptr) {
    ownController_->StopAll();
    ownController_->ReleaseAll();
  }
  // Jobs left on an outside controller would run this engine's processors and images after they are gone.
  if (outsideController_ != nullptr) {
    for (const Stage& stage : stages_) outsideController_->EndJob(stage.job);
  }
  ownController_.reset();
  mask_.reset();
  DeletePipeline();
}

CImageProcessorThreadController* CImageVLFilterMob::GetControllerInUse() const {
  return outsideController_ != nullptr ? outsideController_ : ownController_.get();
}

CVLFunction* CImageVLFilterMob::Function() const { return function_; }

int32_t CImageVLFilterMob::FunctionThreadCount() const {
  const CVLFunction* function = Function();
  return function != nullptr ? std::clamp(function->GetThreadCount(), 1, 8) : 1;
}

int32_t CImageVLFilterMob::AllowedWorkers() const {
  const CImageProcessorThreadController* controller = GetControllerInUse();
  return controller != nullptr ? std::max(1, controller->GetMaxThreads()) : 1;
}

bool CImageVLFilterMob::PrepareSmoothingTables() {
  BuildLevelThresholdTable(smoothingSettings_);
  return true;
}

EnginePassFacts CImageVLFilterMob::PassFacts() const {
  EnginePassFacts pass;
  pass.hasMask = mask_ != nullptr;
  pass.sourceWidth = source_ != nullptr ? source_->GetWidth() : 0;
  pass.sourceHeight = source_ != nullptr ? source_->GetHeight() : 0;
  pass.scaleShift = scaleShift_;
  pass.finalRender = finalRender_;
  pass.destinationChannels = destination_ != nullptr ? destination_->GetChannelCount() : 3;
  pass.sessionParameters = application_ != nullptr ? application_->GetSession()->GetParameters() : nullptr;
  return pass;
}

bool CImageVLFilterMob::ReadParameters(ValueIndex index, const CSDKValueList& list) {
  return ReadEngineParameters(settings_, list, index, PassFacts());
}

void CImageVLFilterMob::BuildParameterBlock(ValueIndex index, CSDKValueList& definitions, CSDKValueDataList& values) {
  ::BuildParameterBlock(params_, settings_, smoothingSettings_, values_, index, PassFacts(), definitions, values);
}

void CImageVLFilterMob::DeletePipeline() {
  if (!keepsSmoothingScratch_) smoothProcessor_.reset();
  spendingEnhancements_.reset();
  enhancementsProcessor_.reset();
  showMaskProcessor_.reset();
  upscaleGroups_.reset();
  upscaleProcessor_.reset();
  yPlaneCopyProcessor_.reset();
  copyProcessor_.reset();
  blurProcessor_.reset();
  yView1_.reset();
  yView2_.reset();
  yPlane1_.reset();
  yPlane2_.reset();
  blockImage_.reset();
}

bool CImageVLFilterMob::BuildPipeline(CImage* source, CImage* destination, CImage* maskSource, CImage* maskTarget) {
  if (source == nullptr || destination == nullptr || maskSource == nullptr || maskTarget == nullptr) return false;
  source_ = source;
  destination_ = destination;
  maskSource_ = maskSource;
  maskTarget_ = maskTarget;
  if (source->GetWidth() > (kOversizeSide >> scaleShift_) || source->GetHeight() > (kOversizeSide >> scaleShift_)) {
    oversize_ = true;
  }
  // The stages of the old pipeline hold its processors and images: end them before anything is deleted.
  if (CImageProcessorThreadController* controller = GetControllerInUse()) {
    for (const Stage& stage : stages_) controller->EndJob(stage.job);
  }
  stages_.clear();
  stageCounter_ = 0;
  passQueued_ = false;
  maskDirty_ = true;
  smoothingDirty_ = true;
  // The mask's layers keep the images they were made for, which the new pair may replace (and free).
  mask_.reset();
  DeletePipeline();

  const int32_t depth = source->GetTypeCode();
  const bool alpha = source->GetChannelCount() == 4;
  // Source and destination are processed tile i onto tile i.
  if (source->GetTileCount() <= 0 || source->GetTileCount() != destination->GetTileCount()) return false;
  // The 16-bit luminance-plane blur works on views of 128-pixel cells: 16-bit data runs at full size only.
  if (depth == kImageTypeRgb16 && scaleShift_ != 0) return false;

  // A destination whose tiles do not start on block corners is refused here, never skipped tile by tile later.
  blockImage_.reset(CreateBlockImage(alpha, scaleShift_));
  if (blockImage_ == nullptr || !blockImage_->AttachToSource(destination, false) ||
      blockImage_->GetTileCount() != destination->GetTileCount()) {
    blockImage_.reset();
    return false;
  }
  yPlane1_.reset(CreateBlockImageY16(scaleShift_));
  yPlane2_.reset(CreateBlockImageY16(scaleShift_));
  for (auto* plane : {&yPlane1_, &yPlane2_}) {
    if (*plane != nullptr && !(*plane)->AttachToSource(blockImage_.get(), false)) plane->reset();
  }

  if (depth == kImageTypeRgb16) {
    upscaleProcessor_ = std::make_unique<CScaleUp2BicubicProcessor<1, 1, CPlainTile<M16_Info>, CPlainTile<M16_Info>, 0>>();
  } else {
    upscaleProcessor_ = std::make_unique<CScaleUp2BicubicProcessor<1, 1, CPlainTile<M8_Info>, CPlainTile<M8_Info>, 0>>();
  }
  upscaleGroups_ = std::make_unique<CTileGroupProcessor>(upscaleProcessor_.get());
  blurProcessor_.reset(CreateGaussianBlurProcessor(depth, scaleShift_));
  const SmoothProcessorKind smoothKind{depth, alpha, scaleShift_};
  if (smoothProcessor_ == nullptr || smoothKind != smoothKind_) {
    smoothProcessor_.reset(CreateImageSmoothProcessor(depth, alpha, scaleShift_));
    smoothKind_ = smoothKind;
  }
  enhancementsProcessor_.reset(CreateEnhancementsProcessor(depth, alpha, scaleShift_));
  showMaskProcessor_.reset(CreateShowMaskProcessor(depth, alpha));
  copyProcessor_.reset(CreateImageCopyProcessor(depth, alpha, scaleShift_));
  yPlaneCopyProcessor_.reset(CreateYPlaneCopyProcessor(alpha, scaleShift_));

  if (yPlane1_ == nullptr || yPlane2_ == nullptr) return false;
  yView1_.reset(yPlane1_->CreateVirtualY16Image(scaleShift_));
  yView2_.reset(yPlane2_->CreateVirtualY16Image(scaleShift_));
  return yView1_ != nullptr && yView2_ != nullptr;
}

bool CImageVLFilterMob::CreateMask() {
  if (mask_ != nullptr) return true;
  if (maskSource_ == nullptr || source_ == nullptr) return false;
  mask_.reset(CreateMultiLayerMask(maskSource_->GetTypeCode(), maskSource_->GetChannelCount() == 4, scaleShift_,
                                   oversize_));
  return mask_ != nullptr;
}

void CImageVLFilterMob::SetThreadController(CImageProcessorThreadController* controller) {
  outsideController_ = controller;
  if (controller == nullptr) ownController_->SetMaxThreads(FunctionThreadCount());
}

bool CImageVLFilterMob::HasAlpha() const { return destination_ != nullptr && destination_->GetChannelCount() == 4; }

template <class Prepare>
bool CImageVLFilterMob::QueueStage(StageKind kind, CImageProcessor* processor, CImage* input, CImage* output,
                                   int32_t tileCount, CImage* stageImage, int32_t contextCount, Prepare&& prepare,
                                   int32_t tileStep, bool servedLast) {
  CImageProcessorThreadController* controller = GetControllerInUse();
  if (controller == nullptr || processor == nullptr || input == nullptr || output == nullptr || tileCount <= 0) {
    return false;
  }
  for (int32_t i = 0; i < tileCount; ++i) {
    if (input->GetTile(i) == nullptr || output->GetTile(i) == nullptr) return false;
  }
  std::vector<void*> contexts;
  for (int32_t k = 0; k < std::max(1, contextCount); ++k) {
    void* context = prepare();
    if (context == nullptr) {
      for (void* made : contexts) processor->FreeContext(made);
      return false;
    }
    contexts.push_back(context);
  }
  const int64_t job = controller->RegisterProcessor(processor);
  CImageProcessorThreadController::JobContexts* pool = controller->FindJobContexts(job);
  if (pool == nullptr) {
    for (void* made : contexts) processor->FreeContext(made);
    controller->EndJob(job);
    return false;
  }
  for (void* context : contexts) pool->freeContexts.push_back(context);
  if (auto dependencies = StageDependencies(kind, tileStep)) controller->DeclareJob(job, std::move(*dependencies));
  // The priority is in place before the first item can start.
  controller->SetHandlerPriority(static_cast<uintptr_t>(job), ++stageCounter_ + (servedLast ? kStagesOfAPass : 0));
  std::vector<int32_t> order;
  for (int32_t i = 0; i < tileCount; i += std::max(1, tileStep)) order.push_back(i);
  // A final render's tiles differ in size (the host's layout widens some rows and columns): the large ones go
  // first, so that a stage does not end on a large tile while the other workers wait. They go a row of tiles at a
  // time (the row holding the largest tile first, then each row with its largest tiles first): the tiles of a row
  // share the pages of the images' rows, so workers spread over every row at once would hold the pages of the
  // whole working image beside every worker's scratch (~45 MB more at the peak of a 24 MP render). An item writes
  // its own tile only, so the order changes no pixel.
  if (finalRender_ && tileStep <= 1) {
    const auto area = [input](int32_t i) {
      return int64_t{input->GetTile(i)->GetWidth()} * input->GetTile(i)->GetHeight();
    };
    const auto row = [input](int32_t i) { return std::max(0, input->GetTile(i)->GetRow()); };
    std::vector<int64_t> largestInRow;
    for (const int32_t i : order) {
      if (static_cast<size_t>(row(i)) >= largestInRow.size()) largestInRow.resize(static_cast<size_t>(row(i)) + 1, 0);
      largestInRow[static_cast<size_t>(row(i))] = std::max(largestInRow[static_cast<size_t>(row(i))], area(i));
    }
    const auto key = [&](int32_t i) {
      return std::make_tuple(-largestInRow[static_cast<size_t>(row(i))], row(i), -area(i));
    };
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return key(a) < key(b); });
  }
  int32_t items = 0;
  for (const int32_t i : order) {
    if (controller->EnqueueTile(job, input->GetTile(i), output->GetTile(i), false, true)) ++items;
  }
  stages_.push_back({kind, stageImage, job, pass_, items});
  return true;
}

std::optional<CImageProcessorThreadController::JobDependencies> CImageVLFilterMob::StageDependencies(
    StageKind kind, int32_t tileStep) const {
  CImageProcessorThreadController::JobDependencies dependencies;
  dependencies.group = pass_;
  dependencies.tileSpan = tileStep;
  const auto jobsOf = [this](std::initializer_list<StageKind> kinds, std::vector<int64_t>& jobs) {
    for (const Stage& stage : stages_) {
      if (stage.pass == pass_ && std::find(kinds.begin(), kinds.end(), stage.kind) != kinds.end()) {
        jobs.push_back(stage.job);
      }
    }
  };
  switch (kind) {
    // These read only the source, its pyramid and the half-size masks, all made before the pass was queued.
    case StageKind::kSmoothingMaskUpscale:
    case StageKind::kCopy:
    case StageKind::kSmoothing:
      break;
    // It reads only the half-size mask, but in Process's pass, where it is queued after the smoothing and served
    // last, it waits for the smoothing tile by tile: the full-size mask is then made a tile at a time as the
    // enhancements that read it are ready for another, not all of it at the start beside every worker's smoothing
    // scratch, the render's peak. A preview queues it before the smoothing, and it waits for nothing.
    case StageKind::kEnhancementMaskUpscale:
      jobsOf({StageKind::kCopy, StageKind::kSmoothing}, dependencies.sameTile);
      break;
    case StageKind::kYPlaneCopy:
      jobsOf({StageKind::kCopy, StageKind::kSmoothing}, dependencies.sameTile);
      break;
    // The blur works on the whole plane at once.
    case StageKind::kYPlaneBlur:
      jobsOf({StageKind::kYPlaneCopy}, dependencies.whole);
      break;
    // Tile i of the working image and of the scaled enhancement mask, and the blurred planes whole.
    case StageKind::kEnhancements:
      jobsOf({StageKind::kCopy, StageKind::kSmoothing, StageKind::kEnhancementMaskUpscale}, dependencies.sameTile);
      jobsOf({StageKind::kYPlaneBlur}, dependencies.whole);
      break;
    case StageKind::kShowMatte:
      return std::nullopt;
  }
  return dependencies;
}

bool CImageVLFilterMob::UpdateMask(int64_t layerId) {
  if (mask_ != nullptr && !maskDirty_) return true;
  if (!queueingRun_) pass_ = NewPass();
  if (mask_ == nullptr && !CreateMask()) return false;
  const MaskEllipse* ellipse = mask_->GetLayerEllipse(layerId);
  CSDKValueList definitions;
  CSDKValueDataList values;
  BuildParameterBlock(layerId, definitions, values);
  // A layer keeps its images and ellipse; a new mask has no layers and renders.
  const MaskInputs inputs = CurrentMaskInputs(layerId);
  if (renderedMask_ != inputs || mask_->FindLayer(layerId) == nullptr) {
    renderedMask_.reset();
    if (!mask_->UpdateLayer(layerId, maskSource_, maskTarget_, &values, &definitions, params_.useMaskAmount,
                            settings_.enhancementsOn > 0, ellipse, nullptr)) {
      return false;
    }
    renderedMask_ = inputs;
  }
  if (maskTarget_ != nullptr && maskSource_ != nullptr && maskTarget_->GetWidth() != maskSource_->GetWidth()) {
    // In Process's pass nothing reads the doubled smoothing mask (the smoothing reads the half-size one, and the
    // mask is dropped after the pass) unless it is handed over as the layer's transparency: a full-size mask
    // would be made and never read.
    const bool smoothingMaskRead = !queueingProcess_ || DeliversSmoothingMask();
    if ((smoothingMaskRead && !QueueSmoothingMaskUpscale(layerId)) ||
        (!queueingProcess_ && !QueueEnhancementMaskUpscale(layerId))) {
      return false;
    }
    // Process's pass queues the enhancement mask's doubling after the smoothing (see StageDependencies).
    enhancementMaskDoublingOwed_ = queueingProcess_;
  }
  maskDirty_ = false;
  return true;
}

CImageVLFilterMob::MaskInputs CImageVLFilterMob::CurrentMaskInputs(int64_t layerId) const {
  return MaskInputs{layerId,
                    settings_.hue,
                    settings_.saturation,
                    settings_.luminance,
                    settings_.latitude,
                    settings_.fuzziness,
                    settings_.maskOpacity,
                    settings_.feathering,
                    settings_.portraitSize,
                    params_.useMaskAmount,
                    settings_.enhancementsOn > 0 ? 1 : 0};
}

bool CImageVLFilterMob::QueueSmoothingMaskUpscale(int64_t layerId) {
  if (mask_ == nullptr) return false;
  return QueueMaskUpscale(StageKind::kSmoothingMaskUpscale, mask_->GetSmoothingMask(layerId),
                          mask_->GetSmoothingMaskScaled(layerId));
}

bool CImageVLFilterMob::QueueEnhancementMaskUpscale(int64_t layerId) {
  if (mask_ == nullptr) return false;
  return QueueMaskUpscale(StageKind::kEnhancementMaskUpscale, mask_->GetEnhancementMask(layerId),
                          mask_->GetEnhancementMaskScaled(layerId), queueingProcess_);
}

bool CImageVLFilterMob::QueueMaskUpscale(StageKind kind, CImage* input, CImage* output, bool servedLast) {
  if (upscaleGroups_ == nullptr || input == nullptr || output == nullptr || input == output) return false;
  const int32_t tiles = output->GetTileCount();
  // About four items per worker: few enough that starting them costs little, enough to even out the tile sizes.
  const int32_t group = std::max(1, tiles / (4 * AllowedWorkers()));
  const int32_t items = (tiles + group - 1) / group;
  return QueueStage(
      kind, upscaleGroups_.get(), input, output, tiles, input, std::min(AllowedWorkers(), items),
      [&] { return upscaleGroups_->PrepareGroups(input, output, nullptr, group); }, group, servedLast);
}

bool CImageVLFilterMob::Run() {
  pass_ = NewPass();
  queueingRun_ = true;
  const bool queued = QueuePass();
  queueingRun_ = false;
  return queued;
}

bool CImageVLFilterMob::QueuePass() {
  // The values are read only once a mask exists; make it first so that this pass reads the current values.
  if (mask_ == nullptr && maskSource_ != nullptr) CreateMask();
  CSDKValueList definitions;
  CSDKValueDataList values;
  BuildParameterBlock(-1, definitions, values);
  if (!finalRender_ && params_.matte > 0) {
    if (UpdateMask(currentLayer_) && QueueShowMatte(currentLayer_)) {
      passQueued_ = true;
      return true;
    }
    return false;
  }
  enhancementMaskDoublingOwed_ = false;
  if (!UpdateMask(-1)) return false;
  if (copyProcessor_ == nullptr || source_ == nullptr || blockImage_ == nullptr) return false;
  if (params_.smoothing == 0) {
    CImage* block = blockImage_.get();
    const int32_t tiles = source_->GetTileCount();
    if (!QueueStage(StageKind::kCopy, copyProcessor_.get(), source_, block, tiles, source_, std::min(AllowedWorkers(), tiles),
                    [&] { return copyProcessor_->Prepare(source_, block, nullptr); })) {
      return false;
    }
  }
  if (!QueueSmoothing()) return false;
  if (enhancementMaskDoublingOwed_) {
    if (!QueueEnhancementMaskUpscale(-1)) return false;
    enhancementMaskDoublingOwed_ = false;
  }
  sharpenPlaneQueued_ = false;
  softenPlaneQueued_ = false;
  if (params_.sharpenOn && yPlane1_ != nullptr &&
      !QueueYPlaneBlur(yView1_.get(), yPlane1_.get(), settings_.sharpenRadius50)) {
    return false;
  }
  if (params_.softenOn && yPlane2_ != nullptr &&
      !QueueYPlaneBlur(yView2_.get(), yPlane2_.get(), settings_.softenRadius50)) {
    return false;
  }
  if (!QueueEnhancements(-1)) return false;
  passQueued_ = true;
  return true;
}

bool CImageVLFilterMob::QueueSmoothing() {
  if (source_ == nullptr || destination_ == nullptr || blockImage_ == nullptr) return false;
  if (!smoothingDirty_ || params_.matte != 0 || params_.smoothing <= 0) return true;
  if (smoothProcessor_ == nullptr || source_->GetTileCount() == 0 || destination_->GetTileCount() == 0) return false;
  if (source_->GetTileCount() != destination_->GetTileCount()) return false;
  // The smoothing reads the coarser levels of the source's pyramid, which a final render may still be filling.
  if (source_->GetPyramid() == nullptr) return false;
  if (CVLFunction* function = Function()) function->WaitForSourceLevels();
  params_.scaleShift = scaleShift_;
  params_.destination = destination_;
  params_.skinMask = mask_.get();
  params_.source = source_;
  CImage* block = blockImage_.get();
  const int32_t tiles = source_->GetTileCount();
  if (!QueueStage(StageKind::kSmoothing, smoothProcessor_.get(), source_, block, tiles, source_, std::min(AllowedWorkers(), tiles), [&] {
        return smoothProcessor_->PrepareFromParams(source_, block, &params_.values, &params_.definitions, &params_, 0);
      })) {
    return false;
  }
  smoothingDirty_ = false;
  return true;
}

bool CImageVLFilterMob::QueueYPlaneCopy(CImage* plane) {
  if (blockImage_ == nullptr || plane == nullptr || yPlaneCopyProcessor_ == nullptr) return false;
  CImage* block = blockImage_.get();
  const int32_t tiles = block->GetTileCount();
  return QueueStage(StageKind::kYPlaneCopy, yPlaneCopyProcessor_.get(), block, plane, tiles, block, std::min(AllowedWorkers(), tiles),
                    [&] { return yPlaneCopyProcessor_->Prepare(block, plane, nullptr); });
}

bool CImageVLFilterMob::QueueYPlaneBlur(CImage* view, CImage* plane, int32_t radius50) {
  if (params_.matte != 0 || params_.enhancementsOn == 0 || radius50 <= 0) return true;
  if (blurProcessor_ == nullptr || view == nullptr || !QueueYPlaneCopy(plane)) return false;
  GaussianBlurParams blur;
  blur.radius = radius50 / 50.0;
  blur.strength = 100;
  blur.threadCount = FunctionThreadCount();
  blur.workImage = plane;
  // One item: the blur works in place on the whole plane and splits itself into stripes.
  if (!QueueStage(StageKind::kYPlaneBlur, blurProcessor_.get(), view, view, 1, view, 1,
                  [&] { return blurProcessor_->Prepare(view, view, &blur); })) {
    return false;
  }
  if (plane == yPlane1_.get()) sharpenPlaneQueued_ = true;
  if (plane == yPlane2_.get()) softenPlaneQueued_ = true;
  return true;
}

bool CImageVLFilterMob::QueueEnhancements(int64_t layerId) {
  if (params_.matte != 0) return true;
  if (enhancementsProcessor_ == nullptr || blockImage_ == nullptr || source_ == nullptr || destination_ == nullptr) {
    return false;
  }
  const int32_t tiles = source_->GetTileCount();
  params_.skinMask = mask_.get();
  // A selection with another tile layout than the source counts as absent.
  params_.hostMaskImage =
      hostMaskImage_ != nullptr && hostMaskImage_->GetTileCount() == tiles ? hostMaskImage_ : nullptr;
  // Only planes blurred in this pass are read; an unblurred plane holds no picture.
  params_.sharpenPlane = sharpenPlaneQueued_ ? yPlane1_.get() : nullptr;
  params_.softenPlane = softenPlaneQueued_ ? yPlane2_.get() : nullptr;
  params_.source = source_;
  params_.destination = destination_;
  params_.scaleShift = scaleShift_;
  CImage* block = blockImage_.get();
  const int64_t layer = layerId;
  CImageProcessor* processor = enhancementsProcessor_.get();
  // In Process's pass the enhancements are the last to read the working image and the blurred planes: each tile's
  // blocks go back to the system once its output tile is written, so that the output does not come on top of the
  // whole working image. Not when another photo's render follows: its working images take these blocks over (see
  // PixelBlockKeeper), and pages given back would be faulted in afresh.
  if (queueingProcess_ && !AnotherRenderFollows()) {
    spendingEnhancements_ = std::make_unique<CTileDiscardingProcessor>(
        processor, std::vector<CImage*>{block, params_.sharpenPlane, params_.softenPlane});
    processor = spendingEnhancements_.get();
  }
  return QueueStage(StageKind::kEnhancements, processor, block, destination_, tiles, block,
                    std::min(AllowedWorkers(), tiles), [&] {
                      return enhancementsProcessor_->PrepareFromParams(block, destination_, &params_.definitions,
                                                                       &params_.values, &params_, source_, &layer);
                    });
}

bool CImageVLFilterMob::QueueShowMatte(int64_t layerId) {
  if (mask_ == nullptr || showMaskProcessor_ == nullptr || source_ == nullptr || destination_ == nullptr) return false;
  if (params_.matte <= 0) return true;
  const int32_t tiles = source_->GetTileCount();
  ShowMaskParams show;
  show.extraMask = hostMaskImage_ != nullptr && hostMaskImage_->GetTileCount() == tiles ? hostMaskImage_ : nullptr;
  show.mask = mask_->GetSmoothingMaskScaled(layerId);
  show.toneMask = nullptr;
  show.matte = params_.matte;
  show.opacity = 0;
  return QueueStage(StageKind::kShowMatte, showMaskProcessor_.get(), source_, destination_, tiles, source_,
                    std::min(AllowedWorkers(), tiles),
                    [&] { return showMaskProcessor_->Prepare(source_, destination_, &show); });
}

void CImageVLFilterMob::Cancel() {
  CImageProcessorThreadController* controller = GetControllerInUse();
  if (controller == nullptr) return;
  controller->StopAll();
  controller->ReleaseAll();
  for (const Stage& stage : stages_) controller->EndJob(stage.job);
  passQueued_ = false;
  maskDirty_ = true;
  smoothingDirty_ = true;
  stageCounter_ = 0;
  stages_.clear();
}

int CImageVLFilterMob::GetProgress() const {
  const CImageProcessorThreadController* controller = GetControllerInUse();
  if (controller == nullptr) return 0;
  int64_t total = 0;
  int64_t done = 0;
  for (const Stage& stage : stages_) {
    const int32_t tiles = stage.image != nullptr ? stage.image->GetTileCount() : 0;
    total += tiles;
    if (tiles == 0 || stage.items <= 0) continue;
    // A stage whose items cover several tiles each counts its tiles done in proportion to its items done: an
    // item still open holds back all of its tiles, so a pass starts at 0.
    const auto key = static_cast<uintptr_t>(stage.job);
    const int32_t open = controller->GetPendingCount(key) + controller->GetRunningCount(key);
    done += int64_t{tiles} * (stage.items - std::clamp(open, 0, stage.items)) / stage.items;
  }
  if (total == 0) return -1;
  return static_cast<int>(std::min<int64_t>(100, done * 100 / total));
}

bool CImageVLFilterMob::Process() {
  sourceTilesSpent_ = false;
  CVLFunction* function = Function();
  if (function != nullptr) function->ReadThreadCountPreference();
  if (application_ != nullptr) values_ = *application_->GetSession()->GetParameters();
  outsideController_ = nullptr;
  ownController_->SetMaxThreads(FunctionThreadCount());
  if (function == nullptr) return false;
  CImage* source = function->GetSourceImage();
  CImage* destination = function->GetDestinationImage();
  hostMaskImage_ = function->GetHostMaskImage();
  // The mask is computed at half size and doubled; Start's estimate may have made the copy already.
  std::unique_ptr<CImage> halfSize(function->TakeHalfSizeSource(source));
  if (halfSize == nullptr) halfSize.reset(CreateHalfSizeImage(source));
  if (halfSize == nullptr) return false;
  finalRender_ = true;
  mask_.reset();
  // With another photo to render after this one, the smoothing keeps its contexts, pages and all, for it; else each
  // context's pages go back to the system as soon as the smoothing has no tile left for it.
  keepsSmoothingScratch_ = AnotherRenderFollows();
  queueingProcess_ = true;
  bool queued = BuildPipeline(source, destination, halfSize.get(), destination);
  // Nothing renders from this source after a final render that no other follows: the smoothing gives the
  // pyramid's first two coarser levels back as its tiles pass them (no longer whole beside the working image at the
  // smoothing's end), and the function lets the pyramid go after the render.
  sourceLevelsSpent_ = false;
  if (auto* smoothing = dynamic_cast<CImageSmoothFilter*>(smoothProcessor_.get())) {
    smoothing->SetReleasesContextMemory(!keepsSmoothingScratch_);
    smoothing->SetGivesLevelRowsBack(!keepsSmoothingScratch_);
    sourceLevelsSpent_ = !keepsSmoothingScratch_;
  }
  // The levels and the half-size copy are made from the whole source before any tile of it goes back.
  sourceTileUnread_ = false;
  givesSourceTilesBack_ = queued && !keepsSmoothingScratch_ && CanGiveSourceTilesBack(*source);
  readAhead_ = -1;
  if (auto* smoothing = dynamic_cast<CImageSmoothFilter*>(smoothProcessor_.get())) {
    smoothing->SetGivesSourceRowsBack(givesSourceTilesBack_);
  }
  sourceTileAway_.assign(givesSourceTilesBack_ ? static_cast<size_t>(source->GetTileCount()) : 0, false);
  if (givesSourceTilesBack_) function->WaitForSourceLevels();
  queued = queued && CreateMask() && Run();
  queueingProcess_ = false;
  // UpdateMask rendered the mask from the copy; nothing may keep pointing at it, and the pass reads only the
  // finished masks.
  halfSize.reset();
  // What the render made of the whole source is made: its tiles go back, and each is read again as the first
  // item that reads it starts, so that the source is never whole beside the working image and the smoothing's
  // scratch; but for the tiles of the items that start first, which would be read again at once.
  if (queued && givesSourceTilesBack_) {
    const std::vector<bool> first = TilesReadFirst();
    for (int32_t i = 0; i < source->GetTileCount(); ++i) {
      if (!first[static_cast<size_t>(i)]) GiveSourceTileBack(i);
    }
  }
  maskSource_ = nullptr;
  if (mask_ != nullptr) mask_->ReleaseRenderingScratch();
  bool rendered = false;
  if (queued) {
    if (application_ != nullptr) application_->OnRenderTilesRunning();
    // A cancelled render is never delivered: it stops at once instead of running to its end. Between its ticks the
    // controller's counts are this thread's to read: a batch's bar follows the render from them.
    ownController_->RunUnlessStopped(CThreadController::kNoKey, [this] {
      if (application_ == nullptr) return false;
      if (const int progress = GetProgress(); progress >= 0) application_->OnRenderProgress(progress);
      return application_->IsCancelled() || !ReadNextSourceTileAhead();
    });
    // Every stage has ended or was stopped: what only the stages read goes before the tiles are handed over, so
    // that the host's copy of the result does not come on top of it.
    Cancel();
    if (!DeliversMaskAsTransparency()) mask_.reset();
    DeletePipeline();
    rendered = !sourceTileUnread_ && DeliverTiles();
  }
  Cancel();
  givesSourceTilesBack_ = false;
  spareSourceBlocks_.Clear();
  if (auto* smoothing = dynamic_cast<CImageSmoothFilter*>(smoothProcessor_.get()))
    smoothing->SetGivesSourceRowsBack(false);
  // The mask's layer keeps the source it was made from, the copy just freed.
  mask_.reset();
  // Nothing reads the working images after the render; the next one builds its own.
  DeletePipeline();
  keepsSmoothingScratch_ = false;
  return rendered;
}

bool CImageVLFilterMob::CanGiveSourceTilesBack(const CImage& source) const {
  // Only a full-size render reads a source tile's own pixels alone, never its neighbours'.
  if (scaleShift_ != 0 || application_ == nullptr || !application_->RereadsSourceTiles(source)) return false;
  for (int32_t i = 0; i < source.GetTileCount(); ++i) {
    const CImageTile* tile = source.GetTile(i);
    if (tile == nullptr || !tile->OwnsData() || SourceTileBytes(*tile) <= 0) return false;
  }
  return true;
}

std::vector<bool> CImageVLFilterMob::TilesReadFirst() const {
  std::vector<bool> first(sourceTileAway_.size(), false);
  for (const Stage& stage : stages_) {
    if (stage.kind != StageKind::kCopy && stage.kind != StageKind::kSmoothing) continue;
    for (int32_t n = 0; n < AllowedWorkers(); ++n) {
      const std::optional<int32_t> index = PendingSourceTile(stage, n);
      if (!index) break;
      if (*index >= 0) first[static_cast<size_t>(*index)] = true;
    }
  }
  return first;
}

std::optional<int32_t> CImageVLFilterMob::PendingSourceTile(const Stage& stage, int32_t n) const {
  const auto* item = dynamic_cast<const CImageProcessorThreadController::ThreadObject*>(
      ownController_->GetPendingData(n, static_cast<uintptr_t>(stage.job)));
  if (item == nullptr || item->sourceTile == nullptr) return std::nullopt;
  const int32_t index = item->sourceTile->GetIndex();
  return index >= 0 && index < static_cast<int32_t>(sourceTileAway_.size()) ? index : -1;
}

bool CImageVLFilterMob::ReadNextSourceTileAhead() {
  if (!givesSourceTilesBack_ || readAhead_ >= 0) return true;
  // The first queued item, in serving order, that reads a tile which is away.
  for (const Stage& stage : stages_) {
    if (!ReadsSource(stage)) continue;
    for (int32_t n = 0;; ++n) {
      const std::optional<int32_t> index = PendingSourceTile(stage, n);
      if (!index) break;
      if (*index < 0 || !sourceTileAway_[static_cast<size_t>(*index)]) continue;
      if (!ReadSourceTileAgain(*index)) {
        sourceTileUnread_ = true;
        return false;
      }
      readAhead_ = *index;
      return true;
    }
  }
  return true;
}

bool CImageVLFilterMob::ReadsSource(const Stage& stage) const {
  if (stage.kind == StageKind::kCopy || stage.kind == StageKind::kSmoothing) return true;
  // The enhancements blend the unprocessed source in through the skin mask or the host's selection.
  return stage.kind == StageKind::kEnhancements &&
         (params_.hostMaskImage != nullptr || (params_.blendThroughSkinMask != 0 && params_.skinMask != nullptr));
}

const CImageVLFilterMob::Stage* CImageVLFilterMob::SourceReadingStage(const CThreadObject* item, int32_t* index) const {
  if (!givesSourceTilesBack_ || source_ == nullptr) return nullptr;
  const auto* object = dynamic_cast<const CImageProcessorThreadController::ThreadObject*>(item);
  if (object == nullptr || object->sourceTile == nullptr) return nullptr;
  const auto stage = std::find_if(stages_.begin(), stages_.end(),
                                  [object](const Stage& queued) { return queued.job == object->GetJobId(); });
  if (stage == stages_.end()) return nullptr;
  *index = object->sourceTile->GetIndex();
  return ReadsSource(*stage) && *index >= 0 && *index < static_cast<int32_t>(sourceTileAway_.size()) ? &*stage
                                                                                                     : nullptr;
}

void CImageVLFilterMob::GiveSourceTileBack(int32_t index) {
  CImageTile* tile = source_->GetTile(index);
  spareSourceBlocks_.Keep(tile->TakeOwnedData(), SourceTileBytes(*tile));
  sourceTileAway_[static_cast<size_t>(index)] = true;
  sourceTilesSpent_ = true;
}

bool CImageVLFilterMob::ReadSourceTileAgain(int32_t index) {
  CImageTile* tile = source_->GetTile(index);
  uint8_t* pixels = spareSourceBlocks_.Take(SourceTileBytes(*tile));
  if (pixels == nullptr) return false;
  tile->SetData(pixels, true);
  if (application_->ReadSourceTileAgain(*source_, index)) {
    sourceTileAway_[static_cast<size_t>(index)] = false;
    return true;
  }
  // A tile half read holds no picture.
  GiveSourceTileBack(index);
  return false;
}

bool CImageVLFilterMob::OnThreadStarting(CThreadController* /*controller*/, CThreadObject* item) {
  int32_t index = -1;
  if (SourceReadingStage(item, &index) == nullptr) return true;
  if (index == readAhead_) readAhead_ = -1;
  if (!sourceTileAway_[static_cast<size_t>(index)]) return true;
  // A tile the host does not serve again (a cancel, a failure) stops the render: it delivers nothing.
  if (ReadSourceTileAgain(index)) return true;
  sourceTileUnread_ = true;
  return false;
}

bool CImageVLFilterMob::OnThreadFinished(CThreadController* controller, CThreadObject* item) {
  int32_t index = -1;
  // Nothing reads the tile again before a later stage's item, which reads it again: a stage that reads it after
  // the smoothing waits for more than this tile's smoothing (the enhancements wait for the doubled mask, which
  // is served last), so kept, every tile would be whole at the smoothing's end.
  const Stage* stage = SourceReadingStage(item, &index);
  if (stage == nullptr) return true;
  GiveSourceTileBack(index);
  // Once a stage has no item left to start, its blocks would lie idle until a later stage reads tiles again.
  if (!controller->HasPending(static_cast<uintptr_t>(stage->job))) spareSourceBlocks_.Clear();
  return true;
}

bool CImageVLFilterMob::DeliversMaskAsTransparency() const {
  return application_ != nullptr && AsksMaskInTransparency(application_->GetSession()->GetParameters()) && HasAlpha();
}

bool CImageVLFilterMob::DeliversSmoothingMask() const {
  return DeliversMaskAsTransparency() && settings_.enhancementsOn <= 0;
}

bool CImageVLFilterMob::DeliverTiles() {
  CImageDataProvider* provider = application_ != nullptr ? application_->GetDataProvider() : nullptr;
  if (destination_ == nullptr) return false;
  const int32_t count = destination_->GetTileCount();
  for (int32_t i = 0; i < count; ++i) {
    if (destination_->GetTile(i) == nullptr || !destination_->GetTile(i)->IsValid()) return false;
  }
  if (provider == nullptr) return true;
  if (!application_->WritesRenderedTiles()) {
    for (int32_t i = 0; i < count; ++i) {
      if (!provider->ReportProgress(i, count)) return false;
    }
    return true;
  }
  const bool maskToTransparency = DeliversMaskAsTransparency();
  CImage* maskImage = nullptr;
  if (maskToTransparency && mask_ != nullptr) {
    const int64_t layer = mask_->GetDefaultLayerId();
    maskImage = settings_.enhancementsOn > 0 ? mask_->GetEnhancementMaskScaled(layer)
                                             : mask_->GetSmoothingMaskScaled(layer);
    if (maskImage != nullptr && maskImage->GetTileCount() != count) maskImage = nullptr;
  }
  for (int32_t i = 0; i < count; ++i) {
    CImageTile* tile = destination_->GetTile(i);
    if (!provider->WriteTile(*tile, maskImage != nullptr ? maskImage->GetTile(i) : nullptr, count)) {
      // After a cancel the host takes nothing more, but every tile is still offered; a refusal ends the run.
      if (application_->IsCancelled()) continue;
      return false;
    }
    if (tile->IsValid() && tile->OwnsData()) tile->SetData(nullptr, false);
  }
  return !application_->IsCancelled();
}

}  // namespace VLAPIEX
