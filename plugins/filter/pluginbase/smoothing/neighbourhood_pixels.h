// Reading the pixels around a tile: every smoothing pass reads its tile grown by a margin, and the positions
// beyond the tile come from the neighbour tile that holds them (CTileNeighbourhood's mapping). This reader
// resolves a centre-frame position to the right tile once per call for each of the nine parts of the grown
// rectangle, so a read is a band test and an address computation, with no copy of the pixels.
//
// At the coarse pyramid levels tiles get narrower than the margins (a 480-pixel tile is under 4 pixels wide seven
// levels down), so a position of the grown rectangle can lie beyond the neighbour tile, in the tile after it, or
// even beyond the image's edge. Such a position is read from the tile that holds that image position, and a
// position outside the image from the nearest pixel inside it, never from outside a tile's pixels.
//
// Reads go through the tile's own buffer type, so planar tile buffers work unchanged.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/image.h"
#include "image/image_tile.h"
#include "image/tile_neighbourhood.h"

namespace VLAPIEX {

template <class Tile>
class CNeighbourhoodPixels {
 public:
  using Info = typename Tile::InfoType;
  using Sample = typename Tile::Sample;
  static constexpr int kChannels = Info::kChannels;
  static constexpr int64_t kPixelBytes = int64_t{Tile::kSampleStep} * static_cast<int64_t>(sizeof(Sample));

  // Builds the tile's neighbourhood for the margin and the reader over it. A null tile gives empty extents.
  CNeighbourhoodPixels(CImageTile* tile, int32_t margin) : tile_(tile) {
    neighbourhood_.Init(tile, margin);
    const CTileNeighbourhood::Entry& centre = neighbourhood_.Centre();
    width_ = centre.width;
    height_ = centre.height;
    xStart_ = centre.columnStart;
    xEnd_ = centre.columnEnd;
    yStart_ = centre.rowStart;
    yEnd_ = centre.rowEnd;
    const int32_t overlapLeft = tile ? tile->GetOverlapLeft() : 0, overlapRight = tile ? tile->GetOverlapRight() : 0;
    const int32_t overlapTop = tile ? tile->GetOverlapTop() : 0, overlapBottom = tile ? tile->GetOverlapBottom() : 0;
    static constexpr int kBands[CTileNeighbourhood::kEntryCount][2] = {{1, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1},
                                                                       {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    for (int position = 0; position < CTileNeighbourhood::kEntryCount; ++position) {
      const CTileNeighbourhood::Entry& entry = neighbourhood_.entries[position];
      const int xBand = kBands[position][0], yBand = kBands[position][1];
      Part& part = parts_[yBand][xBand];
      if (entry.tile == nullptr) continue;
      SetPart(part, entry.tile);
      // local x = x - originX (left: x + neighbour width - left overlap; right: x - width + right overlap).
      part.originX = xBand == 0 ? overlapLeft - entry.width : (xBand == 2 ? width_ - overlapRight : 0);
      part.originY = yBand == 0 ? overlapTop - entry.height : (yBand == 2 ? height_ - overlapBottom : 0);
    }
  }

  const CTileNeighbourhood& Neighbourhood() const { return neighbourhood_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Extents in the centre's frame: xStart <= x < xEnd, yStart <= y < yEnd.
  int32_t XStart() const { return xStart_; }
  int32_t XEnd() const { return xEnd_; }
  int32_t YStart() const { return yStart_; }
  int32_t YEnd() const { return yEnd_; }
  bool InExtents(int32_t x, int32_t y) const { return x >= xStart_ && x < xEnd_ && y >= yStart_ && y < yEnd_; }
  // Whether the tile at (x, y) exists as a neighbour (or is the tile itself).
  bool HasTileAt(int32_t x, int32_t y) const { return PartAt(x, y).data != nullptr; }

  // Channel c of pixel (x, y), as stored.
  int32_t Get(int32_t x, int32_t y, int c) const {
    const Part& part = PartAt(x, y);
    const int32_t localX = x - part.originX, localY = y - part.originY;
    if (part.data == nullptr || localX < 0 || localX >= part.width || localY < 0 || localY >= part.height) {
      return GetFar(x, y, c);
    }
    return *reinterpret_cast<const Sample*>(part.data + localY * part.stride + part.channelOffset[c] +
                                            localX * kPixelBytes);
  }

  // One row of the grown rectangle: the three tiles that hold its left margin, its middle and its right margin.
  class RowView {
   public:
    int32_t Get(int32_t x, int c) const {
      const int band = x < 0 ? 0 : (x < owner_->width_ ? 1 : 2);
      const int32_t localX = x - originX_[band];
      if (base_[band] == nullptr || localX < 0 || localX >= width_[band]) return owner_->GetFar(x, y_, c);
      return *reinterpret_cast<const Sample*>(base_[band] + channelOffset_[band][c] + localX * kPixelBytes);
    }
    // Whether the tile at column x of this row exists as a neighbour (or is the tile itself), as HasTileAt says.
    bool HasTile(int32_t x) const { return hasTile_[x < 0 ? 0 : (x < owner_->width_ ? 1 : 2)]; }

   private:
    friend class CNeighbourhoodPixels;
    const CNeighbourhoodPixels* owner_ = nullptr;
    int32_t y_ = 0;
    const uint8_t* base_[3] = {nullptr, nullptr, nullptr};
    const int64_t* channelOffset_[3] = {nullptr, nullptr, nullptr};
    int32_t originX_[3] = {0, 0, 0};
    int32_t width_[3] = {0, 0, 0};
    bool hasTile_[3] = {false, false, false};
  };

  RowView Row(int32_t y) const {
    RowView view;
    view.owner_ = this;
    view.y_ = y;
    const int yBand = y < 0 ? 0 : (y < height_ ? 1 : 2);
    for (int xBand = 0; xBand < 3; ++xBand) {
      const Part& part = parts_[yBand][xBand];
      view.hasTile_[xBand] = part.data != nullptr;
      const int32_t localY = y - part.originY;
      if (part.data == nullptr || localY < 0 || localY >= part.height) continue;
      view.base_[xBand] = part.data + localY * part.stride;
      view.channelOffset_[xBand] = part.channelOffset;
      view.originX_[xBand] = part.originX;
      view.width_[xBand] = part.width;
    }
    return view;
  }

  // Row pointer of channel c of the centre tile: pixel x is at CentreRow(y, c)[x * Tile::kSampleStep].
  const Sample* CentreRow(int32_t y, int c) const {
    const Part& part = parts_[1][1];
    return reinterpret_cast<const Sample*>(part.data + y * part.stride + part.channelOffset[c]);
  }

 private:
  struct Part {
    const uint8_t* data = nullptr;
    int64_t stride = 0;
    int32_t width = 0, height = 0;
    int32_t originX = 0, originY = 0;
    int64_t channelOffset[4] = {0, 0, 0, 0};
  };

  static void SetPart(Part& part, const CImageTile* tile) {
    const auto* typed = static_cast<const Tile*>(tile);
    part.data = tile->GetData();
    part.stride = typed->GetRowStride();
    part.width = tile->GetWidth();
    part.height = tile->GetHeight();
    for (int c = 0; c < kChannels; ++c) {
      part.channelOffset[c] = Tile::BufferType::ChannelOffsetBytes(c, typed->GetRowStride(), tile->GetHeight());
    }
  }

  const Part& PartAt(int32_t x, int32_t y) const {
    const int xBand = x < 0 ? 0 : (x < width_ ? 1 : 2);
    const int yBand = y < 0 ? 0 : (y < height_ ? 1 : 2);
    return parts_[yBand][xBand];
  }

  // A position beyond the direct neighbours: the pixel at that image position, the image's nearest pixel when it
  // lies outside the image, from whichever tile holds it. Rare, and kept out of line so that the reads above stay
  // small enough to be inlined into the kernels' loops.
  [[gnu::noinline]] int32_t GetFar(int32_t x, int32_t y, int c) const {
    const CImage* image = tile_ ? tile_->GetOwner() : nullptr;
    if (image == nullptr) {
      // A tile without an image is its own world.
      const int32_t cx = std::clamp(x, 0, std::max(width_ - 1, 0)), cy = std::clamp(y, 0, std::max(height_ - 1, 0));
      return ReadFrom(tile_, cx, cy, c);
    }
    const int32_t imageX = std::clamp(tile_->GetX0() + x, 0, std::max(image->GetWidth() - 1, 0));
    const int32_t imageY = std::clamp(tile_->GetY0() + y, 0, std::max(image->GetHeight() - 1, 0));
    const CImageTile* holder = far_;
    if (holder == nullptr || !Holds(holder, imageX, imageY)) {
      holder = nullptr;
      for (int32_t i = 0; i < image->GetTileCount() && holder == nullptr; ++i) {
        const CImageTile* candidate = image->GetTile(i);
        if (candidate != nullptr && Holds(candidate, imageX, imageY)) holder = candidate;
      }
      far_ = holder;
    }
    if (holder == nullptr) return 0;
    return ReadFrom(holder, imageX - holder->GetX0(), imageY - holder->GetY0(), c);
  }

  static bool Holds(const CImageTile* tile, int32_t x, int32_t y) {
    return tile->GetData() != nullptr && x >= tile->GetX0() && x < tile->GetX1() && y >= tile->GetY0() &&
           y < tile->GetY1();
  }

  static int32_t ReadFrom(const CImageTile* tile, int32_t x, int32_t y, int c) {
    if (tile == nullptr || tile->GetData() == nullptr) return 0;
    Part part;
    SetPart(part, tile);
    return *reinterpret_cast<const Sample*>(part.data + y * part.stride + part.channelOffset[c] + x * kPixelBytes);
  }

  CImageTile* tile_;
  CTileNeighbourhood neighbourhood_;
  Part parts_[3][3];
  int32_t width_ = 0, height_ = 0;
  int32_t xStart_ = 0, xEnd_ = 0, yStart_ = 0, yEnd_ = 0;
  mutable const CImageTile* far_ = nullptr;
};

}  // namespace VLAPIEX
