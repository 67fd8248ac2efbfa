// Level recombination: merges one pyramid level with the smoothed coarser levels below it. Per pixel and channel
// it blends the level's smoothed value with B (the coarser level's smoothed result, doubled) as the level's edge
// levels steer, then moves the blend toward own + B - C (C: the coarser level's unsmoothed source, doubled) by the
// level's detail gain, which restores this level's own detail in the measure the detail sliders ask for.
//
// The last level is special: at reduced scale (level 0) it applies the skin mask and the smoothing amount and
// writes the finished working-space pixel; at full size (level 1) it writes the masked residual (smoothed minus
// source), which is doubled to level 0 and added to the source there. Quotients truncate toward zero; the mask step
// shifts arithmetically (toward minus infinity).
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "image/image_tile.h"
#include "image/pixel_formats.h"
#include "processing/image_processor.h"
#include "smoothing/buffer_image.h"
#include "smoothing/neighbourhood_pixels.h"
#include "smoothing/smooth_filter_params.h"
#include "smoothing/ycc_working_space.h"

namespace VLAPIEX {

enum class CombineMode {
  kReducedLast,    // reduced scale, level 0: mask step, clamped, into the output block tile
  kReducedDeeper,  // reduced scale, level 1 and below: unclamped into the level result
  kFullLast,       // full size, level 1: the masked residual, unclamped
  kFullDeeper,     // full size, level 2 and below: clamped into the level result
};

// The 12-bit weight of a mask value: 16-bit masks drop their low 4 bits, 8-bit masks scale to 16 m + 15.
template <class MaskInfo>
inline int32_t MaskWeight12(int32_t mask) {
  if constexpr (sizeof(typename MaskInfo::Sample) == 2) return mask >> 4;
  return 16 * mask + 15;
}

// Pixel access of a level buffer tile (the doubled results, and the level result as destination).
template <class LevelInfo>
class CLevelBufferPixels {
 public:
  static constexpr int kChannels = LevelInfo::kChannels;
  explicit CLevelBufferPixels(CImageTile* tile) : tile_(static_cast<CBufferTile<LevelInfo>*>(tile)) {}
  int32_t* Pixel(int32_t x, int32_t y) const {
    return reinterpret_cast<int32_t*>(tile_->RowAddress(y)) + int64_t{x} * kChannels;
  }
  int32_t Width() const { return tile_->GetWidth(); }
  int32_t Height() const { return tile_->GetHeight(); }
  bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }
  void Write(int32_t x, int32_t y, const int32_t* values) const {
    int32_t* pixel = Pixel(x, y);
    for (int c = 0; c < kChannels; ++c) pixel[c] = values[c];
  }
  void Read(int32_t x, int32_t y, int32_t* values) const {
    const int32_t* pixel = Pixel(x, y);
    for (int c = 0; c < kChannels; ++c) values[c] = pixel[c];
  }

 private:
  CBufferTile<LevelInfo>* tile_;
};

// Recombines level L. Destination is the level result (CLevelBufferPixels) or, for kReducedLast, the output block
// tile (CBlockTilePixels); it holds the leaf's output on entry and is overwritten in place. B and C have the
// destination's width and hold its rows bandBegin .. bandBegin + their height - 1 (all of them by default), which
// are the rows recombined; (xo, yo) = source origin - destination origin, so destination (i, O) pairs with source,
// map and mask position (i - xo, O - yo). MaskInfo is M8_Info or M16_Info, or void when no mask tile exists (the
// mask then counts as full). Returns true when it stopped for the stop flag.
template <class SourceTile, class LevelInfo, class MaskInfo, class Destination>
bool CombineLevel(CImageTile* sourceTile, CImageTile* sourceDoubled, const Destination& destination,
                  CImageTile* resultDoubled, CImageTile* maskTile, const SmoothFilterParams& params,
                  const uint8_t* edgeLevelMap, int32_t level, int32_t margin, CombineMode mode, int32_t xo, int32_t yo,
                  int32_t blendDivisor, const CancelFlag* cancel, int32_t bandBegin = 0) {
  using Info = typename SourceTile::InfoType;
  constexpr int kLevelChannels = LevelInfo::kChannels;
  constexpr bool kHasT = kLevelChannels == 4;
  const CNeighbourhoodPixels<SourceTile> source(sourceTile, margin);
  const int32_t xStart = source.XStart(), yStart = source.YStart();
  const int32_t cols = source.XEnd() - xStart;
  const CLevelBufferPixels<LevelInfo> B(resultDoubled), C(sourceDoubled);
  const int32_t s = params.recursionScaleShift;
  const int32_t row = TableRow(level + params.scaleShift);
  const bool blend = level > 1 - s;
  const bool last = mode == CombineMode::kReducedLast || mode == CombineMode::kFullLast;
  const int64_t D = blendDivisor;
  const int64_t amount = params.smoothingAmount;

  using MaskTile = CImageTileInfo<std::conditional_t<std::is_void_v<MaskInfo>, M8_Info, MaskInfo>,
                                  CImageTileBuffer<std::conditional_t<std::is_void_v<MaskInfo>, M8_Info, MaskInfo>>>;
  const CNeighbourhoodPixels<MaskTile> mask(std::is_void_v<MaskInfo> ? nullptr : maskTile, margin);

  for (int32_t O = bandBegin; O < bandBegin + B.Height(); ++O) {
    const int32_t sy = O - yo;
    const auto sourceRow = source.Row(sy);
    [[maybe_unused]] const auto maskRow = mask.Row(sy);
    for (int32_t i = 0; i < B.Width(); ++i) {
      const int32_t sx = i - xo;
      int32_t own[4] = {0, 0, 0, 0};
      ToWorkingSpace<Info>(sourceRow.Get(sx, 0), sourceRow.Get(sx, 1), sourceRow.Get(sx, 2), own);
      if constexpr (kHasT) own[3] = sourceRow.Get(sx, 3);
      const int32_t* b = B.Pixel(i, O - bandBegin);
      const int32_t* c = C.Pixel(i, O - bandBegin);
      int32_t base[4];
      if (mode == CombineMode::kReducedLast) {
        for (int ch = 0; ch < kLevelChannels; ++ch) base[ch] = own[ch];
      } else {
        destination.Read(i, O, base);
      }

      int64_t blended[4];
      if (blend) {
        const uint8_t* edge = edgeLevelMap + ((int64_t{sy} - yStart) * cols + (sx - xStart)) * kLevelChannels;
        const int64_t w = int64_t{edge[0]} * edge[0] / 64;
        blended[0] = base[0] + (int64_t{b[0]} - base[0]) * (D - w) / D;
        for (int ch = 1; ch < 3; ++ch) {
          const int64_t e = edge[ch];
          blended[ch] = e <= 4 ? b[ch] : base[ch] + (int64_t{b[ch]} - base[ch]) * (D - e) / D;
        }
      } else {
        for (int ch = 0; ch < 3; ++ch) blended[ch] = b[ch];
      }
      // T has no edge-level blend.
      if constexpr (kHasT) blended[3] = base[3];

      const int32_t bin = LuminanceBin(b[0]);
      const bool transparent = kHasT && own[3] == 0;
      int64_t combined[4];
      for (int ch = 0; ch < kLevelChannels; ++ch) {
        // T's gain is unity (its combined value is its base) unless the pixel is fully transparent.
        const int64_t g = transparent ? 0 : (ch < 3 ? params.detailGains[row][bin][ch] : 128);
        const int64_t detail = int64_t{own[ch]} + b[ch] - c[ch] - blended[ch];
        combined[ch] = blended[ch] - ((g - 128) * detail) / 128;
      }

      int32_t out[4];
      if (last) {
        int32_t mask12 = 4095;
        if constexpr (!std::is_void_v<MaskInfo>) {
          if (maskRow.HasTile(sx)) mask12 = MaskWeight12<MaskInfo>(maskRow.Get(sx, 0));
        }
        const int64_t k = (int64_t{mask12} * amount * 32) >> 12;
        const int64_t w = k - 4095;
        for (int ch = 0; ch < kLevelChannels; ++ch) {
          const int64_t F = ClampChannel64(ch, combined[ch]);
          const int64_t change = F - own[ch];
          // Arithmetic shift: toward minus infinity.
          const int64_t residual = change + ((change * w) >> 12);
          out[ch] = mode == CombineMode::kReducedLast ? ClampChannel64(ch, own[ch] + residual)
                                                      : static_cast<int32_t>(residual);
        }
      } else if (mode == CombineMode::kFullDeeper) {
        for (int ch = 0; ch < kLevelChannels; ++ch) out[ch] = ClampChannel64(ch, combined[ch]);
      } else {
        for (int ch = 0; ch < kLevelChannels; ++ch) out[ch] = static_cast<int32_t>(combined[ch]);
      }
      destination.Write(i, O, out);
    }
    if (sy % 8 == 0 && cancel != nullptr && cancel->load(std::memory_order_relaxed) != 0) return true;
  }
  return false;
}

}  // namespace VLAPIEX
