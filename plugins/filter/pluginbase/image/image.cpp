// The tiled image: construction over an owned or a caller's buffer, the three tile layouts (preset, regular,
// rescaled), tile lookup and valid flags.
#include "image/image.h"

#include <algorithm>
#include <limits>
#include <new>

#include "image/image_pyramid.h"
#include "platform/os/zeroed_memory.h"

namespace VLAPIEX {

namespace {

// Bits per pixel of a (type code, channel count) pair as the constructors store it; 0 for a code that is not
// one of the format codes.
int32_t PixelSizeOf(int32_t typeCode, int32_t channelCount) {
  // BitsPerChannel is 0 for a code that is not a format, so the product is 0 too.
  return channelCount * BitsPerChannel(typeCode);
}

// Bytes of one whole row: width x bytes per channel x channels.
int64_t RowBytes(int32_t width, int32_t pixelSize, int32_t channelCount) {
  if (channelCount <= 0 || pixelSize <= 0) return 0;
  // Bits per pixel become whole bytes per channel before multiplying back. For 48-bit RGB16 with 3
  // channels that is 48 / 3 / 8 = 2 bytes, so a row is width * 6 bytes.
  return int64_t{width} * (pixelSize / channelCount / 8) * channelCount;
}

// Prototypes carry only a rectangle and a grid position. CreateTiles turns them into typed tiles
// that hold pixels.
std::unique_ptr<CImageTile> MakePrototype(CImage* owner, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                          int32_t column, int32_t row, int32_t index) {
  auto prototype = std::make_unique<CImageTile>(owner);
  prototype->SetRect(x0, y0, x1, y1);
  prototype->SetGridPosition(column, row, index);
  return prototype;
}

// Cut positions of the preset layout along one side: tile size g, widening unit c.
std::vector<int32_t> PresetCuts(int32_t length, int32_t g, int32_t c) {
  std::vector<int32_t> ends;
  // The first (length % g) / c tiles get c extra pixels. Example: length 1200, g 480, c 96 gives
  // 240 / 96 = 2 widened tiles.
  const int32_t widened = (length % g) / c;
  int64_t x = 0;
  for (int32_t n = 0; x < length; ++n) {
    int64_t end = x + g + (n < widened ? c : 0);
    // A leftover shorter than a tile is absorbed. For 1200: 0..576, and then 576 + 576 = 1152
    // leaves 48 < 480, so the last cut is 1200. For 1000 (no widening): cuts 480 and 1000. A
    // length below g gives one tile.
    if (length - end < g) end = length;
    ends.push_back(static_cast<int32_t>(end));
    x = end;
  }
  return ends;
}

// Cut positions of the regular layout: a remainder of at least half a tile becomes a narrower last tile.
std::vector<int32_t> RegularCuts(int32_t length, int32_t tileSize) {
  std::vector<int32_t> ends;
  int64_t x = 0;
  while (x < length) {
    // The tile reaches the end when less than half a tile would follow it. With tile 256: length
    // 1000 cuts at 256, 512, 768 and 1000, so 232 stays a narrower last tile. Length 880 cuts at
    // 256, 512 and 880, so a 112 remainder joins to make a 368 tile.
    const int64_t end = (length - x - tileSize < tileSize / 2) ? length : x + tileSize;
    ends.push_back(static_cast<int32_t>(end));
    x = end;
  }
  return ends;
}

}  // namespace

CImage::CImage() = default;

CImage::CImage(int32_t typeCode, int32_t width, int32_t height, int32_t rowStride, int32_t channelCount,
               uint8_t* buffer, bool small)
    : width_(width), height_(height), buffer_(buffer), small_(small), typeCode_(typeCode) {
  // An unknown code zeroes the channel count and pixel size. RowBytes then gives 0, so the stride
  // stays 0.
  const bool known = BitsPerChannel(typeCode) != 0 && typeCode != kImageTypeNone;
  channelCount_ = known ? channelCount : 0;
  pixelSize_ = known ? PixelSizeOf(typeCode, channelCount) : 0;
  const int32_t minimum = GetMinimumSide();
  // A stride shorter than one row's bytes would make rows overlap.
  const int64_t rowBytes = RowBytes(width, pixelSize_, channelCount_);
  // The caller's pointer is kept even when the stride is rejected. HasWholeImageBuffer then
  // reports false, so no view uses it.
  if (width >= minimum && height >= minimum && buffer != nullptr && rowBytes > 0 && rowStride >= rowBytes) {
    rowStride_ = rowStride;
  }
}

CImage::CImage(int32_t typeCode, int32_t width, int32_t height, int32_t channelCount, bool small)
    : width_(width), height_(height), small_(small), typeCode_(typeCode) {
  const bool known = BitsPerChannel(typeCode) != 0;
  channelCount_ = known ? channelCount : 0;
  pixelSize_ = known ? PixelSizeOf(typeCode, channelCount) : 0;
  const int32_t minimum = GetMinimumSide();
  if (width < minimum || height < minimum || channelCount_ <= 0) return;
  // Rows are rounded up to 16 bytes. Width 100 in 24-bit RGB is 300 bytes, stored 304 apart.
  const int64_t stride = (RowBytes(width, pixelSize_, channelCount_) + 15) / 16 * 16;
  // The stride must fit the 32-bit field. The total height * stride is computed in 64 bits.
  if (stride <= 0 || stride > std::numeric_limits<int32_t>::max()) return;
  const int64_t bytes = stride * height;
  buffer_ = static_cast<uint8_t*>(vl::os::AllocatePixels(static_cast<size_t>(bytes)));
  // On allocation failure the image stays without a buffer, with ownsBuffer_ false and the stride
  // 0.
  if (buffer_ == nullptr) return;
  ownsBuffer_ = true;
  rowStride_ = static_cast<int32_t>(stride);
}

CImage::CImage(const CImage& other)
    : width_(other.width_),
      height_(other.height_),
      pixelSize_(other.pixelSize_),
      rowStride_(other.rowStride_),
      channelCount_(other.channelCount_),
      buffer_(other.buffer_),
      ownsBuffer_(false),
      small_(other.small_),
      tileColumns_(other.tileColumns_),
      tileRows_(other.tileRows_),
      bottomUp_(other.bottomUp_),
      typeCode_(other.typeCode_),
      pyramid_(other.pyramid_),
      pyramidLevel_(other.pyramidLevel_),
      display_(other.display_) {}

CImage::~CImage() {
  // A pyramid keeps a pointer to its base image (level 0); it must not keep it once the image is gone.
  if (pyramid_ != nullptr && pyramidLevel_ == 0) pyramid_->ForgetBaseImage(this);
  // Tiles are destroyed before the buffer is freed, because view tiles may point into it.
  ReleaseTiles();
  if (ownsBuffer_) vl::os::FreePixels(buffer_);
}

void CImage::SetFormat(int32_t typeCode, int32_t channelCount, int32_t pixelSize) {
  typeCode_ = typeCode;
  channelCount_ = channelCount;
  pixelSize_ = pixelSize;
}

bool CImage::CommitLayout(const CTileList& prototypes, int count, bool view, bool replace, int32_t columns,
                          int32_t rows) {
  CTileList created;
  // Tiles are built into a separate list, so a failure or a wrong count discards them without
  // touching tiles_.
  if (!CreateTiles(created, prototypes, count, view)) return false;
  if (static_cast<int64_t>(created.size()) != count) return false;
  // Only RescaleTileLayout replaces; the grid layouts append to any tiles already held.
  if (replace) tiles_.clear();
  for (auto& tile : created) tiles_.push_back(std::move(tile));
  tileColumns_ = columns;
  tileRows_ = rows;
  return true;
}

bool CImage::CommitGrid(const std::vector<int32_t>& columnEnds, const std::vector<int32_t>& rowEnds, bool view) {
  CTileList prototypes;
  int32_t y0 = 0, index = 0;
  // Prototypes are made row by row, and index counts up in that order, so a tile's linear index is
  // row * columns + column.
  for (size_t row = 0; row < rowEnds.size(); ++row) {
    int32_t x0 = 0;
    for (size_t column = 0; column < columnEnds.size(); ++column) {
      prototypes.push_back(MakePrototype(this, x0, y0, columnEnds[column], rowEnds[row],
                                         static_cast<int32_t>(column), static_cast<int32_t>(row), index++));
      x0 = columnEnds[column];
    }
    y0 = rowEnds[row];
  }
  return CommitLayout(prototypes, static_cast<int>(prototypes.size()), view, false,
                      static_cast<int32_t>(columnEnds.size()), static_cast<int32_t>(rowEnds.size()));
}

bool CImage::BuildPresetTileLayout(int preset, bool view) {
  const int32_t width = width_, height = height_;
  if (width <= 0 || height <= 0) return false;
  int32_t g, f, c;
  switch (preset) {
    case 0: g = 480, f = 480, c = 96; break;
    // Presets 1 and 2 clamp the tile size to the image side; preset 0 relies on PresetCuts to turn
    // a short side into one tile.
    case 1: g = std::min(width, 768), f = std::min(height, 768), c = 192; break;
    case 2: g = std::min(width, 1024), f = std::min(height, 1024), c = 256; break;
    default: return false;
  }
  const std::vector<int32_t> columnEnds = PresetCuts(width, g, c);
  const std::vector<int32_t> rowEnds = PresetCuts(height, f, c);
  return CommitGrid(columnEnds, rowEnds, view);
}

bool CImage::BuildTileLayout(int32_t tileWidth, int32_t tileHeight, bool view) {
  if (width_ <= 0 || height_ <= 0 || tileWidth <= 0 || tileHeight <= 0) return false;
  const std::vector<int32_t> columnEnds = RegularCuts(width_, tileWidth);
  const std::vector<int32_t> rowEnds = RegularCuts(height_, tileHeight);
  return CommitGrid(columnEnds, rowEnds, view);
}

bool CImage::RescaleTileLayout(CImage* destination, const CImage* source, int32_t numerator,
                               int32_t denominator, bool view) {
  if (destination == nullptr || source == nullptr || numerator <= 0 || denominator <= 0) return false;
  // Lengths are scaled in single precision; the exact half rounds every tile on its own.
  const auto scale = [&](int32_t length) {
    return static_cast<float>(length) * static_cast<float>(numerator) / static_cast<float>(denominator);
  };
  const auto roundHalfUp = [](float value) { return static_cast<int32_t>(value + 0.5f); };
  const auto truncate = [](float value) { return static_cast<int32_t>(value); };
  // The product is taken in 64 bits so that a large numerator cannot overflow. For example,
  // 512/1024 is an exact half.
  const bool exactHalf = int64_t{denominator} == 2 * int64_t{numerator};

  // These are provisional totals: unless the scale is an exact half, they are replaced by the sum
  // of the truncated last-column and last-row tiles.
  int32_t newWidth = roundHalfUp(scale(source->width_));
  int32_t newHeight = roundHalfUp(scale(source->height_));
  const int32_t columns = source->tileColumns_, rows = source->tileRows_;
  CTileList prototypes;
  int32_t y = 0;
  for (int32_t row = 0; row < rows; ++row) {
    int32_t x = 0, rowEnd = y;
    for (int32_t column = 0; column < columns; ++column) {
      const CImageTile* tile = source->FindTile(column, row);
      // A missing source tile aborts before the destination changes.
      if (tile == nullptr) return false;
      const float scaledWidth = scale(tile->GetWidth());
      const float scaledHeight = scale(tile->GetHeight());
      const int32_t x0 = x;
      // Example at 1/3 with columns 480 and 520: the first rounds 160 to 160, and the last
      // truncates 173.33 to 173. So x = 333 becomes the new width.
      if (column == columns - 1 && !exactHalf) {
        x += truncate(scaledWidth);
        newWidth = x;
      } else {
        x += roundHalfUp(scaledWidth);
      }
      int32_t y1;
      if (row == rows - 1 && !exactHalf) {
        y1 = y + truncate(scaledHeight);
        newHeight = y1;
      } else {
        y1 = y + roundHalfUp(scaledHeight);
      }
      // The source tile's index is kept, so destination tile i still pairs with source tile i.
      prototypes.push_back(MakePrototype(destination, x0, y, x, y1, column, row, tile->GetIndex()));
      rowEnd = y1;
    }
    y = rowEnd;
  }
  // The count is the source's tile count; on failure the size and orientation are left unchanged.
  if (!destination->CommitLayout(prototypes, source->GetTileCount(), view, true, columns, rows)) return false;
  destination->bottomUp_ = source->bottomUp_;
  destination->width_ = newWidth;
  destination->height_ = newHeight;
  return true;
}

bool CImage::AttachToSource(CImage* /*source*/, bool /*copyPixels*/) { return true; }

bool CImage::CreateTiles(CTileList& tiles, const CTileList& prototypes, int count, bool view) {
  // One type code, kImageTypeYcc, maps to Y16, YCC16 or YCCT16 according to the channel count (1,
  // 3 or 4).
  switch (channelCount_) {
    case 1:
      switch (typeCode_) {
        case kImageTypeYcc: CreateTilesY16(tiles, prototypes, count, view); return true;
        case kImageTypeMask8: CreateTilesM8(tiles, prototypes, count, view); return true;
        case kImageTypeMask16: CreateTilesM16(tiles, prototypes, count, view); return true;
        default: return false;
      }
    case 3:
      switch (typeCode_) {
        case kImageTypeRgb8: CreateTilesRGB8(tiles, prototypes, count, view); return true;
        case kImageTypeRgb16: CreateTilesRGB16(tiles, prototypes, count, view); return true;
        case kImageTypeMergedRgb8: CreateTilesMergedRGB8(tiles, prototypes, count, view); return true;
        case kImageTypeYcc: CreateTilesYCC16(tiles, prototypes, count, view); return true;
        case kImageTypeHsl: CreateTilesHSL16(tiles, prototypes, count, view); return true;
        default: return false;
      }
    case 4:
      switch (typeCode_) {
        case kImageTypeRgb8: CreateTilesRGBA8(tiles, prototypes, count, view); return true;
        case kImageTypeRgb16: CreateTilesRGBA16(tiles, prototypes, count, view); return true;
        case kImageTypeMergedRgb8: CreateTilesMergedRGBA8(tiles, prototypes, count, view); return true;
        case kImageTypeYcc: CreateTilesYCCT16(tiles, prototypes, count, view); return true;
        default: return false;
      }
    default:
      return false;
  }
}

CImageTile* CImage::GetTile(int32_t index) const {
  if (index < 0 || index >= GetTileCount()) return nullptr;
  return tiles_[static_cast<size_t>(index)].get();
}

// This is a linear search, so with duplicate positions the earliest tile in the list wins.
CImageTile* CImage::FindTile(int32_t column, int32_t row) const {
  for (const auto& tile : tiles_) {
    if (tile != nullptr && tile->GetColumn() == column && tile->GetRow() == row) return tile.get();
  }
  return nullptr;
}

// Returns 0 when there are no tiles.
int32_t CImage::GetMaxTileWidth() const {
  int32_t widest = 0;
  for (const auto& tile : tiles_) {
    if (tile != nullptr) widest = std::max(widest, tile->GetWidth());
  }
  return widest;
}

int32_t CImage::GetMaxTileHeight() const {
  int32_t highest = 0;
  for (const auto& tile : tiles_) {
    if (tile != nullptr) highest = std::max(highest, tile->GetHeight());
  }
  return highest;
}

// Clearing the list destroys the tiles, but tileColumns_ and tileRows_ are left as they were.
void CImage::ReleaseTiles() { tiles_.clear(); }

void CImage::SetTilesValid(bool valid) {
  for (const auto& tile : tiles_) {
    if (tile != nullptr) tile->SetValid(valid);
  }
}

bool CImage::AreAllTilesValid() const {
  // An image without tiles never counts as fully valid.
  if (tiles_.empty()) return false;
  return std::all_of(tiles_.begin(), tiles_.end(), [](const auto& tile) { return tile != nullptr && tile->IsValid(); });
}

CImage* CImage::GetPyramidLevel(int n) const {
  if (pyramid_ == nullptr || n < 0) return nullptr;
  return pyramid_->GetLevel(n);
}

}  // namespace VLAPIEX
