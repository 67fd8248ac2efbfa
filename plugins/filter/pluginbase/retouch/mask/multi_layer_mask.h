// The multi-layer skin mask: per layer id, the skin-membership mask of a mask source (RGB or RGBA, 8 or 16 bits)
// and the two feathered masks derived from it: the smoothing mask (blur radius from the feathering and the
// portrait size, never below the blurred raw mask) and the enhancement mask (a wider plain blur, then the Use Mask
// step). When the target is wider than the source the layer also holds twice-size masks, which the engine fills.
//
// An update runs on the caller's thread and returns when the layer is finished: the colour-to-mask step shared out
// to min(tiles, hardware threads) workers, the two feathering blurs at the same time on two standard threads. The
// masks carry no locks; they change only inside an update and are read afterwards.
//
// A member is one instantiation over the source format, the mask format, the cell shift of the whole-image views
// (cells of 128 >> CellShift pixels at mask resolution, 256 >> CellShift at twice the size) and the blurs' block
// size; CreateMultiLayerMask picks it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "app/values/four_char_code.h"
#include "app/values/sdk_value_list.h"
#include "image/block_image.h"
#include "image/color_tone_mask.h"
#include "image/generic_image.h"
#include "image/image.h"
#include "image/virtual_image.h"
#include "platform/os/thread.h"
#include "processing/gaussian_blur_processor.h"
#include "processing/image_processor_thread_controller.h"
#include "processing/tile_kinds.h"
#include "processing/worker_pool.h"
#include "retouch/mask/mask_image_processor.h"
#include "retouch/mask/mask_values.h"
#include "retouch/mask/use_mask_processor.h"
#include "retouch/params/mask_ellipse.h"
#include "retouch/params/mask_layer.h"
#include "retouch/params/multi_layer_interface.h"
#include "retouch/table/parameter_codes.h"

namespace VLAPIEX {

// A new mask without layers for a mask source of this image type code (2: 16 bits per channel), alpha flag,
// engine scale shift and oversize flag (the source is wider or taller than 16384 >> shift); null when it cannot
// be allocated. The caller owns it.
CMultiLayerInterface* CreateMultiLayerMask(int32_t depth, bool alpha, int32_t shift, bool oversize);

namespace mask_detail {

// A mask image of the model's size and tile layout: a whole-image buffer with view tiles, or, for a model too
// small for a whole-image buffer, tiles with pixels of their own. Every tile starts not valid; the flip flag the
// layout copies from the model is cleared; the pixels are left as allocated. Null for a model without tiles, or
// when the layout cannot be made with as many tiles, each with pixels, as the model has.
std::unique_ptr<CImage> CreateMaskImage(const CImage& model, int32_t maskTypeCode);

}  // namespace mask_detail

template <class SourceImage, class MaskImage, int CellShift, int BlockSize>
class CMultiLayerMask final : public CMultiLayerInterface {
 public:
  using SourceTile = typename SourceImage::TileType;
  using MaskTile = typename MaskImage::TileType;
  using MaskInfo = typename MaskTile::InfoType;
  using MaskSample = typename MaskInfo::Sample;
  static_assert(CellShift == 1 || CellShift == 2, "views have cells of 64 or 32 pixels at mask resolution");
  static constexpr int32_t kFullScale = kIs8BitFormat<MaskInfo> ? 255 : 65535;
  // Whole-image views at mask resolution (cells of 128 >> CellShift pixels); the twice-size masks' views have
  // cells twice that size.
  using MaskView = CVirtualImage<MaskInfo, CellShift>;
  using ViewTile = typename MaskView::TileType;
  // Mode 1 never lets a value fall below the blurred value; mode 0 is the plain blur.
  using SmoothingBlur = CGaussianBlurProcessor<1, MaskTile, ViewTile, ViewTile, BlockSize, 1>;
  using EnhancementBlur = CGaussianBlurProcessor<0, MaskTile, ViewTile, ViewTile, BlockSize, 1>;

  CMultiLayerMask() = default;
  ~CMultiLayerMask() override = default;

  bool UpdateLayer(int64_t layerId, CImage* source, CImage* target, const CSDKValueDataList* values,
                   const CSDKValueList* definitions, int32_t useMaskAmount, bool enhancementsOn,
                   const MaskEllipse* ellipse, CImageProcessorThreadController* controller) override {
    if (values == nullptr || definitions == nullptr) return false;
    if (MaskLayer* layer = FindLayer(layerId)) {
      // The layer keeps the images and the ellipse it was made with.
      layer->useMaskAmount = std::clamp(useMaskAmount, 0, 128);
      layer->enhancementsOn = enhancementsOn ? 1 : 0;
      return RenderMaskLayer(layerId, values, definitions, nullptr);
    }
    if (source == nullptr || target == nullptr) return false;
    std::unique_ptr<MaskLayer> layer = CreateMaskLayer(layerId, ellipse, source, target, *values, *definitions);
    if (layer == nullptr) return false;
    layer->useMaskAmount = std::clamp(useMaskAmount, 0, 128);
    layer->enhancementsOn = enhancementsOn ? 1 : 0;
    layers_[layerId] = std::move(layer);
    return RenderMaskLayer(layerId, values, definitions, controller);
  }

  MaskLayer* FindLayer(int64_t layerId) override {
    const auto found = layers_.find(layerId);
    return found != layers_.end() ? found->second.get() : nullptr;
  }
  void RemoveLayer(int64_t layerId) override { layers_.erase(layerId); }
  int64_t GetDefaultLayerId() const override { return -1; }

  CImage* GetSmoothingMask(int64_t layerId) override {
    const MaskLayer* layer = FindLayer(layerId);
    return layer != nullptr ? layer->smoothingMask.get() : nullptr;
  }
  CImage* GetEnhancementMask(int64_t layerId) override {
    const MaskLayer* layer = FindLayer(layerId);
    return layer != nullptr ? layer->enhancementMask.get() : nullptr;
  }
  CImage* GetSmoothingMaskScaled(int64_t layerId) override {
    const MaskLayer* layer = FindLayer(layerId);
    if (layer == nullptr) return nullptr;
    return layer->smoothingMaskScaled != nullptr ? layer->smoothingMaskScaled.get() : layer->smoothingMask.get();
  }
  CImage* GetEnhancementMaskScaled(int64_t layerId) override {
    const MaskLayer* layer = FindLayer(layerId);
    if (layer == nullptr) return nullptr;
    return layer->enhancementMaskScaled != nullptr ? layer->enhancementMaskScaled.get()
                                                   : layer->enhancementMask.get();
  }
  CImage* GetSmoothingMaskView(int64_t layerId) override {
    const MaskLayer* layer = FindLayer(layerId);
    if (layer == nullptr) return nullptr;
    return layer->smoothingMaskScaledView != nullptr ? layer->smoothingMaskScaledView.get()
                                                     : layer->smoothingMaskView.get();
  }
  CImage* GetEnhancementMaskView(int64_t layerId) override {
    const MaskLayer* layer = FindLayer(layerId);
    if (layer == nullptr) return nullptr;
    return layer->enhancementMaskScaledView != nullptr ? layer->enhancementMaskScaledView.get()
                                                       : layer->enhancementMaskView.get();
  }
  CSDKValueDataList* GetLayerValues(int64_t layerId) override {
    MaskLayer* layer = FindLayer(layerId);
    return layer != nullptr ? &layer->values : nullptr;
  }
  CSDKValueList* GetLayerDefinitions(int64_t layerId) override {
    MaskLayer* layer = FindLayer(layerId);
    return layer != nullptr ? &layer->definitions : nullptr;
  }
  MaskEllipse* GetLayerEllipse(int64_t layerId) override {
    MaskLayer* layer = FindLayer(layerId);
    return layer != nullptr ? &layer->ellipse : nullptr;
  }
  const LayerMap& GetLayers() const override { return layers_; }
  void ReleaseRenderingScratch() override {
    smoothingScratch_.reset();
    enhancementScratch_.reset();
    for (auto& [id, layer] : layers_) {
      layer->rawMaskView.reset();
      layer->rawMask.reset();
      layer->ellipseMaskView.reset();
      layer->ellipseMask.reset();
    }
  }

  // Renders an existing layer from the values: colour to mask, feathering, Use Mask. False without the lists,
  // the layer or one of its three masks, or when a step fails.
  bool RenderMaskLayer(int64_t layerId, const CSDKValueDataList* values, const CSDKValueList* definitions,
                       CImageProcessorThreadController* controller) {
    if (values == nullptr || definitions == nullptr) return false;
    MaskLayer* layer = FindLayer(layerId);
    if (layer == nullptr || layer->rawMask == nullptr || layer->smoothingMask == nullptr ||
        layer->enhancementMask == nullptr || layer->source == nullptr) {
      return false;
    }
    CopyLayerValues(*layer, *values, *definitions);
    const CSDKValueDataList layerValues = layer->values;
    const CSDKValueList layerDefinitions = layer->definitions;

    CColorToneMask toneMask;
    toneMask.Reset();
    toneMask.Build(ClampedHueValue(layerValues, layerDefinitions),
                   ClampedScaledValue(ParameterCode::kMaskSaturation, layerValues, layerDefinitions),
                   ClampedScaledValue(ParameterCode::kMaskLuminance, layerValues, layerDefinitions),
                   ClampedScaledValue(ParameterCode::kMaskLatitude, layerValues, layerDefinitions),
                   ClampedScaledValue(ParameterCode::kFuzziness, layerValues, layerDefinitions));
    if (!RenderRawMask(*layer, layerValues, layerDefinitions, toneMask)) return false;

    if (!BlurLayerMasks(layerId, controller)) return false;
    layer = FindLayer(layerId);
    if (layer == nullptr) return false;
    if (layer->enhancementsOn != 0 && layer->enhancementMask != nullptr) {
      CUseMaskProcessor<MaskTile> useMask;
      useMask.RunThreaded(layer->enhancementMask.get(), layer->enhancementMask.get(), &layer->useMaskAmount, false);
    }
    return true;
  }

  // The feathering of a rendered layer: the smoothing mask always, the enhancement mask when the enhancements
  // are on. With a controller both blurs are queued on it at priority 0 and run to their end before this returns,
  // so the Use Mask step never weights a mask that is still to be blurred.
  bool BlurLayerMasks(int64_t layerId, CImageProcessorThreadController* controller) {
    MaskLayer* layer = FindLayer(layerId);
    if (layer == nullptr || layer->rawMaskView == nullptr || layer->smoothingMaskView == nullptr) return false;
    const MaskBlurRadii radii = ComputeMaskBlurRadii(
        ClampedScaledValue(ParameterCode::kBlurRadius, layer->values, layer->definitions),
        ClampedScaledValue(ParameterCode::kPortraitSizeInternal, layer->values, layer->definitions));
    CImage* raw = layer->rawMaskView.get();
    CImage* smoothing = layer->smoothingMaskView.get();
    CImage* enhancement = layer->enhancementMaskView.get();
    // Each blur keeps its work image from one update to the next: a re-render touches no fresh memory.
    CImage* smoothingScratch = BlurScratch(smoothingScratch_, raw);
    if (layer->enhancementsOn == 0) {
      const int64_t job =
          RunMaskBlur(controller, smoothingBlur_, raw, smoothing, radii.smoothing, true, smoothingScratch);
      return job != 0 && FinishQueuedBlurs(controller, job, 0);
    }
    if (enhancement == nullptr) return false;
    CImage* enhancementScratch = BlurScratch(enhancementScratch_, raw);
    if (controller != nullptr) {
      const int64_t first =
          RunMaskBlur(controller, smoothingBlur_, raw, smoothing, radii.smoothing, true, smoothingScratch);
      const int64_t second =
          RunMaskBlur(controller, enhancementBlur_, raw, enhancement, radii.enhancement, true, enhancementScratch);
      const bool queued = first != 0 && second != 0;
      const bool finished = FinishQueuedBlurs(controller, first, second);
      return queued && finished;
    }
    // Both blurs read the raw mask and write masks of their own; the processors hold no state.
    bool smoothed = false, enhanced = false;
    auto smooth = [&] {
      smoothed = RunMaskBlur(nullptr, smoothingBlur_, raw, smoothing, radii.smoothing, true, smoothingScratch) != 0;
    };
    auto enhance = [&] {
      enhanced =
          RunMaskBlur(nullptr, enhancementBlur_, raw, enhancement, radii.enhancement, true, enhancementScratch) != 0;
    };
    CWorkerPool::Common().RunIndexed(2, [&](int blur) { blur == 0 ? smooth() : enhance(); });
    return smoothed && enhanced;
  }

  // Blurs tile 0 of the source view into tile 0 of the destination view (radius / 14 when asked, sigma =
  // radius / 4, stripes = hardware threads), in the scratch work image when one of the view's size is given.
  // Without a controller it runs at once on the calling thread; with one it is only queued there as one work
  // item at priority 0. The job id, or 0 when the blur cannot be prepared (its work image refused the view's
  // layout or could not be allocated).
  template <class Blur>
  static int64_t RunMaskBlur(CImageProcessorThreadController* controller, Blur& blur, CImage* sourceView,
                             CImage* destinationView, int32_t radius, bool divideBy14, CImage* scratch = nullptr) {
    if (sourceView == nullptr || destinationView == nullptr || sourceView->GetTile(0) == nullptr ||
        destinationView->GetTile(0) == nullptr) {
      return 0;
    }
    GaussianBlurParams parameters;
    parameters.fromValueLists = 0;
    parameters.radius = divideBy14 ? static_cast<double>(radius) / 14.0 : static_cast<double>(radius);
    parameters.strength = 100;
    parameters.threshold = 0;
    parameters.haloSuppression = 0;
    parameters.threadCount = vl::os::ProcessorsToRunOn();
    parameters.scratchImage = scratch;
    std::unique_ptr<CImageProcessorThreadController> temporary;
    CImageProcessorThreadController* runner = controller;
    if (runner == nullptr) {
      temporary = std::make_unique<CImageProcessorThreadController>();
      temporary->SetMaxThreads(1);
      runner = temporary.get();
    }
    void* context = blur.Prepare(sourceView, destinationView, &parameters);
    if (!HasWorkBlocks(context)) {
      blur.FreeContext(context);
      return 0;
    }
    const int64_t job = runner->RegisterProcessor(&blur);
    runner->FindJobContexts(job)->freeContexts.push_back(context);
    runner->EnqueueTile(job, sourceView->GetTile(0), destinationView->GetTile(0), false, true);
    runner->SetHandlerPriority(static_cast<uintptr_t>(job), 0);
    if (temporary != nullptr) temporary->RunAllInline(false);
    return job;
  }

  // Fills the layer's ellipse into its ellipse mask (full scale inside, through the view's cells). Nothing
  // without the view or with an empty ellipse.
  static void FillEllipse(MaskLayer& layer) {
    auto* view = dynamic_cast<MaskView*>(layer.ellipseMaskView.get());
    if (view == nullptr || layer.ellipse.IsEmpty()) return;
    const auto& cells = view->GetTypedTile(0)->GetBuffer();
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    layer.ellipse.GetBounds(view->GetWidth(), view->GetHeight(), &x0, &y0, &x1, &y1);
    for (int32_t y = y0; y < y1; ++y) {
      for (int32_t x = x0; x < x1; ++x) {
        if (!layer.ellipse.Contains(x, y)) continue;
        if (MaskSample* pixel = cells.GetPixelAddress(x, y)) *pixel = static_cast<MaskSample>(kFullScale);
      }
    }
  }

 private:
  // A prepared blur context whose work image holds every block the blur will walk.
  static bool HasWorkBlocks(void* context) {
    const auto* blur = static_cast<const GaussianBlurContext*>(context);
    if (blur == nullptr) return false;
    const auto* work = dynamic_cast<const CBlockImage<MaskInfo, BlockSize>*>(blur->workImage);
    return work != nullptr && work->GetBlockCount() > 0 && work->GetBlockColumns() >= blur->blockColumns &&
           work->GetBlockRows() >= blur->blockRows &&
           work->GetBlockCount() == int64_t{work->GetBlockColumns()} * work->GetBlockRows();
  }

  // The work image of one of the feathering blurs for the raw mask's view: the one kept from the last update
  // when it has the view's size, else a new one (null when none can be made; the blur then makes its own).
  static CImage* BlurScratch(std::unique_ptr<CImage>& scratch, CImage* rawView) {
    if (rawView == nullptr) return nullptr;
    if (scratch == nullptr || scratch->GetWidth() != rawView->GetWidth() ||
        scratch->GetHeight() != rawView->GetHeight()) {
      auto made = std::make_unique<CBlockImage<MaskInfo, BlockSize>>();
      made->AttachToSource(rawView, false);
      if (made->GetBlockCount() == 0) {
        scratch.reset();
        return nullptr;
      }
      scratch = std::move(made);
    }
    return scratch.get();
  }

  // Runs the blurs queued on a caller's controller to their end and forgets their jobs. True when no
  // controller was given (the blurs ran already) or both jobs left nothing pending.
  static bool FinishQueuedBlurs(CImageProcessorThreadController* controller, int64_t first, int64_t second) {
    if (controller == nullptr) return true;
    bool finished = true;
    for (const int64_t job : {first, second}) {
      if (job == 0) continue;
      controller->Run(true, static_cast<uintptr_t>(job));
      finished = finished && controller->GetPendingCount(static_cast<uintptr_t>(job)) == 0 &&
                 controller->GetRunningCount(static_cast<uintptr_t>(job)) == 0;
      controller->EndJob(job);
    }
    return finished;
  }

  // The colour-to-mask step: the source tiles shared out to min(hardware threads, tiles) workers, each with a
  // context (and tone-mask copy) of its own; with one worker everything runs on the calling thread. A pair the
  // kernel refuses leaves its mask tile not valid, as before; only a context that cannot be made fails the step.
  bool RenderRawMask(MaskLayer& layer, const CSDKValueDataList& values, const CSDKValueList& definitions,
                     const CColorToneMask& toneMask) {
    CImage* source = layer.source;
    CImage* raw = layer.rawMask.get();
    const int32_t tileCount = source->GetTileCount();
    if (tileCount <= 0 || raw->GetTileCount() != tileCount) return false;
    CMaskImageProcessor<SourceTile, MaskTile> processor;
    const MaskContext record =
        processor.MaskRecord(&values, &definitions, &toneMask, &layer.ellipse, layer.ellipseMask.get());
    void* probe = processor.Prepare(source, raw, &record);
    if (probe == nullptr) return false;
    processor.FreeContext(probe);
    processor.RunThreaded(source, raw, &record, false);
    return true;
  }

  // A new layer over source and target with its masks and views, or null (nothing is kept of a failed one).
  std::unique_ptr<MaskLayer> CreateMaskLayer(int64_t layerId, const MaskEllipse* ellipse, CImage* source,
                                             CImage* target, const CSDKValueDataList& values,
                                             const CSDKValueList& definitions) {
    // Kernels reach the source through its tile class; tiles of another class would be skipped silently.
    if (source->GetTileCount() <= 0 || !HasTilesOf<SourceTile>(*source)) return nullptr;
    auto layer = std::make_unique<MaskLayer>();
    CopyLayerValues(*layer, values, definitions);
    layer->source = source;
    layer->target = target;
    layer->id = layerId;
    if (ellipse != nullptr) layer->ellipse = *ellipse;
    const bool hasEllipse = !layer->ellipse.IsEmpty();
    if (!MakeMask<CellShift>(*source, hasEllipse, layer->rawMask, layer->rawMaskView)) return nullptr;
    if (hasEllipse) {
      if (!MakeMask<CellShift>(*source, true, layer->ellipseMask, layer->ellipseMaskView)) return nullptr;
      FillEllipse(*layer);
      CImage* view = layer->ellipseMaskView.get();
      const int32_t radius = EllipseBlurRadius(layer->ellipse);
      bool blurred = false;
      auto feather = [&] { blurred = RunMaskBlur(nullptr, enhancementBlur_, view, view, radius, false) != 0; };
      CWorkerPool::Common().RunIndexed(1, [&](int) { feather(); });
      if (!blurred) return nullptr;
    }
    if (layer->rawMask->GetTileCount() != source->GetTileCount()) return nullptr;
    if (!MakeMask<CellShift>(*source, hasEllipse, layer->smoothingMask, layer->smoothingMaskView) ||
        !MakeMask<CellShift>(*source, hasEllipse, layer->enhancementMask, layer->enhancementMaskView)) {
      return nullptr;
    }
    if (source->GetWidth() != target->GetWidth()) {
      // The engine pairs tile i of a mask with tile i of its twice-size copy: the target must have as many.
      if (target->GetTileCount() != source->GetTileCount()) return nullptr;
      if (!MakeMask<CellShift - 1>(*target, hasEllipse, layer->smoothingMaskScaled,
                                    layer->smoothingMaskScaledView) ||
          !MakeMask<CellShift - 1>(*target, hasEllipse, layer->enhancementMaskScaled,
                                    layer->enhancementMaskScaledView)) {
        return nullptr;
      }
    }
    return layer;
  }

  // A mask image like the model and its whole-image view with cells of 128 >> K pixels; false when either
  // cannot be made.
  template <int K>
  static bool MakeMask(const CImage& model, bool zeroed, std::unique_ptr<CImage>& image,
                       std::unique_ptr<CImage>& view) {
    image = mask_detail::CreateMaskImage(model, MaskInfo::kTypeCode);
    if (image == nullptr) return false;
    if (zeroed) {
      for (int32_t i = 0; i < image->GetTileCount(); ++i) {
        const auto* tile = dynamic_cast<const MaskTile*>(image->GetTile(i));
        if (tile == nullptr) return false;
        for (int32_t y = 0; y < tile->GetHeight(); ++y) {
          std::fill_n(tile->ChannelRow(y, kMask), tile->GetWidth(), MaskSample{0});
        }
      }
    }
    view.reset(CreateVirtualImage<MaskInfo, K>(*image));
    return view != nullptr;
  }

  SmoothingBlur smoothingBlur_;
  EnhancementBlur enhancementBlur_;
  // The two feathering blurs' work images, kept between updates.
  std::unique_ptr<CImage> smoothingScratch_;
  std::unique_ptr<CImage> enhancementScratch_;
  LayerMap layers_;
};

}  // namespace VLAPIEX
