// The display tile: an 8-bit RGB or RGBA tile whose rows start on 4-byte boundaries, so that a host can hand its
// pixels to a 24- or 32-bit device bitmap without conversion, and which keeps the device bitmaps made from it so
// that a repaint that changes nothing re-uses them. Hosts draw tiles through CViewImageTileBase; processors reach
// the pixels through the typed-tile part like any other 8-bit tile.
//
// Bitmaps: the tile owns every bitmap stored in it and deletes each exactly once (when it is replaced, released or
// the tile is destroyed). They belong to the user-interface thread, like the tile's image.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "image/image.h"
#include "image/image_tile_buffer.h"
#include "image/image_tile_info.h"
#include "image/pixel_formats.h"
#include "platform/gfx/surface.h"

namespace VLAPIEX {

// The cached device bitmaps of one tile, addressed by index from 0 (a host may keep one per drawing block).
// Empty slots hold null.
class CViewBitmapList {
 public:
  // Indices at or above this are refused: a slot list is grown up to the index, and a wild index must not make
  // the tile allocate without bound.
  static constexpr int kMaxIndex = 65535;

  CViewBitmapList() = default;
  CViewBitmapList(const CViewBitmapList&) = delete;
  CViewBitmapList& operator=(const CViewBitmapList&) = delete;

  // The bitmap under index, or null when the index lies outside the list or the slot is empty.
  vl::gfx::Surface* Get(int index) const;
  // Takes ownership of bitmap and stores it under index: a different bitmap already there is deleted first, and the
  // list grows with empty slots up to the index. Storing a bitmap that another slot holds moves it (so that it is
  // never deleted twice); a refused index deletes the bitmap handed in.
  void Set(int index, vl::gfx::Surface* bitmap);
  // Deletes every bitmap and empties the list.
  void Release();
  int GetCount() const { return static_cast<int>(slots_.size()); }

 private:
  std::vector<std::unique_ptr<vl::gfx::Surface>> slots_;
};

class CViewImageTileBase {
 public:
  virtual ~CViewImageTileBase() = default;
  // The tile's first pixel, or null for a tile without pixels.
  virtual uint8_t* GetData() const = 0;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  virtual vl::gfx::Surface* GetBitmap(int index) const = 0;
  // Takes ownership of bitmap (CViewBitmapList::Set).
  virtual void SetBitmap(int index, vl::gfx::Surface* bitmap) = 0;
  virtual void ReleaseBitmaps() = 0;
  // The start of a separate alpha plane, which only a planar tile layout has; interleaved display tiles carry
  // their alpha inside each pixel and answer null, so that no reader takes colour bytes for a mask.
  virtual uint8_t* GetAlphaData() const = 0;
};

template <class Info>
class CViewImageTile : public CImageTileInfo<Info, CImageTileBuffer<Info>>, public virtual CViewImageTileBase {
  static_assert(std::is_same_v<Info, RRGGBB8Info> || std::is_same_v<Info, RRGGBBAA8Info>,
                "display tiles hold 8-bit RGB or RGBA pixels");

 public:
  using TileBase = CImageTileInfo<Info, CImageTileBuffer<Info>>;

  CViewImageTile(CImage* owner, int32_t rowStride, int32_t bytesPerPixel) : TileBase(owner, rowStride, bytesPerPixel) {}
  // Bitmaps go before the pixels they were made from.
  ~CViewImageTile() override { bitmaps_.Release(); }

  uint8_t* GetData() const override { return CImageTile::GetData(); }
  int32_t GetWidth() const override { return CImageTile::GetWidth(); }
  int32_t GetHeight() const override { return CImageTile::GetHeight(); }
  vl::gfx::Surface* GetBitmap(int index) const override { return bitmaps_.Get(index); }
  void SetBitmap(int index, vl::gfx::Surface* bitmap) override { bitmaps_.Set(index, bitmap); }
  void ReleaseBitmaps() override { bitmaps_.Release(); }
  uint8_t* GetAlphaData() const override { return nullptr; }

  int GetBitmapCount() const { return bitmaps_.GetCount(); }

 private:
  CViewBitmapList bitmaps_;
};

using CViewImageTileRGB8 = CViewImageTile<RRGGBB8Info>;
using CViewImageTileRGBA8 = CViewImageTile<RRGGBBAA8Info>;

}  // namespace VLAPIEX
