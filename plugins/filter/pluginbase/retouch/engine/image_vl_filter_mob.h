// The image engine: for one source/destination pair it builds the processing pipeline (the luminance/chroma
// working block image, two luminance planes and their views, the processors) and on each run queues the stages
// tile by tile on a thread controller: skin-mask doubling, copy or smoothing into the working image, the blurred
// luminance planes for sharpening and softening, then the enhancement stage that writes the finished pixels (or,
// in a preview with a matte, the skin mask painted over the source).
//
// The application's engine renders the final image on its own controller (Process); the viewer's three preview
// engines run on the viewer's controller, one per preview level. Stage n of a pass gets handler priority n (a stage
// served last one after every later stage's), so the stages run strictly one after another, each on up to the
// allowed number of workers, every worker with its own context. All engine calls come from one thread; workers
// only run tile kernels.
//
// Failures are false (or -1/0 progress), never exceptions; work already queued stays until the next Cancel.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/generic_image_filter.h"
#include "app/values/sdk_value_list.h"
#include "image/image.h"
#include "processing/image_processor.h"
#include "processing/image_processor_thread_controller.h"
#include "processing/thread_handler.h"
#include "processing/tile_group_processor.h"
#include "retouch/auto_skin_tone.h"
#include "retouch/engine/spare_tile_blocks.h"
#include "retouch/params/multi_layer_interface.h"
#include "retouch/params/parameter_block.h"
#include "retouch/params/processing_params.h"

class CApplication;

namespace VLAPIEX {

class CVLFunction;

class CImageVLFilterMob : public CGenericImageFilter, public CThreadHandler {
 public:
  enum class StageKind {
    kSmoothingMaskUpscale,
    kEnhancementMaskUpscale,
    kCopy,
    kSmoothing,
    kYPlaneCopy,
    kYPlaneBlur,
    kEnhancements,
    kShowMatte,
  };
  // One queued stage: what it does, the image whose tiles count for its progress, and its job.
  struct Stage {
    StageKind kind = StageKind::kCopy;
    CImage* image = nullptr;
    int64_t job = 0;
    uintptr_t pass = 0;  // the run that queued it: its stages may overlap on the controller
    int32_t items = 0;   // work items queued; one may cover several of the image's tiles
  };

  // The function is the one whose images the engine renders, handed over by whoever makes the engine (null: none).
  CImageVLFilterMob(CApplication* application, CVLFunction* function);
  ~CImageVLFilterMob() override;
  CImageVLFilterMob(const CImageVLFilterMob&) = delete;
  CImageVLFilterMob& operator=(const CImageVLFilterMob&) = delete;

  // The final render of the filter function's images: builds the pipeline, renders the mask from a half-size
  // copy, runs every stage to the end and hands the tiles over. False when anything fails or the host refuses a
  // tile or cancels.
  bool Process() override;
  // Whether the last Process may have given the source pyramid's levels back as it read them: they are then no
  // longer the pyramid's pixels, and the pyramid must be let go without being read.
  bool SpentSourceLevels() const { return sourceLevelsSpent_; }
  // Whether the last Process gave tiles of its source back (an application that can read them again, a final
  // render that no other follows): those tiles have no pixels now, and the source must be read again before
  // anything renders from it.
  bool SpentSourceTiles() const { return sourceTilesSpent_; }
  // Stops and forgets every stage of the controller in use; the next Run re-renders the mask and re-smooths.
  void Cancel() override;
  bool PrepareSmoothingTables() override;
  CProcessingParams* GetParameterBlock() override { return &params_; }
  EngineSettings* GetSizeSettings() { return &settings_; }

  virtual CSDKValueList GetValues() const { return values_; }
  virtual CSDKValueList* GetValueVector() { return &values_; }
  virtual void SetValues(CSDKValueList values) { values_ = std::move(values); }

  // Reads the engine settings from the list at the value index; false (settings unchanged) without a mask or
  // with an empty list.
  bool ReadParameters(ValueIndex index, const CSDKValueList& list);
  // The pass's parameter block from the engine's values at the value index, into the engine's record and the
  // two lists.
  void BuildParameterBlock(ValueIndex index, CSDKValueList& definitions, CSDKValueDataList& values);

  // Makes the working images and processors for the pair and drops the mask of the previous pair (CreateMask
  // makes the new one). The four images must all be given; nothing changes otherwise. False when source and
  // destination differ in tile count or a working image cannot be made or refuses the destination's tile layout.
  bool BuildPipeline(CImage* source, CImage* destination, CImage* maskSource, CImage* maskTarget);
  bool CreateMask();
  // An outside controller (not owned) replaces the own one until null is set again.
  void SetThreadController(CImageProcessorThreadController* controller);
  // Queues one pass of the pipeline on the controller in use and returns: a preview pass, or the stages of the final
  // render that Process then waits for. True when every stage it needs was queued.
  bool Run();
  // Percentage of the queued tiles that are done, from 0 before any item has ended, never falling while the
  // queued stages run; -1 when no stage holds tiles, 0 without a controller.
  int GetProgress() const;
  bool HasAlpha() const;
  bool UpdateMask(int64_t layerId);

  bool QueueSmoothing();
  bool QueueYPlaneCopy(CImage* plane);
  bool QueueYPlaneBlur(CImage* view, CImage* plane, int32_t radius50);
  bool QueueEnhancements(int64_t layerId);
  bool QueueShowMatte(int64_t layerId);
  bool QueueSmoothingMaskUpscale(int64_t layerId);
  bool QueueEnhancementMaskUpscale(int64_t layerId);

  void SetScaleShift(int32_t shift) { scaleShift_ = shift; }
  int32_t GetScaleShift() const { return scaleShift_; }
  void SetHostMaskImage(CImage* image) { hostMaskImage_ = image; }
  CImage* GetHostMaskImage() const { return hostMaskImage_; }
  void SetCurrentLayer(int64_t layerId) { currentLayer_ = layerId; }
  bool IsPassQueued() const { return passQueued_; }
  bool IsFinalRender() const { return finalRender_; }
  bool IsOversize() const { return oversize_; }
  CMultiLayerInterface* GetMask() const { return mask_.get(); }
  CImage* GetBlockImage() const { return blockImage_.get(); }
  const std::vector<Stage>& GetStages() const { return stages_; }
  CImageProcessorThreadController* GetControllerInUse() const;
  CImageProcessorThreadController* GetOwnController() const { return ownController_.get(); }

  // The automatic skin-tone estimates by layer id; the filter function reads them.
  AutoSkinToneMap autoSkinResults;

  // CThreadHandler, on the thread that runs the render. In a final render that gives source tiles back, an item
  // that reads a source tile whose pixels went back has the tile read again from the application before it starts
  // (a read that fails stops the render), and the tile's pixels go back once the item has ended.
  void OnUpdate(CThreadController* /*controller*/) override {}
  bool OnThreadStarting(CThreadController* controller, CThreadObject* item) override;
  bool OnThreadFinished(CThreadController* controller, CThreadObject* item) override;

 private:
  // Prepares one context per worker that can run at once (min(allowed workers, tiles)) with prepare(), registers
  // the job and queues input tile i onto output tile i for every i below tileCount, at the stage's priority.
  // False, queueing nothing, when a context cannot be made or a tile is missing.
  // With tileStep above 1 only every tileStep-th pair is queued (a processor that runs groups of pairs). A stage
  // served last gets a priority after every stage the pass queues behind it: its items start only when no item of
  // theirs can.
  template <class Prepare>
  bool QueueStage(StageKind kind, CImageProcessor* processor, CImage* input, CImage* output, int32_t tileCount,
                  CImage* stageImage, int32_t contextCount, Prepare&& prepare, int32_t tileStep = 1,
                  bool servedLast = false);
  // Run's queueing, in a pass of its own.
  bool QueuePass();
  // What a stage's items read of the stages queued before it in this pass, for the controller to start them while
  // those still run; none for a stage that must wait for everything queued before it.
  std::optional<CImageProcessorThreadController::JobDependencies> StageDependencies(StageKind kind,
                                                                                    int32_t tileStep) const;
  // The doubling of one mask image into its scaled copy; false, queueing nothing, without both or when they are one.
  bool QueueMaskUpscale(StageKind kind, CImage* input, CImage* output, bool servedLast = false);
  int32_t AllowedWorkers() const;
  CVLFunction* Function() const;
  int32_t FunctionThreadCount() const;
  bool DeliverTiles();
  // Whether the final render hands the skin mask over as the layer's transparency, and whether that is the
  // smoothing mask (without enhancements) rather than the enhancement mask.
  bool DeliversMaskAsTransparency() const;
  bool DeliversSmoothingMask() const;
  void DeletePipeline();
  // What the parameter tables need to know of this pass: the images, the mask, the scale and the session.
  EnginePassFacts PassFacts() const;
  // The stage of the item and the index of the source tile it reads, when it is an item of this render's stages
  // that reads one and the render gives source tiles back; else null.
  const Stage* SourceReadingStage(const CThreadObject* item, int32_t* index) const;
  // Whether the stage's items read their source tiles.
  bool ReadsSource(const Stage& stage) const;
  // The source tiles, by index, of the items of the stage that reads the source first which start at once.
  std::vector<bool> TilesReadFirst() const;
  // The source tile index of the stage's n-th queued item (in serving order), -1 when it is not one of the source's
  // tiles; nothing when there is no such item or it reads no source tile.
  std::optional<int32_t> PendingSourceTile(const Stage& stage, int32_t n) const;
  // The tile's pixels go back (a few of the blocks kept for the next tiles read again); the tile read again into
  // a kept block or a fresh one. False, the tile's pixels away, when memory is short or the application fails.
  void GiveSourceTileBack(int32_t index);
  bool ReadSourceTileAgain(int32_t index);
  // Between the render's ticks: the tile of the next queued item that reads one which is away is read before the
  // item starts, while the workers are busy, one tile at a time. False when it cannot be read.
  bool ReadNextSourceTileAhead();
  // Whether a final render that no other follows may give the source's tiles back: a full-size render of tiles
  // that own their pixels, which the application can read again.
  bool CanGiveSourceTilesBack(const CImage& source) const;

  CApplication* application_ = nullptr;
  CVLFunction* function_ = nullptr;
  CSDKValueList values_;
  SmoothingSettings smoothingSettings_;
  CProcessingParams params_;
  EngineSettings settings_;
  std::unique_ptr<CImageProcessorThreadController> ownController_;
  CImageProcessorThreadController* outsideController_ = nullptr;
  std::vector<Stage> stages_;
  int32_t stageCounter_ = 0;
  // The pass being queued (see Stage::pass), and whether Run is queueing it.
  uintptr_t pass_ = 0;
  bool queueingRun_ = false;
  bool maskDirty_ = true;
  // What the skin mask's render reads: its layer, the settings its colour, opacity and feathering come from, the
  // Use Mask amount and the enhancements switch. A dirty mask whose layer was last rendered from the same inputs is
  // kept as it is: a preview pass after a change of other values would render the very same mask again.
  struct MaskInputs {
    int64_t layerId = 0;
    int32_t hue = 0, saturation = 0, luminance = 0, latitude = 0, fuzziness = 0;
    int32_t maskOpacity = 0, feathering = 0, portraitSize = 0, useMaskAmount = 0, enhancementsOn = 0;
    bool operator==(const MaskInputs&) const = default;
  };
  MaskInputs CurrentMaskInputs(int64_t layerId) const;
  // The inputs of the mask's last finished render; none after a failed one.
  std::optional<MaskInputs> renderedMask_;
  bool smoothingDirty_ = true;
  int32_t scaleShift_ = 0;
  bool passQueued_ = false;
  bool finalRender_ = false;
  // Set while Process queues its one pass, after which the mask is dropped.
  bool queueingProcess_ = false;
  bool oversize_ = false;
  // Set by the mask's update in Process's pass: the doubling of the enhancement mask is queued after the smoothing.
  bool enhancementMaskDoublingOwed_ = false;
  // Which luminance planes were queued for blurring in the current pass: the enhancement stage reads only those.
  bool sharpenPlaneQueued_ = false;
  bool softenPlaneQueued_ = false;
  std::unique_ptr<CMultiLayerInterface> mask_;
  // The smoothing processor outlives the pipeline while keepsSmoothingScratch_ is set (a final render with another
  // one after it), and serves the next pipeline of the same kind with the contexts it kept.
  struct SmoothProcessorKind {
    int32_t depth = 0;
    bool alpha = false;
    int32_t scaleShift = 0;
    bool operator==(const SmoothProcessorKind&) const = default;
  };
  SmoothProcessorKind smoothKind_;
  bool keepsSmoothingScratch_ = false;
  bool sourceLevelsSpent_ = false;
  // Set while Process's render gives source tiles back between the items that read them; the tiles whose pixels
  // are away now, by index; whether any went back (see SpentSourceTiles).
  bool givesSourceTilesBack_ = false;
  std::vector<bool> sourceTileAway_;
  // Two blocks serve the tiles read again as the items before them end: more would lie idle as the items end
  // together at the end of a stage.
  CSpareTileBlocks spareSourceBlocks_{2};
  // The tile read ahead for an item not started yet; -1 when none.
  int32_t readAhead_ = -1;
  bool sourceTilesSpent_ = false;
  // A tile the render needed was not read again: the render fails.
  bool sourceTileUnread_ = false;
  std::unique_ptr<CImageProcessor> smoothProcessor_;
  std::unique_ptr<CImageProcessor> enhancementsProcessor_;
  // The enhancements of Process's pass, giving back the working image's tiles as they finish them.
  std::unique_ptr<CImageProcessor> spendingEnhancements_;
  std::unique_ptr<CImageProcessor> showMaskProcessor_;
  std::unique_ptr<CImageProcessor> upscaleProcessor_;
  // Runs upscaleProcessor_ over several tile pairs per work item: one doubled tile is too short to pay for its item.
  std::unique_ptr<CTileGroupProcessor> upscaleGroups_;
  std::unique_ptr<CImageProcessor> yPlaneCopyProcessor_;
  std::unique_ptr<CImageProcessor> copyProcessor_;
  std::unique_ptr<CImageProcessor> blurProcessor_;
  std::unique_ptr<CImage> blockImage_;
  std::unique_ptr<CImage> yPlane1_;
  std::unique_ptr<CImage> yPlane2_;
  std::unique_ptr<CImage> yView1_;
  std::unique_ptr<CImage> yView2_;
  CImage* source_ = nullptr;
  CImage* destination_ = nullptr;
  CImage* hostMaskImage_ = nullptr;
  CImage* maskSource_ = nullptr;
  CImage* maskTarget_ = nullptr;
  int64_t currentLayer_ = -1;
};

}  // namespace VLAPIEX
