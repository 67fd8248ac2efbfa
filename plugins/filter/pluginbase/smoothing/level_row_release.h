// Gives the pages of a pyramid level back to the system behind the tiles that read it, in a final render that no
// other render follows: there every tile of the level is smoothed once, top to bottom, and the level's rows are
// nothing but scratch once every tile that can still read them has passed them. The smoothing's peak comes as its
// last tiles finish, when the working image is nearly whole; the level then no longer sits beside it.
//
// Who reads the rows of tile u: u itself, as far down as it has come (a worker reports the first row it may still
// read after every band); the tiles left and right of u, up to a margin into u, at the rows they are at; the tiles
// of the row above, u's first rows (their bottom margin), and those of the row below, u's last rows. The rows of u
// go back from the top down as far as u and its left and right neighbours have all passed them, less the margin; u's
// first rows only once the row above has finished, its last rows only once the row below has.
//
// Positions are image rows of the level. A tile's rows lie one after another from its data pointer, as in plain
// typed tiles; only whole pages within a tile's rows go back, so no pixel of another tile changes. A level whose
// tiles are narrower or lower than twice the margin (where reads reach past the direct neighbours) or whose tiles do
// not form a grid gives nothing back.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "image/image.h"
#include "image/image_tile.h"
#include "platform/os/zeroed_memory.h"

namespace VLAPIEX {

class CLevelRowRelease {
 public:
  // The release for a level, or null where the level can give nothing back. margin: how far a tile's reads reach
  // into its neighbours (rows and columns). Tile is the level's tile type, whose rows lie GetRowStride apart.
  template <class Tile>
  static std::unique_ptr<CLevelRowRelease> ForLevel(const CImage& level, int32_t margin) {
    const int32_t columns = level.GetTileColumns(), rows = level.GetTileRows(), count = level.GetTileCount();
    if (count <= 0 || int64_t{columns} * rows != count) return nullptr;
    std::vector<TileState> tiles(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      const CImageTile* tile = level.GetTile(i);
      const auto* typed = dynamic_cast<const Tile*>(tile);
      if (typed == nullptr || tile->GetData() == nullptr || tile->GetIndex() != i || tile->GetRow() != i / columns ||
          tile->GetColumn() != i % columns || tile->GetWidth() < 2 * margin || tile->GetHeight() < 2 * margin) {
        return nullptr;
      }
      TileState& state = tiles[static_cast<size_t>(i)];
      state.pixels = reinterpret_cast<uintptr_t>(tile->GetData());
      state.stride = typed->GetRowStride();
      state.y0 = tile->GetY0();
      state.height = tile->GetHeight();
    }
    return std::unique_ptr<CLevelRowRelease>(new CLevelRowRelease(&level, std::move(tiles), columns, rows, margin));
  }

  // Tile `index` will read none of the level's rows before image row `row` again.
  void Advance(int32_t index, int32_t row) {
    Ranges ranges;
    {
      const std::lock_guard lock(mutex_);
      if (!Valid(index)) return;
      TileState& state = tiles_[static_cast<size_t>(index)];
      if (state.done) return;
      state.nextRow = std::max(state.nextRow, row);
      ReleaseAround(index, false, ranges);
    }
    Discard(ranges);
  }

  // Tile `index` reads nothing more (finished or stopped).
  void Finish(int32_t index) {
    Ranges ranges;
    {
      const std::lock_guard lock(mutex_);
      if (!Valid(index)) return;
      tiles_[static_cast<size_t>(index)].done = true;
      ReleaseAround(index, true, ranges);
    }
    Discard(ranges);
  }

  // Whether this release is for `level` and no tile has reported to it yet (one made for an earlier run of the
  // same level would give rows back at once).
  bool IsFreshFor(const CImage& level) const {
    const std::lock_guard lock(mutex_);
    if (level_ != &level) return false;
    return std::all_of(tiles_.begin(), tiles_.end(),
                       [](const TileState& tile) { return tile.nextRow == INT_MIN && !tile.done; });
  }

  // The rows of tile `index` given back so far, counted from its first, and whether its first rows (up to the
  // margin) are among them (for tests).
  int32_t ReleasedRows(int32_t index) const {
    const std::lock_guard lock(mutex_);
    return Valid(index) ? tiles_[static_cast<size_t>(index)].releasedRows : 0;
  }
  bool FirstRowsReleased(int32_t index) const {
    const std::lock_guard lock(mutex_);
    return Valid(index) && tiles_[static_cast<size_t>(index)].firstRowsReleased;
  }

 private:
  using Ranges = std::vector<std::pair<uintptr_t, uintptr_t>>;

  struct TileState {
    uintptr_t pixels = 0;
    int64_t stride = 0;
    int32_t y0 = 0, height = 0;
    int32_t nextRow = INT_MIN;  // image row from which the tile may still read; unstarted: all
    bool done = false;
    bool firstRowsReleased = false;  // the first `margin` rows went back
    int32_t releasedRows = 0;        // the rows from `margin` (from 0 with the first rows) to this went back
    uintptr_t discardedFrom = 0, discardedUntil = 0;  // the pages given back, from and to these addresses
  };

  CLevelRowRelease(const CImage* level, std::vector<TileState> tiles, int32_t columns, int32_t rows, int32_t margin)
      : level_(level), tiles_(std::move(tiles)), columns_(columns), rows_(rows), margin_(margin) {}

  bool Valid(int32_t index) const { return index >= 0 && index < static_cast<int32_t>(tiles_.size()); }

  const TileState* At(int32_t row, int32_t column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return nullptr;
    return &tiles_[static_cast<size_t>(row * columns_ + column)];
  }

  // The tiles whose rows a change of tile `index` may free: itself and its left and right neighbours; once it has
  // finished, the rows above and below too.
  void ReleaseAround(int32_t index, bool finished, Ranges& ranges) {
    const int32_t row = index / columns_, column = index % columns_;
    const int32_t reach = finished ? 1 : 0;
    for (int32_t r = row - reach; r <= row + reach; ++r) {
      for (int32_t c = column - 1; c <= column + 1; ++c) {
        if (At(r, c) != nullptr) Release(r, c, ranges);
      }
    }
  }

  // Whether every tile of a row of tiles from column - 1 to column + 1 has finished (true past the level's edge).
  bool RowFinished(int32_t row, int32_t column) const {
    for (int32_t c = column - 1; c <= column + 1; ++c) {
      const TileState* tile = At(row, c);
      if (tile != nullptr && !tile->done) return false;
    }
    return true;
  }

  // Marks the rows of a tile that no reader needs as given back and adds their pages to `ranges`.
  void Release(int32_t row, int32_t column, Ranges& ranges) {
    auto& tile = tiles_[static_cast<size_t>(row * columns_ + column)];
    // The first image row any reader of the same row of tiles may still read, less the margin.
    int64_t limit = INT_MAX;
    for (int32_t c = column - 1; c <= column + 1; ++c) {
      const TileState* reader = At(row, c);
      if (reader != nullptr && !reader->done) limit = std::min<int64_t>(limit, int64_t{reader->nextRow} - margin_);
    }
    int64_t rows = std::clamp<int64_t>(limit - tile.y0, 0, tile.height);
    if (!RowFinished(row + 1, column)) rows = std::min<int64_t>(rows, tile.height - margin_);
    // The first rows, which the row of tiles above reads, go once it has finished; the others from the top down.
    const bool firstRows = tile.firstRowsReleased || (rows >= margin_ && RowFinished(row - 1, column));
    if (rows <= tile.releasedRows && firstRows == tile.firstRowsReleased) return;
    tile.releasedRows = static_cast<int32_t>(std::max<int64_t>(rows, tile.releasedRows));
    tile.firstRowsReleased = firstRows;
    // Whole pages within the rows given back only: a page they share with rows still read, this tile's or
    // another's, keeps its bytes. What went back before is not given back again. Until the whole tile goes, only
    // whole huge pages go: giving back part of one breaks it into small pages, and the system's work on each
    // range holds up the workers.
    const bool whole = firstRows && tile.releasedRows == tile.height;
    const uintptr_t page = whole ? PageBytes() : kHugePage;
    const auto rowAddress = [&tile](int64_t y) { return tile.pixels + static_cast<uintptr_t>(y * tile.stride); };
    const uintptr_t from = (rowAddress(firstRows ? 0 : margin_) + page - 1) / page * page;
    const uintptr_t to = rowAddress(tile.releasedRows) / page * page;
    if (to <= from) return;
    if (tile.discardedUntil <= tile.discardedFrom) {
      ranges.emplace_back(from, to);
    } else {
      ranges.emplace_back(from, tile.discardedFrom);
      ranges.emplace_back(std::max(from, tile.discardedUntil), to);
    }
    tile.discardedFrom = from;
    tile.discardedUntil = to;
  }

  // Pages are given back outside the lock: the system's work on them (and the other processors' address caches)
  // would hold up every worker that reports a band meanwhile. Each page is in one range only, once.
  static void Discard(const Ranges& ranges) {
    for (const auto& [start, end] : ranges) {
      if (end > start) vl::os::DiscardPixelPages(reinterpret_cast<void*>(start), end - start);
    }
  }

  static constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

  static uintptr_t PageBytes() {
    static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    return page;
  }

  mutable std::mutex mutex_;
  const CImage* level_;
  std::vector<TileState> tiles_;
  int32_t columns_ = 0, rows_ = 0, margin_ = 0;
};

}  // namespace VLAPIEX
