// The per-worker context of the smoothing: a copy of the parameter block and, for every pyramid level of the
// source from its own level down, the buffers and maps the passes of that level read and write. Everything is
// allocated once per context at the level's largest tile plus a border, zeroed, and reused for every tile, so
// processing a tile allocates nothing. Each worker owns its context; nothing here is shared or locked.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "image/image.h"
#include "processing/image_processor.h"
#include "processing/scale_up2_bicubic_processor.h"
#include "smoothing/buffer_image.h"
#include "smoothing/scratch_buffer.h"
#include "smoothing/smooth_filter_params.h"

namespace VLAPIEX {

template <class LevelInfo>
struct SmoothLevelBuffers {
  static constexpr int kChannels = LevelInfo::kChannels;

  int32_t width = 0;   // W: level pixels per buffer row (largest tile width + border + 7)
  int32_t height = 0;  // H
  // The buffers lie in the context's arena. This level's result over its tile grown by the margin; the finer
  // level doubles it (levels 1 and below; at full size level 1 holds a window of kLevelOneResultRows rows of it).
  int32_t* levelResult = nullptr;
  // First the work buffer of the edge and direction passes, then the doubled result of the next coarser level.
  int32_t* upsampledResult = nullptr;
  // The doubled source tile of the next coarser level (levels 1 and below; level 0 at reduced scale). At full size
  // level 1 holds one band of this and of the doubled result (HoldsDoubledBands), and level 0 one band of its
  // doubled correction.
  int32_t* upsampledSource = nullptr;
  // Edge level 0..64 and direction class 0..8 per channel, for the levels whose leaf runs (SmoothsOwnLevel).
  uint8_t* edgeLevelMap = nullptr;
  uint8_t* directionMap = nullptr;
  std::unique_ptr<CBufferImage<LevelInfo>> levelResultView;
  std::unique_ptr<CBufferImage<LevelInfo>> upsampledResultView;
  std::unique_ptr<CBufferImage<LevelInfo>> upsampledSourceView;
  // The doubling onto this level; its scratch lies in the arena too, sized for the rows doubled at a time.
  ScaleUp2Context doubling;
  int32_t extraMargin = 0;  // 0 at level 0, 2 below: every pass adds it to the leaf margin
};

template <class LevelInfo>
struct SmoothContext {
  // One zeroed block holding every level's buffers, maps and doubling scratch, packed, so that a worker touches
  // only the pages it writes (the block is in huge pages: separate blocks would each round up to one).
  CScratchArena arena;
  std::vector<SmoothLevelBuffers<LevelInfo>> levels;
  SmoothFilterParams params;
};

// At full size levels 0 and 1 are recombined band by band: their doubled buffers (level 1: the coarser result and
// source; level 0: the correction) are made and consumed this many rows at a time (even, so that bands split
// between row pairs), and hold one band.
constexpr int32_t kDoubledBandRows = 64;

// At full size level 1's result is made band by band as level 0's doubling reaches it, into a window of this many
// rows: a band being made and the rows the band of level 0 being doubled still reads.
constexpr int32_t kLevelOneResultRows = kDoubledBandRows * 3 / 2 + 16;

// Whether a context's level entry holds its doubled buffers one band high (see kDoubledBandRows).
inline bool HoldsDoubledBands(int32_t entry, const SmoothFilterParams& params) {
  return entry <= 1 && params.recursionScaleShift == 0;
}

// Whether a tile smooths its levels 2 and below whole before it makes the bands of levels 0 and 1 (at full size).
inline bool SmoothsDeepLevelsFirst(const SmoothFilterParams& params) { return HoldsDoubledBands(1, params); }

// Whether the leaf (edge levels, directions, kernel) runs on a context's level entry, and with it the
// recombination's edge-level blend: not on the levels that are only recombined (levels up to 1 - scale shift).
inline bool SmoothsOwnLevel(int32_t entry, const SmoothFilterParams& params) {
  return entry > 1 - params.recursionScaleShift;
}

// The border added to a level's largest tile: wider for four-channel levels and for deeper levels.
template <class LevelInfo>
constexpr int32_t LevelBufferBorder(int32_t entry) {
  if constexpr (LevelInfo::kChannels == 4) return entry == 0 ? 16 : 20 + 8 * entry;
  return entry == 0 ? 12 : 16 + 6 * entry;
}

// Frees the level buffers, their views and the objects the block owns; null is ignored.
template <class LevelInfo>
void FreeSmoothContext(SmoothContext<LevelInfo>* context);

// The width or height of a level's buffers: the level's largest tile with the level's border.
template <class LevelInfo>
int32_t LevelBufferSide(int32_t largestTileSide, int32_t level) {
  return largestTileSide + LevelBufferBorder<LevelInfo>(level) + 7;
}

// The pyramid level a context's entry `entry` + 1 is for, counted from the source's own level; null past the last
// or without a pyramid.
inline CImage* NextContextLevel(CImage* source, int32_t ownLevel, int32_t entry) {
  return source->GetPyramid() != nullptr ? source->GetPyramidLevel(ownLevel + entry + 1) : nullptr;
}

// Deletes the filters the block owns and leaves it owning none.
inline void ReleaseOwnedFilters(SmoothFilterParams& params) {
  if (params.ownsFilters) {
    delete params.colorToneFilter;
    delete params.reservedObject;
  }
  params.ownsFilters = 0;
  params.colorToneFilter = nullptr;
  params.reservedObject = nullptr;
}

// The context for a source image: a copy of the block and one entry per level of the source's pyramid from its own
// level (one entry without a pyramid). Each level's doubling carries a flag byte set when the block's matte is above
// 0. Null when the system has no memory.
template <class LevelInfo>
SmoothContext<LevelInfo>* CreateSmoothContext(CImage* source, const SmoothFilterParams& params) {
  auto* context = new SmoothContext<LevelInfo>;
  context->params = params;
  constexpr int C = LevelInfo::kChannels;
  const int32_t ownLevel = source ? source->GetLevelInPyramid() : 0;
  // The levels and their sizes first, then one arena for all their buffers.
  constexpr size_t kNone = SIZE_MAX;
  struct Layout {
    size_t levelResult = kNone, upsampledResult = kNone, upsampledSource = kNone, edgeLevelMap = kNone,
           directionMap = kNone, doubling = kNone;
  };
  std::vector<Layout> sizes;
  CImage* level = source;
  for (int32_t i = 0; level != nullptr; ++i) {
    SmoothLevelBuffers<LevelInfo> entry;
    entry.extraMargin = i == 0 ? 0 : 2;
    entry.width = LevelBufferSide<LevelInfo>(level->GetMaxTileWidth(), i);
    entry.height = LevelBufferSide<LevelInfo>(level->GetMaxTileHeight(), i);
    const size_t pixels = static_cast<size_t>(int64_t{entry.width} * entry.height);
    const int32_t doubledRows = HoldsDoubledBands(i, params) ? std::min(entry.height, kDoubledBandRows) : entry.height;
    const size_t doubledPixels = static_cast<size_t>(int64_t{entry.width} * doubledRows);
    Layout size;
    size.upsampledResult = doubledPixels * C * sizeof(int32_t);
    entry.upsampledResultView = std::make_unique<CBufferImage<LevelInfo>>(entry.width, entry.height);
    if (i >= 1 || params.recursionScaleShift > 0) {
      size.upsampledSource = doubledPixels * C * sizeof(int32_t);
      entry.upsampledSourceView = std::make_unique<CBufferImage<LevelInfo>>(entry.width, entry.height);
    }
    if (SmoothsOwnLevel(i, params)) {
      size.edgeLevelMap = pixels * C;
      size.directionMap = pixels * C;
    }
    if (i >= 1) {
      const size_t resultPixels =
          HoldsDoubledBands(i, params)
              ? static_cast<size_t>(int64_t{entry.width} * std::min(entry.height, kLevelOneResultRows))
              : pixels;
      size.levelResult = resultPixels * C * sizeof(int32_t);
      entry.levelResultView = std::make_unique<CBufferImage<LevelInfo>>(entry.width, entry.height);
    }
    entry.doubling.flag = params.matte > 0 ? 1 : 0;
    entry.doubling.width = entry.width;
    entry.doubling.height = doubledRows;
    size.doubling = static_cast<size_t>(LevelDoublingScratchElements(entry.width, doubledRows, C)) * sizeof(int32_t);
    context->levels.push_back(std::move(entry));
    sizes.push_back(size);
    level = NextContextLevel(source, ownLevel, i);
  }
  // At full size a tile smooths level 2 and below whole before it makes its bands, which read only the buffers of
  // levels 0 and 1 and level 2's result: the other buffers of level 2 and below form the arena's tail, which a
  // final render gives back while the bands are made (SmoothsDeepLevelsFirst).
  const bool splits = SmoothsDeepLevelsFirst(params) && sizes.size() > 2;
  auto inTail = [splits](size_t i, size_t Layout::*buffer) {
    return splits && i >= 2 && !(i == 2 && buffer == &Layout::levelResult);
  };
  std::vector<Layout> layouts(sizes.size());
  auto place = [&](bool tail) {
    for (size_t i = 0; i < sizes.size(); ++i) {
      for (size_t Layout::*buffer : {&Layout::upsampledResult, &Layout::upsampledSource, &Layout::edgeLevelMap,
                                     &Layout::directionMap, &Layout::levelResult, &Layout::doubling}) {
        if (sizes[i].*buffer != kNone && inTail(i, buffer) == tail) {
          layouts[i].*buffer = context->arena.Reserve(sizes[i].*buffer);
        }
      }
    }
  };
  place(false);
  if (splits) {
    context->arena.BeginTail();
    place(true);
  }
  if (!context->arena.Allocate()) {
    // Out of memory: no context rather than one that would write through a null buffer.
    FreeSmoothContext(context);
    return nullptr;
  }
  auto at = [context](size_t offset) { return offset == kNone ? nullptr : context->arena.At(offset); };
  for (size_t i = 0; i < layouts.size(); ++i) {
    SmoothLevelBuffers<LevelInfo>& entry = context->levels[i];
    const Layout& layout = layouts[i];
    entry.upsampledResult = reinterpret_cast<int32_t*>(at(layout.upsampledResult));
    entry.upsampledSource = reinterpret_cast<int32_t*>(at(layout.upsampledSource));
    entry.levelResult = reinterpret_cast<int32_t*>(at(layout.levelResult));
    entry.edgeLevelMap = at(layout.edgeLevelMap);
    entry.directionMap = at(layout.directionMap);
    entry.doubling.buffer = reinterpret_cast<int32_t*>(at(layout.doubling));
  }
  return context;
}

// Whether the context has the buffers CreateSmoothContext would make for the source and the block: the same levels
// of the same sizes, the same scale and the same doubling flag.
template <class LevelInfo>
bool SmoothContextFits(const SmoothContext<LevelInfo>& context, CImage* source, const SmoothFilterParams& params) {
  if ((context.params.matte > 0) != (params.matte > 0) || context.levels.empty()) return false;
  if (context.params.recursionScaleShift != params.recursionScaleShift) return false;
  const int32_t ownLevel = source ? source->GetLevelInPyramid() : 0;
  CImage* level = source;
  size_t i = 0;
  for (; level != nullptr; ++i) {
    if (i >= context.levels.size()) return false;
    const SmoothLevelBuffers<LevelInfo>& entry = context.levels[i];
    const auto index = static_cast<int32_t>(i);
    if (entry.width != LevelBufferSide<LevelInfo>(level->GetMaxTileWidth(), index) ||
        entry.height != LevelBufferSide<LevelInfo>(level->GetMaxTileHeight(), index)) {
      return false;
    }
    level = NextContextLevel(source, ownLevel, index);
  }
  return i == context.levels.size();
}

template <class LevelInfo>
void FreeSmoothContext(SmoothContext<LevelInfo>* context) {
  if (context == nullptr) return;
  ReleaseOwnedFilters(context->params);
  delete context;
}

}  // namespace VLAPIEX
