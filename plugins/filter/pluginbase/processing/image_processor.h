// The processor contract: every per-tile image operation turns a source image into a destination image tile pair
// by tile pair (source tile i into destination tile i, in tile-local coordinates). A run prepares a context from
// the two images and a parameter pointer, processes the selected pairs with it and frees it.
//
// Processor objects hold no run state; all of it lives in the context, so one processor object may serve several
// workers at once, each with its own context. Whoever prepares a context owns it and frees it with FreeContext of
// the same processor. A preparation may return null (it refuses its inputs); such processors accept a null
// context in ProcessTile and FreeContext.
//
// Valid flags: a processed destination tile takes the source tile's valid flag, so a later run with onlyDirty
// processes only pairs whose source is valid and whose destination is not. A tile whose processing was stopped
// early, or that the kernel refused (false without a stop, e.g. after a failed context allocation), stays (or
// becomes) not valid: only finished work is marked current, and a refused tile is never taken for done later.
//
// Cancellation: ProcessTile receives the running work item's stop byte, or null. A kernel reads it at row
// boundaries at an interval of its own (its header says which) and returns as soon as it is set, leaving the
// rows written so far. With null it processes the whole tile.
#pragma once

#include <atomic>
#include <cstdint>

#include "image/image.h"

class CSDKValueDataList;
class CSDKValueList;
class CProcessingParams;

namespace VLAPIEX {

using CancelFlag = std::atomic<uint8_t>;

class CImageProcessor {
 public:
  virtual ~CImageProcessor() = default;

  // A new context for a run over source and destination, or null when the processor refuses them.
  virtual void* Prepare(CImage* source, CImage* destination, const void* parameters) = 0;

  // Preparations from the value lists. Each forwards to Prepare with its fifth argument (counting the two images
  // first) as the parameters unless a processor overrides it. Subclasses that override one form add
  // `using CImageProcessor::PrepareFromValues;` to keep the others visible.
  // First form: the skin-mask renderers (record = tone mask, plus an ellipse and its mask image).
  virtual void* PrepareFromValues(CImage* source, CImage* destination, const CSDKValueDataList* values,
                                  const CSDKValueList* definitions, const void* record, const void* extra,
                                  CImage* extraImage);
  // Second form: overridden by no processor.
  virtual void* PrepareFromValues(CImage* source, CImage* destination, const CSDKValueDataList* values,
                                  const CSDKValueList* definitions, const void* record, int32_t extra);
  // Third form: the Gaussian blur (record = thread count) and the skin-mask renderers (record = tone mask).
  virtual void* PrepareFromValues(CImage* source, CImage* destination, const CSDKValueDataList* values,
                                  const CSDKValueList* definitions, const void* record);

  // Preparations from a processing-parameter record; in the base they forward to Prepare without parameters.
  // First form: the enhancements (definitions before values, the source image and a mask layer id).
  virtual void* PrepareFromParams(CImage* source, CImage* destination, const CSDKValueList* definitions,
                                  const CSDKValueDataList* values, const CProcessingParams* params,
                                  CImage* sourceImage, const int64_t* maskLayerId);
  // Second form: the smoothing.
  virtual void* PrepareFromParams(CImage* source, CImage* destination, const CSDKValueDataList* values,
                                  const CSDKValueList* definitions, const CProcessingParams* params,
                                  int32_t reduceLevels);
  // Preparation from a settings record of the processor's own; forwards to Prepare without parameters.
  virtual void* PrepareFromSettings(CImage* source, CImage* destination, const CSDKValueDataList* values,
                                    const CSDKValueList* definitions, const void* settings, int32_t reduceLevels);

  virtual void FreeContext(void* context) = 0;

  // Processes one pair: writes only the destination tile, reads the source tile (and, through a tile
  // neighbourhood, its neighbours). Returns false when it did not finish: stopped (the stop flag is set) or
  // refused (no stop: its context or tiles were unusable).
  virtual bool ProcessTile(CImageTile* source, CImageTile* destination, void* context, const CancelFlag* cancel) = 0;

  // Runs the whole image on the calling thread: Prepare, every selected pair (all pairs, or with onlyDirty those
  // with a valid source and an invalid destination), FreeContext. Cannot be cancelled. False when a kernel refused
  // a pair (that destination tile is left not valid); the other pairs are still processed.
  virtual bool RunSequential(CImage* source, CImage* destination, const void* parameters, bool onlyDirty);

  // The entry worker threads call; forwards to ProcessTile.
  virtual bool ProcessTileThreaded(CImageTile* source, CImageTile* destination, void* context,
                                   const CancelFlag* cancel);

  // Runs the image with one work item per tile pair on worker threads and returns when all are done. False when a
  // kernel refused a pair, as RunSequential.
  virtual bool RunThreaded(CImage* source, CImage* destination, const void* parameters, bool onlyDirty);

  // Called when the context's job has no work left: a processor whose contexts hold large scratch gives its pages
  // back to the system, so that the stages after it do not stack their memory on top of it. The context stays
  // valid; its scratch reads as zero again, exactly as after Prepare. The base does nothing.
  virtual void ReleaseContextMemory(void* context);

  // The context of processors without run state: a one-byte block that carries nothing, so that their context
  // is never null.
  static void* PrepareEmptyContext();
  static void FreeEmptyContext(void* context);

  // Whether a run processes a pair: always without onlyDirty, else only a valid source over an invalid
  // destination.
  static bool IsSelected(const CImageTile* source, const CImageTile* destination, bool onlyDirty);
  // After a pair was processed: the destination takes the source's valid flag, unless the stop flag was set, in
  // which case the destination is marked not valid (its pixels may be partly written).
  static void CopyValidFlag(const CImageTile* source, CImageTile* destination, const CancelFlag* cancel);
  // Processes one pair through ProcessTileThreaded and sets the destination's valid flag by CopyValidFlag (a
  // refused pair is marked not valid); with a null processor nothing is processed and the flag is left alone. True
  // when the pair was processed to the end.
  static bool ProcessPair(CImageProcessor* processor, CImageTile* source, CImageTile* destination, void* context,
                          const CancelFlag* cancel);
};

}  // namespace VLAPIEX
