// Reads the samples of one row of a tile's readable range, which may run into the neighbours on the left and
// right and, for rows above or below the tile, into the row of neighbours there. Kernels that look beyond their
// tile (the half-size averaging, the bilinear scale-down) select a row once and then read along it.
//
// Positions are in the centre tile's frame. A neighbour narrower or lower than the margin gives its own edge
// sample for positions beyond it, so a kernel always reads inside a tile whatever the sizes of the smallest levels.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/tile_neighbourhood.h"

namespace VLAPIEX {

template <class Tile>
class CNeighbourRowReader {
 public:
  using Sample = typename Tile::Sample;
  static constexpr int kChannels = Tile::InfoType::kChannels;

  explicit CNeighbourRowReader(const CTileNeighbourhood& neighbourhood) : neighbourhood_(neighbourhood) {}

  int32_t GetCentreWidth() const { return neighbourhood_.Centre().width; }

  // Selects row y of the centre frame. Columns left of 0 come from the left-hand column of tiles, columns from the
  // centre tile's width on from the right-hand one.
  void SelectRow(int32_t y) {
    const int32_t width = GetCentreWidth();
    const int32_t probes[3] = {-1, 0, width};
    for (int part = 0; part < 3; ++part) {
      const CTileNeighbourhood::Location location = neighbourhood_.Locate(probes[part], y);
      const CImageTile* tile = neighbourhood_.entries[location.entry].tile;
      Part& target = parts_[part];
      target.width = tile != nullptr ? tile->GetWidth() : 0;
      if (tile == nullptr || target.width <= 0 || tile->GetHeight() <= 0) {
        target.width = 0;
        continue;
      }
      const auto& typed = static_cast<const Tile&>(*tile);
      const int32_t row = std::clamp(location.y, 0, tile->GetHeight() - 1);
      for (int c = 0; c < kChannels; ++c) target.channels[c] = typed.ChannelRow(row, c);
      target.shift = location.x - probes[part];
    }
    // The tiles of one grid column share their width; the bound only matters for a damaged grid.
    centreEnd_ = parts_[1].shift == 0 ? std::min(width, parts_[1].width) : 0;
  }

  // Channel c of column x of the selected row; x inside the readable range.
  int32_t Get(int32_t x, int channel) const {
    if (x >= 0 && x < centreEnd_) return parts_[1].channels[channel][x * Tile::kSampleStep];
    const Part& part = parts_[x < 0 ? 0 : (x < GetCentreWidth() ? 1 : 2)];
    if (part.width <= 0) return 0;
    const int32_t local = std::clamp(x + part.shift, 0, part.width - 1);
    return part.channels[channel][local * Tile::kSampleStep];
  }

  // Columns [first, end) of the selected row, channels interleaved, into out.
  void CopyRow(int32_t first, int32_t end, int32_t* out) const {
    int32_t x = first;
    for (; x < std::min(end, 0); ++x) {
      for (int c = 0; c < kChannels; ++c) *out++ = Get(x, c);
    }
    const Part& centre = parts_[1];
    for (; x < std::min(end, centreEnd_); ++x) {
      for (int c = 0; c < kChannels; ++c) *out++ = centre.channels[c][x * Tile::kSampleStep];
    }
    for (; x < end; ++x) {
      for (int c = 0; c < kChannels; ++c) *out++ = Get(x, c);
    }
  }

 private:
  struct Part {
    const Sample* channels[kChannels] = {};
    int32_t shift = 0;  // local column = x + shift
    int32_t width = 0;
  };

  const CTileNeighbourhood& neighbourhood_;
  Part parts_[3];
  int32_t centreEnd_ = 0;  // columns [0, centreEnd_) are read straight from the centre part
};

}  // namespace VLAPIEX
