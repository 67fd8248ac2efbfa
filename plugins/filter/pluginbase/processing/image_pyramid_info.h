// Image pyramids: a base image plus successively halved levels on the same tile grid, so that tile j of every
// level covers the same part of the picture. Levels are made by the half-size processors (averaging, or
// nearest-neighbour picking when the pyramid is set to nearest) and updated by the bilinear scale-down; each level
// is complete before the next one starts, since the kernels read neighbouring tiles of the level below.
//
// The template parameter is the class of the level images; the members that make a pyramid from a given source
// format are function templates over the source tile type (and the level tile type, when a source with alpha
// needs four-channel levels). The member that initialised the pyramid is remembered, so the later operations
// (BuildLevels, UpdateLevels) read the base image in its own format. Level 0 is the caller's base image, used in
// place and never owned, or, without a base, the first level image. Level images are owned and keep their place
// (and their tiles their images) until the next Clear, Init or destruction.
//
// Memory: the tiles of a level of plain typed tiles lie in one block of the pyramid's, allocated when the level is
// laid out and first touched by the workers that fill it (in huge pages), not tile by tile on the calling thread.
//
// Links: every level image and the base image carry the pyramid and their level. The pyramid clears its base
// image's link when it lets the base go or is destroyed; a base image destroyed first tells the pyramid, which then
// forgets it. Nothing may read the levels while the pyramid is being built or updated.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "image/generic_image.h"
#include "image/image.h"
#include "image/image_pyramid.h"
#include "processing/image_copy_processor.h"
#include "processing/scale_down2_average_processor.h"
#include "processing/scale_down_bilinear_processor.h"
#include "processing/scale_down_nn_processor.h"
#include "processing/tile_kinds.h"
#include "platform/os/zeroed_memory.h"

namespace VLAPIEX {

template <class LevelImage>
class CImagePyramidInfo : public CImagePyramid {
 public:
  using LevelTile = typename LevelImage::TileType;

  CImagePyramidInfo() = default;
  CImagePyramidInfo(const CImagePyramidInfo&) = delete;
  CImagePyramidInfo& operator=(const CImagePyramidInfo&) = delete;
  ~CImagePyramidInfo() override {
    ClearLevels();
    ReleaseBase();
  }

  // Destroys every level image, keeping the list's storage; the base image stays.
  void Clear() override {
    UnlinkLevels();
    levels_.clear();
    levelBlocks_.clear();
  }

  // Destroys every level image and releases the list's storage.
  void ClearLevels() {
    UnlinkLevels();
    std::vector<std::unique_ptr<CImage>>().swap(levels_);
    levelBlocks_.clear();
  }

  int GetLevelCount() override { return static_cast<int>(levels_.size()) + (base_ != nullptr ? 1 : 0); }
  int FixedOne() override { return 1; }
  void* FixedZeroA() override { return nullptr; }
  CImage* GetLevel(int n) override {
    if (n < 0 || n >= GetLevelCount()) return nullptr;
    if (base_ != nullptr) return n == 0 ? base_ : levels_[static_cast<size_t>(n - 1)].get();
    return levels_[static_cast<size_t>(n)].get();
  }
  void* FixedZeroB() override { return nullptr; }
  void FixedNoOp() override {}

  void ForgetBaseImage(CImage* image) override {
    if (image != nullptr && image == base_) base_ = nullptr;
  }

  CImage* GetBaseImage() const { return base_; }
  bool IsNearest() const { return nearest_; }

  // Creates the level images of a pyramid over source and lays out their tiles; SourceTile is the tile type of
  // source, MemberLevelTile that of the levels it makes (the pyramid's own level tile unless a four-channel source
  // needs four-channel levels). With useSource, source becomes level 0 (the base) and levels 1 .. levelCount - 1
  // are created at half, quarter, ... size; without, levels 0 .. levelCount - 1 are created, level 0 at the
  // source's size. With copyToBase, level 0 is then filled from the source (without a base) and the levels
  // above it are updated.
  template <class SourceTile, class MemberLevelTile = LevelTile>
  void Init(CImage* source, int levelCount, bool copyToBase, bool useSource, bool nearest, int32_t typeCode,
            int32_t pixelSize, int32_t channels) {
    Clear();
    ReleaseBase();
    nearest_ = nearest;
    member_ = &kMember<SourceTile, MemberLevelTile>;
    if (source == nullptr) return;
    int first = 0;
    if (useSource) {
      base_ = source;
      source->SetPyramid(this, 0);
      first = 1;
    }
    for (int level = first; level < levelCount; ++level) {
      auto image = std::make_unique<MemberLevelImage<MemberLevelTile>>();
      image->SetFormat(typeCode, channels, pixelSize);
      image->SetPyramid(this, level);
      levels_.push_back(std::move(image));
    }
    // Tiles keep a pointer to their image: every level image exists before any of them gets tiles.
    for (size_t i = 0; i < levels_.size(); ++i) {
      const CImage* from = i > 0 ? levels_[i - 1].get() : source;
      const int32_t numerator = (i == 0 && !useSource) ? 1024 : 512;
      if constexpr (kOneBlockPerLevel<MemberLevelTile>) {
        // Laid out without pixels, then given one block.
        if (CImage::RescaleTileLayout(levels_[i].get(), from, numerator, 1024, true)) {
          PlaceTilesInOneBlock<MemberLevelTile>(*levels_[i]);
        }
      } else {
        CImage::RescaleTileLayout(levels_[i].get(), from, numerator, 1024, false);
      }
    }
    if (copyToBase) {
      if (base_ == nullptr && !levels_.empty()) {
        CImageCopyProcessor<SourceTile, MemberLevelTile> copy;
        const int32_t scale = 1024;
        copy.RunSequential(source, levels_[0].get(), &scale, false);
      }
      UpdateLevels(false, 0);
    }
  }

  // Refills every level from the one below it by half-size averaging (levels 1 to 4 on worker threads when
  // threaded, the small ones on the calling thread), or by picking when the pyramid is set to nearest.
  void BuildLevelsAverage(bool threaded, bool onlyDirty) { member_->buildAverage(*this, threaded, onlyDirty); }
  void BuildLevels() override { BuildLevelsAverage(true, false); }

  // Recomputes the levels above fromLevel, each from the one below it by bilinear scaling at 512 (level 1 from a
  // base of another format by the converting averaging), on the calling thread, with the only-dirty rule; or by
  // picking when the pyramid is set to nearest.
  void UpdateLevels(bool onlyDirty, int fromLevel) override {
    if (nearest_) {
      UpdateLevelsNearest(onlyDirty, fromLevel);
      return;
    }
    member_->update(*this, onlyDirty, std::max(fromLevel, 0), false);
  }

  // The same levels, bit for bit, with levels 1 to 3 shared out to worker threads: for a large picture that a
  // person waits to see.
  void UpdateLevelsThreaded(bool onlyDirty, int fromLevel) {
    if (nearest_) {
      UpdateLevelsNearest(onlyDirty, fromLevel);
      return;
    }
    member_->update(*this, onlyDirty, std::max(fromLevel, 0), true);
  }

  // From level 0 every level k is picked straight from level 0 at the scale 1024 >> k (up to level 10); from a
  // later level each level is picked from the one below it at 512.
  void UpdateLevelsNearest(bool onlyDirty, int fromLevel) {
    member_->updateNearest(*this, onlyDirty, std::max(fromLevel, 0));
  }

 private:
  // The operations that depend on the format of the image a pyramid was made from.
  struct Member {
    void (*buildAverage)(CImagePyramidInfo&, bool threaded, bool onlyDirty);
    void (*update)(CImagePyramidInfo&, bool onlyDirty, int fromLevel, bool threaded);
    void (*updateNearest)(CImagePyramidInfo&, bool onlyDirty, int fromLevel);
  };

  template <class SourceTile, class MemberLevelTile>
  struct Steps {
    static constexpr bool kSameFormat = std::is_same_v<SourceTile, MemberLevelTile>;

    static void Run(CImageProcessor& processor, CImage* from, CImage* to, int32_t scale, bool threaded,
                    bool onlyDirty) {
      if (threaded) {
        processor.RunThreaded(from, to, &scale, onlyDirty);
      } else {
        processor.RunSequential(from, to, &scale, onlyDirty);
      }
    }

    static void BuildAverage(CImagePyramidInfo& pyramid, bool threaded, bool onlyDirty) {
      if (pyramid.nearest_) {
        BuildNearest(pyramid);
        return;
      }
      auto& levels = pyramid.levels_;
      if (pyramid.base_ != nullptr && !levels.empty()) {
        CScaleDown2AverageProcessor<SourceTile, MemberLevelTile> first;
        Run(first, pyramid.base_, levels[0].get(), 512, threaded, onlyDirty);
      }
      for (size_t i = 1; i < levels.size(); ++i) {
        CScaleDown2AverageProcessor<MemberLevelTile, MemberLevelTile> next;
        Run(next, levels[i - 1].get(), levels[i].get(), 512, threaded && i < 4, onlyDirty);
      }
    }

    static void BuildNearest(CImagePyramidInfo& pyramid) {
      auto& levels = pyramid.levels_;
      if (pyramid.base_ != nullptr && !levels.empty()) {
        CScaleDownNNProcessor<SourceTile, MemberLevelTile> first;
        Run(first, pyramid.base_, levels[0].get(), 512, false, false);
      }
      for (size_t i = 1; i < levels.size(); ++i) {
        CScaleDownNNProcessor<MemberLevelTile, MemberLevelTile> next;
        Run(next, levels[i - 1].get(), levels[i].get(), 512, false, false);
      }
    }

    static void Update(CImagePyramidInfo& pyramid, bool onlyDirty, int fromLevel, bool threaded) {
      const int count = pyramid.GetLevelCount();
      for (int level = fromLevel + 1; level < count; ++level) {
        CImage* from = pyramid.GetLevel(level - 1);
        CImage* to = pyramid.GetLevel(level);
        const bool shared = threaded && level < 4;
        if (from == pyramid.base_ && !kSameFormat) {
          CScaleDown2AverageProcessor<SourceTile, MemberLevelTile> converting;
          Run(converting, from, to, 512, shared, onlyDirty);
        } else {
          CScaleDownBilinearProcessor<MemberLevelTile, MemberLevelTile> bilinear;
          Run(bilinear, from, to, 512, shared, onlyDirty);
        }
      }
    }

    static void UpdateNearest(CImagePyramidInfo& pyramid, bool onlyDirty, int fromLevel) {
      const int count = pyramid.GetLevelCount();
      for (int level = fromLevel + 1; level < count; ++level) {
        const bool fromZero = fromLevel == 0;
        // Picking from level 0 halves the scale once per level; it must stay at least 1.
        if (fromZero && level > 10) break;
        CImage* from = pyramid.GetLevel(fromZero ? 0 : level - 1);
        CImage* to = pyramid.GetLevel(level);
        const int32_t scale = fromZero ? (1024 >> level) : 512;
        if (from == pyramid.base_ && !kSameFormat) {
          CScaleDownNNProcessor<SourceTile, MemberLevelTile> converting;
          Run(converting, from, to, scale, false, onlyDirty);
        } else {
          CScaleDownNNProcessor<MemberLevelTile, MemberLevelTile> picking;
          Run(picking, from, to, scale, false, onlyDirty);
        }
      }
    }
  };

  // Levels of the pyramid's own tile type are images of its level class (which may add interfaces of its own, as
  // the display images do); levels of another tile type are plain typed images.
  template <class MemberLevelTile>
  using MemberLevelImage =
      std::conditional_t<std::is_same_v<MemberLevelTile, LevelTile>, LevelImage, CGenericImage<MemberLevelTile>>;

  template <class SourceTile, class MemberLevelTile>
  static constexpr Member kMember = {&Steps<SourceTile, MemberLevelTile>::BuildAverage,
                                     &Steps<SourceTile, MemberLevelTile>::Update,
                                     &Steps<SourceTile, MemberLevelTile>::UpdateNearest};

  // Plain typed tiles own rows of a known stride, so a level of them can share one block.
  template <class Tile>
  static constexpr bool kOneBlockPerLevel = std::is_same_v<Tile, CPlainTile<typename Tile::InfoType>>;

  struct FreeLevelBlock {
    void operator()(void* block) const { vl::os::FreePixels(block); }
  };

  // Gives the level's tiles (laid out without pixels) rows of their own stride in one new zeroed block, each
  // tile's rows on a 64-byte boundary. Without memory the level keeps no tiles, as when tile memory runs out.
  template <class Tile>
  void PlaceTilesInOneBlock(CImage& level) {
    using Buffer = typename Tile::BufferType;
    std::vector<int64_t> offsets;
    int64_t total = 0;
    for (int32_t i = 0; i < level.GetTileCount(); ++i) {
      const auto* tile = dynamic_cast<const Tile*>(level.GetTile(i));
      if (tile == nullptr) {
        level.ReleaseTiles();
        return;
      }
      offsets.push_back(total);
      total += (Buffer::OwnBytes(tile->GetRowStride(), tile->GetHeight()) + 63) / 64 * 64;
    }
    auto* block = static_cast<uint8_t*>(vl::os::AllocatePixels(static_cast<size_t>(std::max<int64_t>(total, 1))));
    if (block == nullptr) {
      level.ReleaseTiles();
      return;
    }
    levelBlocks_.emplace_back(block);
    for (int32_t i = 0; i < level.GetTileCount(); ++i) {
      level.GetTile(i)->SetData(block + offsets[static_cast<size_t>(i)], false);
    }
  }

  // Level images are destroyed by the pyramid itself: their links need no clearing, but a level 0 without a
  // base must not report itself to a pyramid that is letting it go.
  void UnlinkLevels() {
    for (auto& level : levels_) level->SetPyramid(nullptr, 0);
  }

  void ReleaseBase() {
    if (base_ != nullptr && base_->GetPyramid() == this) base_->SetPyramid(nullptr, 0);
    base_ = nullptr;
  }

  std::vector<std::unique_ptr<CImage>> levels_;
  // The pixels of the levels of plain typed tiles, one block per level; freed after the level images.
  std::vector<std::unique_ptr<uint8_t, FreeLevelBlock>> levelBlocks_;
  CImage* base_ = nullptr;
  bool nearest_ = false;
  const Member* member_ = &kMember<LevelTile, LevelTile>;
};

}  // namespace VLAPIEX
