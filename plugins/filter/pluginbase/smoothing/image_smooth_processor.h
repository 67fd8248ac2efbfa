// The skin-smoothing processor: the image engine's smoothing stage of every preview and final render. For one tile
// it reads the source tile (8- or 16-bit RGB(A), or a luminance/chroma tile of the working pyramid) with the
// matching tiles of every coarser pyramid level, smooths the coarser levels along their edges (edge levels,
// directions, directional kernel), folds the levels back together from the coarsest to the finest, and writes the
// tile of the engine's luminance/chroma block image.
//
// Per level a of a tile (the level recursion): descend to the next coarser level, run this level's leaf (edge
// levels, directions, kernel), double the coarser level's result and its unsmoothed source onto this level and
// recombine. At full size levels 0 and 1 are never smoothed themselves: level 1's recombination produces the masked
// residual, which is doubled linearly and added to the converted source (the reconstruction). At reduced scale the
// recombination of level 0 writes the output directly.
//
// One object serves every worker, each with its own context. A tile allocates nothing. Freed contexts are kept,
// as many as a run has workers, and handed out again by the next preparation over a source of the same level
// sizes: a preview's passes then neither map their scratch anew nor fault its pages in again.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "image/block_image.h"
#include "image/image.h"
#include "image/image_tile_buffer.h"
#include "image/image_tile_info.h"
#include "platform/os/zeroed_memory.h"
#include "processing/image_processor.h"
#include "retouch/params/multi_layer_interface.h"
#include "retouch/params/processing_params.h"
#include "smoothing/block_tile_pixels.h"
#include "smoothing/combine_level.h"
#include "smoothing/directional_kernel.h"
#include "smoothing/edge_direction_pass.h"
#include "smoothing/edge_level_pass.h"
#include "smoothing/image_smooth_filter.h"
#include "smoothing/level_doubling.h"
#include "smoothing/level_row_release.h"
#include "smoothing/reconstruct_tile.h"
#include "smoothing/smooth_context.h"
#include "smoothing/smooth_filter_params.h"
#include "smoothing/smooth_settings.h"

namespace VLAPIEX {

// The input of PrepareFromSettings: scale shift, smoothing amount (0..128) and a level-record block.
struct SmoothPrepareRecord {
  uint8_t scaleShift = 0;
  int32_t smoothingAmount = 0;
  SmoothingSettings levelRecords;
};

// Builds the parameter block of a run from the processing parameters: defaults, then smoothingAmount, scale
// shifts, skin mask, portraitSizeExCurrent, blendThroughSkinMask and the blend divisor, the header from the values
// and the tables.
// values and definitions may be null, in which case the record's own lists are read.
void BuildSmoothFilterParams(SmoothFilterParams& block, const CProcessingParams& params,
                             const CSDKValueDataList* values, const CSDKValueList* definitions, int32_t reduceLevels);

// What both preparations share: the scale shifts (0..2), the portrait size of this run, the header from the
// values and the level strength tables.
void BuildSmoothLevels(SmoothFilterParams& block, const CSDKValueDataList& values, const CSDKValueList& definitions,
                       const SmoothingSettings& levelRecords, int32_t scaleShift, int32_t reduceLevels);

// The smoothing amount of the block, 0..128, from the Smoothing amount 0..100 (square-root law).
int32_t SmoothingAmountFromPercent(int32_t percent);

template <class MaskTile, class LevelTile, class SourceTile, class BlockTile>
class CImageSmoothProcessor : public CImageProcessor, public CImageSmoothFilter {
 public:
  using MaskInfo = typename MaskTile::InfoType;
  using LevelInfo = typename LevelTile::InfoType;
  using SourceInfo = typename SourceTile::InfoType;
  using BlockInfo = typename BlockTile::ImageType::InfoType;
  static constexpr int kBlockSize = BlockTile::ImageType::kBlockSize;
  static constexpr int C = LevelInfo::kChannels;
  // Instantiations over a working-space source take only working-space tiles.
  static constexpr bool kYccSourceOnly = !SmoothPixelTraits<SourceInfo>::kIsRgb;
  using Context = SmoothContext<LevelInfo>;

  CLevelCubicUpsampler<LevelInfo> cubicUpsampler;
  CLevelLinearUpsampler<LevelInfo> linearUpsampler;

  using CImageProcessor::PrepareFromParams;

  CImageSmoothProcessor() = default;
  CImageSmoothProcessor(const CImageSmoothProcessor&) = delete;
  CImageSmoothProcessor& operator=(const CImageSmoothProcessor&) = delete;
  ~CImageSmoothProcessor() override {
    for (Context* context : keptContexts_) FreeSmoothContext(context);
  }

  // CreateContext: a context with a copy of the block (the default block when parameters is null), a kept one
  // when one fits the source.
  void* Prepare(CImage* source, CImage*, const void* parameters) override {
    const SmoothFilterParams defaults;
    const auto* block = parameters ? static_cast<const SmoothFilterParams*>(parameters) : &defaults;
    if (block->recursionScaleShift == 0) PrepareLevelRelease(source);
    if (Context* kept = TakeKeptContext(source, *block)) return kept;
    return CreateSmoothContext<LevelInfo>(source, *block);
  }

  void* PrepareFromParams(CImage* source, CImage* blockImage, const CSDKValueDataList* values,
                          const CSDKValueList* definitions, const CProcessingParams* params,
                          int32_t reduceLevels) override {
    // The record's layout is trusted only with the stamp this system gives it.
    if (params == nullptr || params->recordSize != CProcessingParams::kRecordSize) return nullptr;
    if (source == nullptr || blockImage == nullptr) return nullptr;
    if (source->GetTileCount() == 0 || blockImage->GetTileCount() == 0) return nullptr;
    const CProcessingParams copy = *params;
    auto block = std::make_unique<SmoothFilterParams>();
    BuildSmoothFilterParams(*block, copy, values, definitions, reduceLevels);
    return Prepare(source, blockImage, block.get());
  }

  void* PrepareFromSettings(CImage* source, CImage* blockImage, const CSDKValueDataList* values,
                            const CSDKValueList* definitions, const void* settings, int32_t reduceLevels) override {
    // A source without tiles would leave the header unbuilt; such a context is refused.
    if (settings == nullptr || source == nullptr || source->GetTileCount() == 0) return nullptr;
    const auto& record = *static_cast<const SmoothPrepareRecord*>(settings);
    auto block = std::make_unique<SmoothFilterParams>();
    const CSDKValueDataList noValues;
    const CSDKValueList noDefinitions;
    const CSDKValueDataList& valueList = values ? *values : noValues;
    const CSDKValueList& definitionList = definitions ? *definitions : noDefinitions;
    block->smoothingAmount = std::clamp(record.smoothingAmount, 0, 128);
    BuildSmoothLevels(*block, valueList, definitionList, record.levelRecords, record.scaleShift, reduceLevels);
    return Prepare(source, blockImage, block.get());
  }

  void FreeContext(void* context) override {
    auto* smoothContext = static_cast<Context*>(context);
    if (smoothContext == nullptr) return;
    ReleaseOwnedFilters(smoothContext->params);
    {
      std::lock_guard<std::mutex> lock(keptMutex_);
      if (keptContexts_.size() < kKeptContexts) {
        keptContexts_.push_back(smoothContext);
        return;
      }
    }
    FreeSmoothContext(smoothContext);
  }

  // Unless told to release it, a context keeps its pages between stages and between passes: no kernel reads what
  // it has not written for the tile at hand, so a dirty context gives a fresh one's result, and the next pass of a
  // preview takes no page faults on its scratch.
  void ReleaseContextMemory(void* context) override {
    if (releasesContextMemory_ && context != nullptr) static_cast<Context*>(context)->arena.Discard();
  }
  void SetReleasesContextMemory(bool releases) override { releasesContextMemory_ = releases; }
  // Set between runs only: a run's tiles read the release prepared with their contexts.
  void SetGivesLevelRowsBack(bool gives) override {
    givesLevelRowsBack_ = gives;
    if (!gives) {
      levelOneRelease_.reset();
      levelTwoRelease_.reset();
    }
  }

  void SetGivesSourceRowsBack(bool gives) override { givesSourceRowsBack_ = gives; }

  bool ProcessTile(CImageTile* source, CImageTile* destination, void* context, const CancelFlag* cancel) override {
    auto* smoothContext = static_cast<Context*>(context);
    if (source == nullptr || destination == nullptr || smoothContext == nullptr || source->GetOwner() == nullptr) {
      return false;
    }
    const CImage* image = source->GetOwner();
    const int32_t type = image->GetTypeCode();
    const int32_t channels = image->GetChannelCount();
    // A tile is read only as the pixel format its image has, whatever the engine hands over.
    if (type == kImageTypeYcc && channels == LevelInfo::kChannels) {
      SmoothTile<LevelTile>(source, destination, *smoothContext, cancel);
    } else if constexpr (!kYccSourceOnly) {
      if (type == SourceInfo::kTypeCode && channels == SourceInfo::kChannels) {
        SmoothTile<SourceTile>(source, destination, *smoothContext, cancel);
      }
    }
    return !Aborted(cancel);
  }

 private:
  // As many as a run has workers at most.
  static constexpr size_t kKeptContexts = 8;

  // A kept context made for the same level sizes, now carrying a copy of the block; null when none fits, and then
  // the kept ones, made for another picture, are freed before a new one is made.
  Context* TakeKeptContext(CImage* source, const SmoothFilterParams& block) {
    std::vector<Context*> unfit;
    {
      std::lock_guard<std::mutex> lock(keptMutex_);
      for (auto kept = keptContexts_.begin(); kept != keptContexts_.end(); ++kept) {
        if (!SmoothContextFits(**kept, source, block)) continue;
        Context* context = *kept;
        keptContexts_.erase(kept);
        context->params = block;
        return context;
      }
      unfit.swap(keptContexts_);
    }
    for (Context* context : unfit) FreeSmoothContext(context);
    return nullptr;
  }

  std::mutex keptMutex_;
  std::vector<Context*> keptContexts_;
  std::atomic<bool> releasesContextMemory_{false};
  bool givesLevelRowsBack_ = false;
  bool givesSourceRowsBack_ = false;
  // How far a tile's reads of levels 1 and 2 reach into its neighbours: level 1's recombination margin, and level
  // 2's smoothing of the whole tile with the widest border of its buffers; with room to spare.
  static constexpr int32_t kLevelOneReach = 16;
  static constexpr int32_t kLevelTwoReach = 40;
  // Made when the contexts of a run are prepared, fresh for each run (a release whose tiles have started belongs
  // to a run before); null when the level gives nothing back.
  std::unique_ptr<CLevelRowRelease> levelOneRelease_, levelTwoRelease_;

  void PrepareLevelRelease(CImage* source) {
    const bool gives = givesLevelRowsBack_ && source != nullptr && source->GetLevelInPyramid() == 0;
    CImage* levelOne = gives ? NextContextLevel(source, 0, 0) : nullptr;
    CImage* levelTwo = gives ? NextContextLevel(source, 0, 1) : nullptr;
    PrepareRelease(levelOneRelease_, levelOne, kLevelOneReach);
    PrepareRelease(levelTwoRelease_, levelTwo, kLevelTwoReach);
  }

  static void PrepareRelease(std::unique_ptr<CLevelRowRelease>& release, CImage* level, int32_t reach) {
    if (level == nullptr) {
      release.reset();
    } else if (release == nullptr || !release->IsFreshFor(*level)) {
      release = CLevelRowRelease::ForLevel<LevelTile>(*level, reach);
    }
  }

  static bool Aborted(const CancelFlag* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed) != 0;
  }

  // Whether a tile grown by the margin fits the level's buffers (tiles of another image than the context's would
  // not); such a level is not descended into.
  static bool Fits(const SmoothLevelBuffers<LevelInfo>& entry, int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= entry.width && height <= entry.height;
  }

  // The coarser tile of level a + 1 when the context has buffers for it.
  static CImageTile* CoarserTile(CImageTile* tile, int32_t a, const Context& context) {
    if (a + 1 >= static_cast<int32_t>(context.levels.size())) return nullptr;
    return tile->GetNextLevelTile();
  }

  static CBufferTile<LevelInfo>* Attach(CBufferImage<LevelInfo>* view, int32_t* buffer, int32_t width, int32_t height,
                                        int32_t originX, int32_t originY) {
    CBufferTile<LevelInfo>* tile = view->AttachBuffer(buffer, width, height, width * LevelInfo::kBytesPerPixel);
    tile->SetOrigin(originX, originY);
    return tile;
  }

  // The level result of entry a + 1 over the coarser tile grown by m (6 when it has a coarser tile itself, else 3).
  CBufferTile<LevelInfo>* AttachCoarserResult(CImageTile* coarser, int32_t a, Context& context) {
    const int32_t margin = CoarserTile(coarser, a + 1, context) != nullptr ? 6 : 3;
    int32_t offsetX, offsetY, width, height;
    coarser->GetMarginExtents(margin, &offsetX, &offsetY, &width, &height);
    SmoothLevelBuffers<LevelInfo>& entry = context.levels[a + 1];
    if (!Fits(entry, width, height)) return nullptr;
    return Attach(entry.levelResultView.get(), entry.levelResult, width, height, offsetX, offsetY);
  }

  // Level 0 of a tile (S: source tile, D: destination block tile).
  template <class EntryTile>
  void SmoothTile(CImageTile* S, CImageTile* D, Context& context, const CancelFlag* cancel) {
    if (context.params.recursionScaleShift > 0) {
      SmoothLevel<EntryTile>(0, S, D, context, cancel);
      return;
    }
    SmoothLevelBuffers<LevelInfo>& entry0 = context.levels[0];
    if (!Fits(entry0, D->GetWidth(), D->GetHeight())) return;
    CImageTile* N1 = CoarserTile(S, 0, context);
    CImageTile* N2 = N1 != nullptr ? CoarserTile(N1, 1, context) : nullptr;
    CLevelRowRelease* release = N1 != nullptr ? levelOneRelease_.get() : nullptr;
    CLevelRowRelease* releaseTwo = N2 != nullptr ? levelTwoRelease_.get() : nullptr;
    const LevelReadsEnd readsEnd{release, N1}, readsEndTwo{releaseTwo, N2};
    LevelOneRows level1;
    const bool smoothed = N1 != nullptr && PrepareLevelOne(N1, level1, context, cancel);
    // Levels 2 and below are smoothed; their buffers, but for level 2's result, are not read again for this tile.
    // A final render gives them back for the longer part of the tile, when the bands are made, and each tile
    // touches them afresh: at any moment only the workers smoothing their coarser levels hold them.
    if (releasesContextMemory_) context.arena.DiscardTail();
    // Level 2 was smoothed whole; from here on only the doubling of level 1's rows reads it, a row of it for two
    // of level 1's (and two rows around).
    const auto advanceLevelTwo = [&] {
      if (releaseTwo != nullptr && smoothed) {
        releaseTwo->Advance(N2->GetIndex(), N2->GetY0() + (level1.originY + level1.made) / 2 - 4);
      }
    };
    advanceLevelTwo();
    if (Aborted(cancel)) return;
    if (!smoothed) {
      // Without a coarser level nothing is smoothed: the tile is the plain conversion of its source.
      std::fill_n(entry0.upsampledResult, int64_t{D->GetWidth()} * std::min(D->GetHeight(), kDoubledBandRows) * C, 0);
    }
    // The doubled correction is consumed band by band as it is made, and level 1's result is made band by band as
    // the doubling reaches it, so a worker touches a band of the level-0 buffer, a window of level 1's result and a
    // band of the doubling scratch instead of whole tiles: the values are those of the whole doubling.
    const int32_t height = D->GetHeight();
    const int32_t dy = D->GetOriginY() / 2 - level1.originY;
    size_t sourceGone = 0;  // bytes of the source tile's pixels given back, from their start
    for (int32_t rowBegin = 0; rowBegin < height; rowBegin += kDoubledBandRows) {
      const int32_t rowEnd = std::min(height, rowBegin + kDoubledBandRows);
      CBufferTile<LevelInfo>* band = Attach(entry0.upsampledResultView.get(), entry0.upsampledResult, D->GetWidth(),
                                            rowEnd - rowBegin, D->GetOriginX(), D->GetOriginY());
      if (smoothed) {
        // The linear doubling of these rows reads level-1 rows dy + rowBegin / 2 on, and needs one row past the
        // last it reads (else it would take that one for the result's last row); one row of slack either way.
        const int32_t from = std::clamp(dy + rowBegin / 2 - 1, 0, level1.height);
        const int32_t to = std::clamp(dy + (rowEnd - 1) / 2 + 3, 0, level1.height);
        if (!MakeLevelOneRows(N1, level1, from, to, context, cancel)) return;
        CBufferTile<LevelInfo>* window = LevelOneWindow(level1, context);
        DoubleLevelRows<LevelInfo>(window, band, height, rowBegin, rowEnd, entry0.doubling, cancel);
      }
      if (Aborted(cancel)) return;
      ReconstructRows<EntryTile, LevelInfo, BlockInfo, kBlockSize>(S, band, D, rowBegin, rowEnd, cancel);
      if (Aborted(cancel)) return;
      if (givesSourceRowsBack_) sourceGone = GiveSourceRowsBack<EntryTile>(S, rowEnd, sourceGone);
      // The recombination reads level 1's row of each result row it makes, and the rows are made in order.
      if (release != nullptr && smoothed) {
        release->Advance(N1->GetIndex(), N1->GetY0() + level1.originY + level1.made);
      }
      advanceLevelTwo();
    }
  }

  // The whole huge pages of the source tile's rows before `rows` that are not given back yet go back; the bytes
  // given back from the pixels' start. Pixel blocks start on a huge page: no huge page is split.
  template <class EntryTile>
  static size_t GiveSourceRowsBack(CImageTile* S, int32_t rows, size_t gone) {
    const auto* typed = dynamic_cast<const EntryTile*>(S);
    if (typed == nullptr || !S->OwnsData() || S->GetData() == nullptr) return gone;
    const size_t read = static_cast<size_t>(rows) * static_cast<size_t>(typed->GetRowStride());
    const size_t whole = read / vl::os::kHugePageBytes * vl::os::kHugePageBytes;
    if (whole <= gone) return gone;
    vl::os::DiscardPixelPages(S->GetData() + gone, whole - gone);
    return whole;
  }

  // Whatever way a tile's smoothing ends, it reads no more of the level.
  struct LevelReadsEnd {
    CLevelRowRelease* release;
    CImageTile* levelTile;
    ~LevelReadsEnd() {
      if (release != nullptr) release->Finish(levelTile->GetIndex());
    }
  };

  // Level 1 of a full-size tile, whose result (the masked residual over the level-1 tile grown by the margin) is
  // made band by band into a window of the level's result buffer as level 0 reaches it.
  struct LevelOneRows {
    int32_t width = 0, height = 0, originX = 0, originY = 0;  // the result's extents, as a whole
    CImageTile* coarser = nullptr;  // level 2's source tile; null when the result is all zeros
    CBufferTile<LevelInfo>* coarserResult = nullptr;
    CImageTile* maskTile = nullptr;
    int32_t first = 0, made = 0;  // the window holds result rows first .. made - 1
  };

  // Everything level 1's result rows need before the first is made: the extents, and the coarser levels smoothed
  // whole. False when the context has no room for the result (level 0 then stays unsmoothed).
  bool PrepareLevelOne(CImageTile* N1, LevelOneRows& rows, Context& context, const CancelFlag* cancel) {
    CImageTile* N2 = CoarserTile(N1, 1, context);
    N1->GetMarginExtents(N2 != nullptr ? 6 : 3, &rows.originX, &rows.originY, &rows.width, &rows.height);
    SmoothLevelBuffers<LevelInfo>& entry = context.levels[1];
    if (!Fits(entry, rows.width, rows.height)) return false;
    CBufferTile<LevelInfo>* coarserResult =
        (1 <= context.params.maxLevel && N2 != nullptr) ? AttachCoarserResult(N2, 1, context) : nullptr;
    // A level chain that stops here or one level below leaves level 1 unsmoothed: its residual is 0.
    if (coarserResult == nullptr) return true;
    SmoothLevel<LevelTile>(2, N2, coarserResult, context, cancel);
    if (CoarserTile(N2, 2, context) == nullptr || entry.upsampledSource == nullptr) return true;
    rows.coarser = N2;
    rows.coarserResult = coarserResult;
    if (context.params.skinMask != nullptr) {
      if (CImage* mask = context.params.skinMask->GetSmoothingMask(-1)) rows.maskTile = mask->GetTile(N1->GetIndex());
    }
    return true;
  }

  // The window as a tile placed where its rows lie in the whole result.
  CBufferTile<LevelInfo>* LevelOneWindow(const LevelOneRows& rows, Context& context) {
    SmoothLevelBuffers<LevelInfo>& entry = context.levels[1];
    return Attach(entry.levelResultView.get(), entry.levelResult, rows.width, rows.made - rows.first, rows.originX,
                  rows.originY + rows.first);
  }

  // Makes level 1's result rows up to `to` (exclusive), dropping from the window the rows before `from`, which no
  // later band reads, when it is full. Each band doubles level 2's result and source onto its rows and recombines
  // them. False when stopped.
  bool MakeLevelOneRows(CImageTile* N1, LevelOneRows& rows, int32_t from, int32_t to, Context& context,
                        const CancelFlag* cancel) {
    SmoothLevelBuffers<LevelInfo>& entry = context.levels[1];
    const int64_t rowValues = int64_t{rows.width} * C;
    while (rows.made < to) {
      const int32_t bandBegin = rows.made, bandEnd = std::min(rows.height, bandBegin + kDoubledBandRows);
      if (bandEnd - rows.first > kLevelOneResultRows) {
        const int32_t keep = std::clamp(from, rows.first, rows.made);
        std::memmove(entry.levelResult, entry.levelResult + (keep - rows.first) * rowValues,
                     static_cast<size_t>((rows.made - keep) * rowValues) * sizeof(int32_t));
        rows.first = keep;
      }
      // Bands stay within a few rows of each other: the window never holds more than this.
      if (bandEnd - rows.first > kLevelOneResultRows) return false;
      rows.made = bandEnd;
      CBufferTile<LevelInfo>* window = LevelOneWindow(rows, context);
      if (rows.coarser == nullptr) {
        std::fill_n(entry.levelResult + (bandBegin - rows.first) * rowValues, (bandEnd - bandBegin) * rowValues, 0);
        continue;
      }
      CBufferTile<LevelInfo>* resultBand = Attach(entry.upsampledResultView.get(), entry.upsampledResult, rows.width,
                                                  bandEnd - bandBegin, rows.originX, rows.originY);
      CBufferTile<LevelInfo>* sourceBand = Attach(entry.upsampledSourceView.get(), entry.upsampledSource, rows.width,
                                                  bandEnd - bandBegin, rows.originX, rows.originY);
      if (!DoubleLevelRows<LevelInfo, true>(rows.coarserResult, resultBand, rows.height, bandBegin, bandEnd,
                                            entry.doubling, cancel) ||
          !DoubleLevelRows<LevelInfo, true>(rows.coarser, sourceBand, rows.height, bandBegin, bandEnd,
                                            entry.doubling, cancel)) {
        return false;
      }
      Combine<LevelTile>(1, N1, sourceBand, window, resultBand, rows.maskTile, context, cancel,
                         bandBegin - rows.first);
      if (Aborted(cancel)) return false;
    }
    return true;
  }

  // Level a of a tile: S is the level's source tile, O its output (the destination block tile at level 0, the
  // level result the finer level attached below it).
  template <class LevelSourceTile>
  void SmoothLevel(int32_t a, CImageTile* S, CImageTile* O, Context& context, const CancelFlag* cancel) {
    if (Aborted(cancel)) return;
    SmoothFilterParams& params = context.params;
    CImageTile* N1 = CoarserTile(S, a, context);
    CBufferTile<LevelInfo>* coarserResult =
        (a <= params.maxLevel && N1 != nullptr) ? AttachCoarserResult(N1, a, context) : nullptr;
    SmoothLevelBuffers<LevelInfo>& entry = context.levels[a];
    if (coarserResult == nullptr || !Fits(entry, O->GetWidth(), O->GetHeight())) {
      SmoothLeaf<LevelSourceTile>(a, S, O, 0, context, cancel);
      LeaveUnsmoothed<LevelSourceTile>(a, S, O, context, cancel);
      return;
    }
    CBufferTile<LevelInfo>* upsampledResult = Attach(entry.upsampledResultView.get(), entry.upsampledResult,
                                                     O->GetWidth(), O->GetHeight(), O->GetOriginX(), O->GetOriginY());
    CBufferTile<LevelInfo>* upsampledSource =
        entry.upsampledSource ? Attach(entry.upsampledSourceView.get(), entry.upsampledSource, O->GetWidth(),
                                       O->GetHeight(), O->GetOriginX(), O->GetOriginY())
                              : nullptr;
    SmoothLevel<LevelTile>(a + 1, N1, coarserResult, context, cancel);
    SmoothLeaf<LevelSourceTile>(a, S, O, 6, context, cancel);
    if (Aborted(cancel)) return;
    UpsampleLevel(coarserResult, upsampledResult, a, context, cancel);
    if (Aborted(cancel)) return;
    // With no level below the coarser one its result is not used: the leaf's output stands.
    if (CoarserTile(N1, a + 1, context) == nullptr || upsampledSource == nullptr) {
      LeaveUnsmoothed<LevelSourceTile>(a, S, O, context, cancel);
      return;
    }
    UpsampleLevel(N1, upsampledSource, a, context, cancel);
    if (Aborted(cancel)) return;
    CImageTile* maskTile = nullptr;
    if (params.skinMask != nullptr) {
      if (CImage* mask = params.skinMask->GetSmoothingMask(-1)) maskTile = mask->GetTile(S->GetIndex());
    }
    Combine<LevelSourceTile>(a, S, upsampledSource, O, upsampledResult, maskTile, context, cancel);
  }

  // A level the leaf leaves untouched and no recombination writes (the level chain of a shallow pyramid stops
  // early): its output must not keep what an earlier tile left there. At full size level 1's output is the
  // residual added to the source, so it becomes 0; at reduced scale level 0's output is the tile itself, which
  // becomes the plain conversion of the source.
  template <class LevelSourceTile>
  void LeaveUnsmoothed(int32_t a, CImageTile* S, CImageTile* O, Context& context, const CancelFlag* cancel) {
    if (a > 1 - context.params.recursionScaleShift || Aborted(cancel)) return;
    if (a >= 1) {
      CLevelBufferPixels<LevelInfo> output(O);
      for (int32_t y = 0; y < output.Height(); ++y) std::fill_n(output.Pixel(0, y), int64_t{output.Width()} * C, 0);
      return;
    }
    SmoothLevelBuffers<LevelInfo>& entry0 = context.levels[0];
    if (!Fits(entry0, O->GetWidth(), O->GetHeight())) return;
    std::fill_n(entry0.upsampledResult, int64_t{O->GetWidth()} * O->GetHeight() * C, 0);
    CBufferTile<LevelInfo>* zero = Attach(entry0.upsampledResultView.get(), entry0.upsampledResult, O->GetWidth(),
                                          O->GetHeight(), O->GetOriginX(), O->GetOriginY());
    ReconstructTile<LevelSourceTile, LevelInfo, BlockInfo, kBlockSize>(S, zero, O, cancel);
  }

  // The leaf of level a: edge levels, directions and the kernel from S into O, with leaf margin g. Levels
  // a <= 1 - scale shift are left untouched.
  template <class LevelSourceTile>
  void SmoothLeaf(int32_t a, CImageTile* S, CImageTile* O, int32_t g, Context& context, const CancelFlag* cancel) {
    const SmoothFilterParams& params = context.params;
    if (a <= 1 - params.recursionScaleShift) return;
    SmoothLevelBuffers<LevelInfo>& entry = context.levels[a];
    const int32_t e = g + entry.extraMargin;
    int32_t offsetX, offsetY, width, height;
    S->GetMarginExtents(e, &offsetX, &offsetY, &width, &height);
    if (!Fits(entry, width, height)) return;
    if (Aborted(cancel)) return;
    EdgeLevelPass<LevelSourceTile, C>(S, params, entry.edgeLevelMap, entry.upsampledResult, e);
    if (Aborted(cancel)) return;
    EdgeDirectionPass<LevelSourceTile, C>(S, params, entry.edgeLevelMap, entry.directionMap, entry.upsampledResult, e);
    if (Aborted(cancel)) return;
    int32_t ox, oy;
    O->GetOffsetTo(*S, &ox, &oy);
    if (a == 0) {
      CBlockTilePixels<BlockInfo, kBlockSize> output(O);
      DirectionalKernel<LevelSourceTile, C>(S, output, ox, oy, params, entry.directionMap, a, e,
                                            entry.upsampledResult, cancel);
    } else {
      CLevelBufferPixels<LevelInfo> output(O);
      DirectionalKernel<LevelSourceTile, C>(S, output, ox, oy, params, entry.directionMap, a, e,
                                            entry.upsampledResult, cancel);
    }
  }

  void UpsampleLevel(CImageTile* source, CBufferTile<LevelInfo>* destination, int32_t a, Context& context,
                     const CancelFlag* cancel) {
    if (Aborted(cancel)) return;
    void* doubling = &context.levels[a].doubling;
    if (context.params.recursionScaleShift == 0 && a == 0) {
      linearUpsampler.ProcessTile(source, destination, doubling, cancel);
    } else {
      cubicUpsampler.ProcessTile(source, destination, doubling, cancel);
    }
  }

  template <class LevelSourceTile>
  void Combine(int32_t a, CImageTile* S, CImageTile* sourceDoubled, CImageTile* O, CImageTile* resultDoubled,
               CImageTile* maskTile, Context& context, const CancelFlag* cancel, int32_t bandBegin = 0) {
    const SmoothFilterParams& params = context.params;
    const bool reduced = params.recursionScaleShift > 0;
    CombineMode mode;
    if (reduced) {
      mode = a == 0 ? CombineMode::kReducedLast : CombineMode::kReducedDeeper;
    } else {
      mode = a == 1 ? CombineMode::kFullLast : CombineMode::kFullDeeper;
    }
    const bool last = mode == CombineMode::kReducedLast || mode == CombineMode::kFullLast;
    if (!last) maskTile = nullptr;
    int32_t xo, yo;
    O->GetOffsetTo(*S, &xo, &yo);
    const int32_t margin = 6 + context.levels[a].extraMargin;
    const int32_t divisor = params.combineBlendDivisor;
    const uint8_t* map = context.levels[a].edgeLevelMap;
    auto run = [&](auto maskFormat, const auto& destination) {
      using Mask = typename decltype(maskFormat)::type;
      CombineLevel<LevelSourceTile, LevelInfo, Mask>(S, sourceDoubled, destination, resultDoubled, maskTile, params,
                                                     map, a, margin, mode, xo, yo, divisor, cancel, bandBegin);
    };
    auto withMask = [&](const auto& destination) {
      // The mask is read as the format its image has; a missing mask counts as full.
      const int32_t maskType = maskTile && maskTile->GetOwner() ? maskTile->GetOwner()->GetTypeCode() : 0;
      if (maskType == kImageTypeMask16) {
        run(std::type_identity<M16_Info>{}, destination);
      } else if (maskType == kImageTypeMask8) {
        run(std::type_identity<M8_Info>{}, destination);
      } else {
        run(std::type_identity<void>{}, destination);
      }
    };
    if (mode == CombineMode::kReducedLast) {
      withMask(CBlockTilePixels<BlockInfo, kBlockSize>(O));
    } else {
      withMask(CLevelBufferPixels<LevelInfo>(O));
    }
  }
};

template <class Info>
using CSmoothPlainTile = CImageTileInfo<Info, CImageTileBuffer<Info>>;

// The eight instantiations, written once: name, skin mask, level, source and output block tile (format and size).
// The list gives the aliases here and the explicit instantiations in the source; other files only declare them.
#define VL_SMOOTH_PROCESSOR_INSTANTIATIONS(X)                    \
  X(Rgb16, M16_Info, YCC16Info, RRGGBB16Info, YCC16Info, 128)     \
  X(Rgba16, M16_Info, YCCT16Info, RRGGBBAA16Info, YCCT16Info, 128) \
  X(Rgb8, M8_Info, YCC16Info, RRGGBB8Info, YCC16Info, 128)        \
  X(Rgba8, M8_Info, YCCT16Info, RRGGBBAA8Info, YCCT16Info, 128)   \
  X(YccHalf, M8_Info, YCC16Info, YCC16Info, YCC16Info, 128)       \
  X(YccQuarter, M8_Info, YCC16Info, YCC16Info, YCC16Info, 64)     \
  X(YcctHalf, M8_Info, YCCT16Info, YCCT16Info, YCCT16Info, 128)   \
  X(YcctQuarter, M8_Info, YCCT16Info, YCCT16Info, YCCT16Info, 64)

#define VL_SMOOTH_PROCESSOR_TYPE(mask, level, source, block, blockSize) \
  CImageSmoothProcessor<CSmoothPlainTile<mask>, CSmoothPlainTile<level>, CSmoothPlainTile<source>, \
                        CBlockTile<block, blockSize>>
#define VL_SMOOTH_PROCESSOR_ALIAS(name, ...) using CSmoothProcessor##name = VL_SMOOTH_PROCESSOR_TYPE(__VA_ARGS__);
#define VL_SMOOTH_PROCESSOR_EXTERN(name, ...) extern template class VL_SMOOTH_PROCESSOR_TYPE(__VA_ARGS__);

VL_SMOOTH_PROCESSOR_INSTANTIATIONS(VL_SMOOTH_PROCESSOR_ALIAS)
VL_SMOOTH_PROCESSOR_INSTANTIATIONS(VL_SMOOTH_PROCESSOR_EXTERN)

// Picks the instantiation: a 16-bit RGB source (type 2) gets the 16-bit one (with or without alpha) at any scale
// shift; any other source type chooses by scale shift: 0 the 8-bit RGB(A) one, 1 the working-space one with
// 128-pixel blocks, 2 or more the working-space one with 64-pixel blocks. The caller owns the result.
CImageProcessor* CreateImageSmoothProcessor(int32_t sourceType, bool hasAlpha, int32_t scaleShift);

}  // namespace VLAPIEX
