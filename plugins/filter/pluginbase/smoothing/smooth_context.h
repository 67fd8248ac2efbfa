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
  // level doubles it (levels 1 and below).
  int32_t* levelResult = nullptr;
  // First the work buffer of the edge and direction passes, then the doubled result of the next coarser level.
  int32_t* upsampledResult = nullptr;
  // The doubled source tile of the next coarser level (levels 1 and below; level 0 at reduced scale). At full size
  // level 1 holds one band of this and of the doubled result (HoldsDoubledBands).
  int32_t* upsampledSource = nullptr;
  uint8_t* edgeLevelMap = nullptr;  // edge level 0..64 per channel
  uint8_t* directionMap = nullptr;  // direction class 0..8 per channel
  std::unique_ptr<CBufferImage<LevelInfo>> levelResultView;
  std::unique_ptr<CBufferImage<LevelInfo>> upsampledResultView;
  std::unique_ptr<CBufferImage<LevelInfo>> upsampledSourceView;
  void* upsampleContext = nullptr;  // the doubling scratch; freed through the context's upsampler
  int32_t extraMargin = 0;          // 0 at level 0, 2 below: every pass adds it to the leaf margin
};

template <class LevelInfo>
struct SmoothContext {
  // One zeroed block holding every level's buffers and maps, so that a worker touching them takes few page faults.
  CScratchArena arena;
  std::vector<SmoothLevelBuffers<LevelInfo>> levels;
  SmoothFilterParams params;
  CImageProcessor* upsampler = nullptr;  // frees the level doubling contexts
};

// At full size level 1 is the last level recombined: its two doubled buffers (the coarser result and source) are
// made and consumed this many rows at a time (even, so that bands split between row pairs), and hold one band.
constexpr int32_t kLevelOneBandRows = 128;

// Whether a context's level entry holds its doubled buffers one band high (see kLevelOneBandRows).
inline bool HoldsDoubledBands(int32_t entry, const SmoothFilterParams& params) {
  return entry == 1 && params.recursionScaleShift == 0;
}

// The border added to a level's largest tile: wider for four-channel levels and for deeper levels.
template <class LevelInfo>
constexpr int32_t LevelBufferBorder(int32_t entry) {
  if constexpr (LevelInfo::kChannels == 4) return entry == 0 ? 16 : 20 + 8 * entry;
  return entry == 0 ? 12 : 16 + 6 * entry;
}

// Frees the level buffers, their views and doubling contexts, and the objects the block owns; null is ignored.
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
// level (one entry without a pyramid). The upsampler prepares each level's doubling context over that level's
// buffer view, with a flag byte set when the block's matte is above 0.
template <class LevelInfo>
SmoothContext<LevelInfo>* CreateSmoothContext(CImage* source, const SmoothFilterParams& params,
                                              CImageProcessor* upsampler) {
  auto* context = new SmoothContext<LevelInfo>;
  context->params = params;
  context->upsampler = upsampler;
  constexpr int C = LevelInfo::kChannels;
  const int32_t ownLevel = source ? source->GetLevelInPyramid() : 0;
  // The levels and their sizes first, then one arena for all their buffers.
  auto reserve = [context](size_t bytes) { return context->arena.Reserve(bytes); };
  struct Layout {
    size_t levelResult = SIZE_MAX, upsampledResult = 0, upsampledSource = SIZE_MAX, edgeLevelMap = 0, directionMap = 0;
  };
  std::vector<Layout> layouts;
  CImage* level = source;
  for (int32_t i = 0; level != nullptr; ++i) {
    SmoothLevelBuffers<LevelInfo> entry;
    entry.extraMargin = i == 0 ? 0 : 2;
    entry.width = LevelBufferSide<LevelInfo>(level->GetMaxTileWidth(), i);
    entry.height = LevelBufferSide<LevelInfo>(level->GetMaxTileHeight(), i);
    const size_t pixels = static_cast<size_t>(int64_t{entry.width} * entry.height);
    const size_t doubledPixels =
        HoldsDoubledBands(i, params)
            ? static_cast<size_t>(int64_t{entry.width} * std::min(entry.height, kLevelOneBandRows))
            : pixels;
    Layout layout;
    layout.upsampledResult = reserve(doubledPixels * C * sizeof(int32_t));
    entry.upsampledResultView = std::make_unique<CBufferImage<LevelInfo>>(entry.width, entry.height);
    if (i >= 1 || params.recursionScaleShift > 0) {
      layout.upsampledSource = reserve(doubledPixels * C * sizeof(int32_t));
      entry.upsampledSourceView = std::make_unique<CBufferImage<LevelInfo>>(entry.width, entry.height);
    }
    layout.edgeLevelMap = reserve(pixels * C);
    layout.directionMap = reserve(pixels * C);
    if (i >= 1) {
      layout.levelResult = reserve(pixels * C * sizeof(int32_t));
      entry.levelResultView = std::make_unique<CBufferImage<LevelInfo>>(entry.width, entry.height);
    }
    const uint8_t matteFlag = params.matte > 0 ? 1 : 0;
    if (upsampler != nullptr) {
      entry.upsampleContext =
          upsampler->Prepare(entry.upsampledResultView.get(), entry.upsampledResultView.get(), &matteFlag);
    }
    const bool prepared = entry.upsampleContext != nullptr || upsampler == nullptr;
    context->levels.push_back(std::move(entry));
    layouts.push_back(layout);
    if (!prepared) {
      FreeSmoothContext(context);
      return nullptr;
    }
    level = NextContextLevel(source, ownLevel, i);
  }
  if (!context->arena.Allocate()) {
    // Out of memory: no context rather than one that would write through a null buffer.
    FreeSmoothContext(context);
    return nullptr;
  }
  uint8_t* const base = context->arena.At(0);
  for (size_t i = 0; i < layouts.size(); ++i) {
    SmoothLevelBuffers<LevelInfo>& entry = context->levels[i];
    const Layout& layout = layouts[i];
    entry.upsampledResult = reinterpret_cast<int32_t*>(base + layout.upsampledResult);
    entry.edgeLevelMap = base + layout.edgeLevelMap;
    entry.directionMap = base + layout.directionMap;
    if (layout.upsampledSource != SIZE_MAX)
      entry.upsampledSource = reinterpret_cast<int32_t*>(base + layout.upsampledSource);
    if (layout.levelResult != SIZE_MAX) entry.levelResult = reinterpret_cast<int32_t*>(base + layout.levelResult);
  }
  return context;
}

// Whether the context has the buffers CreateSmoothContext would make for the source and the block: the same levels
// of the same sizes, the same level-0 buffers and the same doubling flag.
template <class LevelInfo>
bool SmoothContextFits(const SmoothContext<LevelInfo>& context, CImage* source, const SmoothFilterParams& params) {
  if ((context.params.matte > 0) != (params.matte > 0) || context.levels.empty()) return false;
  if ((context.levels[0].upsampledSourceView != nullptr) != (params.recursionScaleShift > 0)) return false;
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

// Frees the level buffers, their views and doubling contexts, and the objects the block owns; null is ignored.
template <class LevelInfo>
void FreeSmoothContext(SmoothContext<LevelInfo>* context) {
  if (context == nullptr) return;
  for (SmoothLevelBuffers<LevelInfo>& entry : context->levels) {
    if (context->upsampler != nullptr) context->upsampler->FreeContext(entry.upsampleContext);
    entry.upsampleContext = nullptr;
  }
  ReleaseOwnedFilters(context->params);
  delete context;
}

}  // namespace VLAPIEX
