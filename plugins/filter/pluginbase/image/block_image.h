// Block images: a whole image stored as a grid of N x N-pixel blocks, each a buffer of its own, every channel a
// 16-bit value (chroma signed, everything else unsigned; an 8-bit mask value is held in 16 bits). The retouching
// engine keeps its working luminance/chroma image and its luminance planes this way.
//
// A block image is still a tiled image: its tiles (CBlockTile) hold no pixels and only select the blocks their
// rectangle covers, so processors schedule work per tile as for any image. Every tile origin lies on a block
// corner (tiles that would not are refused), so different tiles never share a block.
//
// Block layout: N pixel rows of N pixels, row after row without gaps; a pixel is its channels as consecutive
// 16-bit values in the format's order (Y, C1, C2, T / Y / mask). Image pixel (x, y) is in block (x / N, y / N) at
// value index ((y % N) * N + (x % N)) * channels. Blocks past the right and bottom image edges exist in full; their
// outside pixels hold unspecified values (blocks are not cleared).
//
// Kernels walk a block tile with CBlockTileIterator: block rows first..end-1, the N pixel rows of each, and along a
// pixel row from block to block. Ownership: the image owns its blocks and tiles.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "image/image.h"
#include "image/pixel_formats.h"
#include "platform/os/zeroed_memory.h"

namespace VLAPIEX {

template <class Info, int N>
class CBlockImage;

// A window onto the blocks of its owner block image; no pixel data, never owns any, created not valid.
template <class Info, int N>
class CBlockTile : public CImageTile {
 public:
  using ImageType = CBlockImage<Info, N>;
  explicit CBlockTile(CImage* owner) : CImageTile(owner) {}
};

template <class Info, int N>
class CBlockImage : public CImage {
  static_assert(N > 0 && (N & (N - 1)) == 0, "block size must be a power of two");

 public:
  using InfoType = Info;
  using TileType = CBlockTile<Info, N>;
  static constexpr int kBlockSize = N;
  static constexpr int kChannels = Info::kChannels;
  static constexpr int kBytesPerBlockPixel = 2 * Info::kChannels;
  static constexpr int64_t kValuesPerBlock = int64_t{N} * N * Info::kChannels;

  // The empty image (type code 8) without blocks; factories and callers set the format.
  CBlockImage() = default;
  ~CBlockImage() override { ReleaseBlocks(); }

  // Takes the source's size, bottom-up flag and tile grid (as block tiles) and allocates a fresh block grid for
  // that size, every value 0. With copyBlocks and a source of this same class and channel count, the source's blocks are copied
  // too. Old blocks are freed and old tiles replaced. An image without format (the blur's work images) gets blocks
  // but no tiles. False when the source's tiles cannot become block tiles (origins off the block grid: the image is
  // left without tiles) or the blocks cannot be allocated (left without tiles and blocks).
  bool AttachToSource(CImage* source, bool copyBlocks) override {
    if (source == nullptr) return false;
    SetSize(source->GetWidth(), source->GetHeight());
    SetBottomUp(source->IsBottomUp());
    SetTilesValid(false);
    bool laidOut = RescaleTileLayout(this, source, 1024, 1024, true);
    // Tiles of an earlier attach would select blocks of the old grid.
    if (!laidOut) ReleaseTiles();
    ReleaseBlocks();
    blockColumns_ = GetWidth() / N + (GetWidth() % N != 0 ? 1 : 0);
    blockRows_ = GetHeight() / N + (GetHeight() % N != 0 ? 1 : 0);
    if (blockColumns_ < 0 || blockRows_ < 0) blockColumns_ = blockRows_ = 0;
    // Every block in one zeroed allocation: a few page faults per image instead of one per 4 KB, and one call to
    // the system instead of one per block.
    const int64_t blockCount = int64_t{blockColumns_} * blockRows_;
    if (blockCount > 0) {
      storage_ = static_cast<uint16_t*>(
          vl::os::AllocatePixels(static_cast<size_t>(blockCount) * static_cast<size_t>(kValuesPerBlock) * 2));
      if (storage_ == nullptr) {
        ReleaseTiles();
        blockColumns_ = blockRows_ = 0;
        return false;
      }
      blocks_.reserve(static_cast<size_t>(blockCount));
      for (int64_t i = 0; i < blockCount; ++i) blocks_.push_back(storage_ + i * kValuesPerBlock);
    }
    const auto* other = dynamic_cast<const CBlockImage*>(source);
    if (copyBlocks && other != nullptr && other != this && other->GetChannelCount() == GetChannelCount() &&
        other->blockColumns_ > 0 && other->blockRows_ > 0) {
      SetRowStride(other->GetRowStride());
      for (int32_t r = 0; r < blockRows_ && r < other->blockRows_; ++r) {
        for (int32_t c = 0; c < blockColumns_ && c < other->blockColumns_; ++c) {
          std::memcpy(GetBlock(c, r), other->GetBlock(c, r), static_cast<size_t>(kValuesPerBlock) * 2);
        }
      }
    }
    const bool hasFormat = GetTypeCode() != kImageTypeNone && GetChannelCount() > 0 && GetPixelSize() > 0;
    return laidOut || !hasFormat;
  }

  // One block tile per prototype, always without pixels whatever the view flag. Nothing is made for an image
  // without format; false (and nothing made) when a prototype's origin is not on a block corner.
  bool CreateTiles(CTileList& tiles, const CTileList& prototypes, int count, bool /*view*/) override {
    if (count <= 0 || GetTypeCode() == kImageTypeNone || GetChannelCount() <= 0 || GetPixelSize() <= 0) return true;
    const size_t end = std::min(static_cast<size_t>(count), prototypes.size());
    for (size_t i = 0; i < end; ++i) {
      if (prototypes[i]->GetX0() % N != 0 || prototypes[i]->GetY0() % N != 0) return false;
    }
    CTileList made;
    for (size_t i = 0; i < end; ++i) {
      auto tile = std::make_unique<TileType>(this);
      tile->CopyPlacement(*prototypes[i]);
      made.push_back(std::move(tile));
    }
    for (auto& tile : made) tiles.push_back(std::move(tile));
    return true;
  }

  // Gives back the pages of the blocks the tile covers, block row by block row (the blocks of a tile's row are
  // consecutive); the few pages a block row shares with a neighbouring tile's blocks stay, so that no other
  // tile's pixels change.
  void DiscardTilePixels(int32_t index) override;

  // Frees every block and empties the list; the grid counts stay until the next attach.
  void ReleaseBlocks() {
    vl::os::FreePixels(storage_);
    storage_ = nullptr;
    blocks_.clear();
    blocks_.shrink_to_fit();
  }

  int32_t GetBlockColumns() const { return blockColumns_; }
  int32_t GetBlockRows() const { return blockRows_; }
  int32_t GetBlockWidth() const { return blockColumns_ > 0 ? N : 0; }
  int32_t GetBlockHeight() const { return blockRows_ > 0 ? N : 0; }
  int64_t GetBlockCount() const { return static_cast<int64_t>(blocks_.size()); }
  // The block list, row-major: block (c, r) is entry r * block columns + c.
  uint16_t* const* GetBlocks() const { return blocks_.data(); }
  // Block (c, r), or null outside the grid.
  uint16_t* GetBlock(int32_t c, int32_t r) const {
    if (c < 0 || r < 0 || c >= blockColumns_ || r >= blockRows_) return nullptr;
    const size_t index = static_cast<size_t>(int64_t{r} * blockColumns_ + c);
    return index < blocks_.size() ? blocks_[index] : nullptr;
  }
  // The first channel value of image pixel (x, y), or null outside the block grid.
  uint16_t* GetPixel(int32_t x, int32_t y) const {
    uint16_t* block = (x < 0 || y < 0) ? nullptr : GetBlock(x / N, y / N);
    if (block == nullptr) return nullptr;
    return block + (int64_t{y % N} * N + x % N) * Info::kChannels;
  }

 private:
  uint16_t* storage_ = nullptr;  // all blocks, row-major
  std::vector<uint16_t*> blocks_;
  int32_t blockColumns_ = 0;
  int32_t blockRows_ = 0;
};

// Creates the working luminance/chroma block image: YCCT16 (4 channels, 64 bits) with alpha, else YCC16 (3, 48);
// 64-pixel blocks when shift > 1, else 128. No geometry until attached. The caller owns it.
CImage* CreateBlockImage(bool hasAlpha, int32_t shift);
// Creates a Y_16 luminance plane (1 channel, 16 bits), 64-pixel blocks when shift > 1, else 128.
CImage* CreateBlockImageY16(int32_t shift);

// The blocks that one block tile covers. A plain value filled per kernel call; owns nothing.
struct CBlockTileIterator {
  CImage* image = nullptr;               // the owner block image, or null (null tile, wrong class)
  uint16_t* const* blocks = nullptr;     // its block list, row-major by blockColumns
  int32_t blockSize = 0;                 // N
  int32_t channels = 0;                  // 16-bit values per pixel
  int32_t firstBlockRow = 0, endBlockRow = 0;        // end exclusive
  int32_t firstBlockColumn = 0, endBlockColumn = 0;  // end exclusive
  int32_t imageWidth = 0, imageHeight = 0;
  int32_t blockColumns = 0, blockRows = 0;
  CImageTile* tile = nullptr;

  // Fills the iterator from a tile of a CBlockImage<Info, N>. A null tile, or a tile of any other image class,
  // describes no blocks. The range never reaches past the block grid.
  template <class Info, int N>
  void Init(CImageTile* blockTile) {
    *this = CBlockTileIterator();
    tile = blockTile;
    if (blockTile == nullptr) return;
    auto* owner = dynamic_cast<CBlockImage<Info, N>*>(blockTile->GetOwner());
    if (owner == nullptr) return;
    image = owner;
    blocks = owner->GetBlocks();
    blockSize = N;
    channels = Info::kChannels;
    imageWidth = owner->GetWidth();
    imageHeight = owner->GetHeight();
    blockColumns = owner->GetBlockColumns();
    blockRows = owner->GetBlockRows();
    firstBlockColumn = std::min(blockTile->GetX0() / N, blockColumns);
    endBlockColumn = std::min(blockTile->GetX1() / N + (blockTile->GetX1() % N != 0 ? 1 : 0), blockColumns);
    firstBlockRow = std::min(blockTile->GetY0() / N, blockRows);
    endBlockRow = std::min(blockTile->GetY1() / N + (blockTile->GetY1() % N != 0 ? 1 : 0), blockRows);
    if (endBlockColumn < firstBlockColumn) endBlockColumn = firstBlockColumn;
    if (endBlockRow < firstBlockRow) endBlockRow = firstBlockRow;
  }

  void InitYCC16Blocks64(CImageTile* blockTile) { Init<YCC16Info, 64>(blockTile); }
  void InitYCC16Blocks128(CImageTile* blockTile) { Init<YCC16Info, 128>(blockTile); }
  void InitYCCT16Blocks64(CImageTile* blockTile) { Init<YCCT16Info, 64>(blockTile); }
  void InitYCCT16Blocks128(CImageTile* blockTile) { Init<YCCT16Info, 128>(blockTile); }
  void InitY16Blocks64(CImageTile* blockTile) { Init<Y_16Info, 64>(blockTile); }
  void InitY16Blocks128(CImageTile* blockTile) { Init<Y_16Info, 128>(blockTile); }

  bool IsEmpty() const { return firstBlockRow >= endBlockRow || firstBlockColumn >= endBlockColumn; }
  // Block (c, r) in block-grid coordinates.
  uint16_t* GetBlock(int32_t c, int32_t r) const { return blocks[int64_t{r} * blockColumns + c]; }
};

template <class Info, int N>
void CBlockImage<Info, N>::DiscardTilePixels(int32_t index) {
  CBlockTileIterator blocks;
  blocks.Init<Info, N>(GetTile(index));
  // Blocks released (or never allocated) leave nothing to give back.
  if (blocks.image == nullptr || blocks.IsEmpty() || blocks_.empty()) return;
  const auto rowBytes =
      static_cast<size_t>(blocks.endBlockColumn - blocks.firstBlockColumn) * static_cast<size_t>(kValuesPerBlock) * 2;
  for (int32_t r = blocks.firstBlockRow; r < blocks.endBlockRow; ++r) {
    vl::os::DiscardPixelPages(blocks.GetBlock(blocks.firstBlockColumn, r), rowBytes);
  }
}

}  // namespace VLAPIEX
