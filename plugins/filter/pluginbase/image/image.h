// The tiled working image: a rectangle of pixels of one format (type code + channel count, pixel_formats.h) cut
// into a grid of tiles. Pixels are always reached through tiles; the image may also hold one contiguous
// whole-image buffer (wrapped from the host's bitmap or owned) that view tiles point into.
//
// Ownership: the image owns its tiles and destroys them; it frees the whole-image buffer only when it owns it.
// Geometry is 32-bit; buffer sizes and offsets are computed in 64 bits (a 20000 x 20000 16-bit RGB image is fine).
// Strides are in bytes. The tile list is in row-major grid order; a tile's position in it is its linear index.
// Processors pair source tile i with destination tile i, so images that are processed together share one layout
// (RescaleTileLayout makes such layouts, scaled or not).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "image/image_tile.h"
#include "image/pixel_formats.h"

namespace VLAPIEX {

class CImagePyramid;
template <class Info> class CImageTileBuffer;
template <class Info, class Buffer> class CImageTileInfo;
template <class TileInfo> class CGenericImage;
template <class Info, class Buffer, int K, int CellShift, int TableCells> class CVirtualTileBuffer;

// A whole-image view (virtual_image.h): one tile spanning the source, addressed through a table of cells of
// 128 >> K pixels.
template <class Info, int K>
using CVirtualImage =
    CGenericImage<CImageTileInfo<Info, CVirtualTileBuffer<Info, CImageTileBuffer<Info>, K, 7, 256>>>;

using CTileList = std::vector<std::unique_ptr<CImageTile>>;

class CImage {
 public:
  // The empty image: type code 8, no geometry, no buffer, no tiles.
  CImage();
  // Wraps a buffer the caller keeps owning. The row stride is kept only when both sides reach the minimum side
  // (64, or 24 with the small flag), the buffer is not null and rowStride holds a whole row
  // (width x bytes per pixel); otherwise it is 0 and the buffer is not usable for views.
  CImage(int32_t typeCode, int32_t width, int32_t height, int32_t rowStride, int32_t channelCount, uint8_t* buffer,
         bool small);
  // Allocates and owns an uninitialised whole-image buffer when both sides reach the minimum side; rows are
  // width x bytes per pixel rounded up to 16 bytes. Without it (small sides, no format, allocation failure) the
  // buffer is null and the row stride 0.
  CImage(int32_t typeCode, int32_t width, int32_t height, int32_t channelCount, bool small);
  // Copies format, geometry, flags and the pyramid link. The copy holds no tiles and never owns the buffer (it
  // may point at it): copies serve as templates for new images, and sharing owned tiles would free them twice.
  CImage(const CImage& other);
  CImage& operator=(const CImage&) = delete;
  virtual ~CImage();

  // Layouts (see image.cpp): each appends its new tiles and returns true, or returns false and changes nothing.
  // Preset 0: 480-pixel tiles widened by 96; 1: 768 widened by 192; 2: 1024 widened by 256 (host images).
  virtual bool BuildPresetTileLayout(int preset, bool view);
  // Regular grid of tileWidth x tileHeight; a remainder below half a tile joins the last tile.
  virtual bool BuildTileLayout(int32_t tileWidth, int32_t tileHeight, bool view);
  // Takes the geometry (and, where a subclass supports it, the pixels) of another image. Nothing in the base.
  virtual bool AttachToSource(CImage* source, bool copyPixels);
  // Tile factory of every layout: appends one new tile per prototype (the first count of them) to tiles. The
  // base form builds typed tiles for its (channel count, type code) pair; false for a pair that is not a format.
  // With view set, tiles point into the whole-image buffer when there is one; otherwise they own their pixels.
  virtual bool CreateTiles(CTileList& tiles, const CTileList& prototypes, int count, bool view);
  // Nothing reads tile `index`'s pixels again (a final render's working tile once its output tile is written): an
  // image that can gives their memory back to the system, and they read as zero afterwards. The base keeps them.
  virtual void DiscardTilePixels(int32_t /*index*/) {}

  // Gives destination the source's grid scaled by numerator / denominator and sets its width and height.
  // Destination keeps its format and buffer. 1024/1024 reproduces the grid, 512/1024 halves it.
  static bool RescaleTileLayout(CImage* destination, const CImage* source, int32_t numerator,
                                int32_t denominator, bool view);

  int32_t GetTileCount() const { return static_cast<int32_t>(tiles_.size()); }
  // The tile at a linear index, or null outside the list.
  CImageTile* GetTile(int32_t index) const;
  // The first tile at (column, row), or null.
  CImageTile* FindTile(int32_t column, int32_t row) const;
  int32_t GetMaxTileWidth() const;
  int32_t GetMaxTileHeight() const;
  // Destroys every tile; the grid counts keep their values.
  void ReleaseTiles();
  void SetTilesValid(bool valid);
  // True when there is at least one tile and every tile is valid.
  bool AreAllTilesValid() const;
  // Level n of the image's pyramid, or null outside a pyramid.
  CImage* GetPyramidLevel(int n) const;

  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  void SetSize(int32_t width, int32_t height) { width_ = width, height_ = height; }
  // Bits per pixel (typed images start with their bytes per pixel here until their creator sets it).
  int32_t GetPixelSize() const { return pixelSize_; }
  void SetPixelSize(int32_t pixelSize) { pixelSize_ = pixelSize; }
  int32_t GetChannelCount() const { return channelCount_; }
  void SetChannelCount(int32_t channelCount) { channelCount_ = channelCount; }
  int32_t GetTypeCode() const { return typeCode_; }
  void SetTypeCode(int32_t typeCode) { typeCode_ = typeCode; }
  // Sets type code, channel count and pixel size (bits) together.
  void SetFormat(int32_t typeCode, int32_t channelCount, int32_t pixelSize);

  // Whole-image buffer: rows GetRowStride() bytes apart, or null. Usable for views only with a row stride > 0.
  uint8_t* GetBuffer() const { return buffer_; }
  int32_t GetRowStride() const { return rowStride_; }
  void SetRowStride(int32_t rowStride) { rowStride_ = rowStride; }
  bool OwnsBuffer() const { return ownsBuffer_; }
  bool HasWholeImageBuffer() const { return buffer_ != nullptr && rowStride_ > 0; }
  bool IsSmall() const { return small_; }
  // Smallest side for which the constructors give the image a whole-image buffer.
  int32_t GetMinimumSide() const { return small_ ? 24 : 64; }

  int32_t GetTileColumns() const { return tileColumns_; }
  int32_t GetTileRows() const { return tileRows_; }

  // Tile rectangles count rows from the bottom of the picture (drawing flips them: y0' = H - y1, y1' = H - y0).
  // Copied with the geometry by copy construction, RescaleTileLayout, views and block-image attaching.
  bool IsBottomUp() const { return bottomUp_; }
  void SetBottomUp(bool bottomUp) { bottomUp_ = bottomUp; }

  // Set only by the display images of the filter window.
  bool IsDisplay() const { return display_; }
  void SetDisplay(bool display) { display_ = display; }

  CImagePyramid* GetPyramid() const { return pyramid_; }
  int32_t GetLevelInPyramid() const { return pyramidLevel_; }
  void SetPyramid(CImagePyramid* pyramid, int32_t level) { pyramid_ = pyramid, pyramidLevel_ = level; }

  // Tile builders of the typed-tile formats; CreateTiles dispatches to them.
  void CreateTilesM8(CTileList& tiles, const CTileList& prototypes, int count, bool view);
  void CreateTilesM16(CTileList& tiles, const CTileList& prototypes, int count, bool view);
  void CreateTilesY16(CTileList& tiles, const CTileList& prototypes, int count, bool view);
  void CreateTilesRGB8(CTileList& tiles, const CTileList& prototypes, int count, bool view);
  void CreateTilesMergedRGB8(CTileList& tiles, const CTileList& prototypes, int count, bool view);
  void CreateTilesRGBA8(CTileList& tiles, const CTileList& prototypes, int count, bool view);
  void CreateTilesMergedRGBA8(CTileList& tiles, const CTileList& prototypes, int count, bool view);
  void CreateTilesRGB16(CTileList& tiles, const CTileList& prototypes, int count, bool view);
  void CreateTilesRGBA16(CTileList& tiles, const CTileList& prototypes, int count, bool view);
  void CreateTilesHSL16(CTileList& tiles, const CTileList& prototypes, int count, bool view);
  void CreateTilesYCC16(CTileList& tiles, const CTileList& prototypes, int count, bool view);
  void CreateTilesYCCT16(CTileList& tiles, const CTileList& prototypes, int count, bool view);

  // Whole-image views of this image (virtual_image.h). Each returns a new view the caller owns, or null when
  // this image has no format or size, or a tile whose origin is off the view's cell grid.
  CVirtualImage<Y_16Info, 0>* CreateVirtualY16Image128();
  CVirtualImage<Y_16Info, 1>* CreateVirtualY16Image64();
  CVirtualImage<Y_16Info, 2>* CreateVirtualY16Image32();
  // Variant 0: 128-pixel cells, 1: 64, anything else: 32.
  CImage* CreateVirtualY16Image(int variant);
  CVirtualImage<M16_Info, 0>* CreateVirtualM16Image128();
  CVirtualImage<M16_Info, 1>* CreateVirtualM16Image64();
  CVirtualImage<M8_Info, 0>* CreateVirtualM8Image128();
  CVirtualImage<M8_Info, 1>* CreateVirtualM8Image64();
  CVirtualImage<M8_Info, 2>* CreateVirtualM8Image32();
  CVirtualImage<RRGGBB16Info, 0>* CreateVirtualRGB16Image();
  CVirtualImage<RRGGBB8Info, 0>* CreateVirtualRGB8Image();
  CVirtualImage<RRGGBBAA16Info, 0>* CreateVirtualRGBA16Image();
  CVirtualImage<RRGGBBAA8Info, 0>* CreateVirtualRGBA8Image();

 private:
  // Makes the tiles of a laid-out prototype list and, when CreateTiles made exactly count of them, takes them
  // (appended, or in place of the old tiles when replace is set) with the grid counts. Otherwise changes nothing.
  bool CommitLayout(const CTileList& prototypes, int count, bool view, bool replace, int32_t columns,
                    int32_t rows);
  // Lays out and commits the grid whose column and row ends are given, appending its tiles.
  bool CommitGrid(const std::vector<int32_t>& columnEnds, const std::vector<int32_t>& rowEnds, bool view);

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t pixelSize_ = 0;
  int32_t rowStride_ = 0;
  int32_t channelCount_ = 0;
  uint8_t* buffer_ = nullptr;
  bool ownsBuffer_ = false;
  bool small_ = false;
  int32_t tileColumns_ = 0;
  int32_t tileRows_ = 0;
  bool bottomUp_ = false;
  int32_t typeCode_ = kImageTypeNone;
  CImagePyramid* pyramid_ = nullptr;
  int32_t pyramidLevel_ = 0;
  CTileList tiles_;
  bool display_ = false;
};

}  // namespace VLAPIEX
