/*
 * Tests the tiled image core: preset and regular tile layouts, layout rescaling, construction with
 * owned and wrapped buffers, tile lookup, pyramid links and freeing through the base class. The
 * global new and delete forms below count heap blocks, and vl::os::LivePixelBlocks counts pixel
 * blocks, so the last test can check that deleting an image returns both. Unbuffered builds
 * pixel-less images for the geometry tests. ColumnWidths and RowHeights read a grid back from the
 * tiles of its first row and first column.
 */
#include "image/image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "image/generic_image.h"
#include "image/image_pyramid.h"
#include "platform/os/zeroed_memory.h"

// Heap blocks held by this test binary. The image core allocates tiles, tile pixels and whole-image buffers
// straight from the heap, so counting the blocks is how a test sees that deleting an image gave them all back.
namespace {
// Raised on each successful allocation and lowered on each non-null free. It is atomic so that
// allocations made on several threads still leave an exact count.
std::atomic<long> liveHeapBlocks{0};

// A zero-size new must still return a distinct non-null pointer, so 1 byte is asked of malloc,
// which may return null for 0.
void* CountedAllocate(std::size_t size) noexcept {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) ++liveHeapBlocks;
  return block;
}

// Deleting null does nothing, so it must not lower the count.
void CountedFree(void* block) noexcept {
  if (block == nullptr) return;
  --liveHeapBlocks;
  std::free(block);
}

// The throwing forms of new must report failure with bad_alloc, never with a null return.
void* ThrowingAllocate(std::size_t size) {
  void* block = CountedAllocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
}  // namespace

// Every form the image code and the library use, so that none of them bypasses the count.
void* operator new(std::size_t size) { return ThrowingAllocate(size); }
void* operator new[](std::size_t size) { return ThrowingAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
// The sized and nothrow deletes go to the same counter, so a block is subtracted once whichever
// form frees it.
void operator delete(void* block) noexcept { CountedFree(block); }
void operator delete[](void* block) noexcept { CountedFree(block); }
void operator delete(void* block, std::size_t) noexcept { CountedFree(block); }
void operator delete[](void* block, std::size_t) noexcept { CountedFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { CountedFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { CountedFree(block); }

namespace VLAPIEX {
namespace {

// An 8-bit RGB image without pixels: layouts made with the view flag produce tiles without data.
CImage Unbuffered(int32_t width, int32_t height, int32_t typeCode = kImageTypeRgb8, int32_t channels = 3) {
  // Calls the wrapping constructor with row stride 0, a null buffer and the small flag off, so the
  // image gets no whole-image buffer.
  return CImage(typeCode, width, height, 0, channels, nullptr, false);
}

// Reads each column's width from its tile in row 0; an image without a layout gives an empty list.
std::vector<int32_t> ColumnWidths(const CImage& image) {
  std::vector<int32_t> widths;
  for (int32_t column = 0; column < image.GetTileColumns(); ++column) {
    widths.push_back(image.FindTile(column, 0)->GetWidth());
  }
  return widths;
}

// Reads each row's height from its tile in column 0.
std::vector<int32_t> RowHeights(const CImage& image) {
  std::vector<int32_t> heights;
  for (int32_t row = 0; row < image.GetTileRows(); ++row) heights.push_back(image.FindTile(0, row)->GetHeight());
  return heights;
}

// Each case gives the column widths a preset must produce for an image width. They always add up
// to the width, e.g. preset 2 on 6000 gives 1280 × 3 + 1024 + 1136 = 6000. Preset 2 keeps 2047
// whole but splits 2048 into two halves.
TEST(ImageLayout, PresetColumnWidths) {
  struct Case {
    int preset;
    int32_t width;
    std::vector<int32_t> columns;
  };
  const Case cases[] = {
      {0, 1000, {480, 520}},
      {0, 1100, {576, 524}},
      {0, 2048, {576, 480, 480, 512}},
      {0, 300, {300}},
      {1, 2000, {960, 1040}},
      {1, 500, {500}},
      {2, 2047, {2047}},
      {2, 2048, {1024, 1024}},
      {2, 3000, {1280, 1720}},
      {2, 6000, {1280, 1280, 1280, 1024, 1136}},
  };
  for (const Case& c : cases) {
    CImage image = Unbuffered(c.width, 100);
    ASSERT_TRUE(image.BuildPresetTileLayout(c.preset, true)) << c.preset << " " << c.width;
    EXPECT_EQ(ColumnWidths(image), c.columns) << c.preset << " " << c.width;
  }
}

// Tiles are listed row by row, so index = row × columns + column. Index 2 is column 0, row 1,
// covering (0, 480) to (576, 1000). The 1000-pixel height splits into rows 480 and 520, the same
// split preset 0 gives a 1000-pixel width.
TEST(ImageLayout, PresetGridIsRowMajorWithLinearIndices) {
  CImage image = Unbuffered(1100, 1000);
  ASSERT_TRUE(image.BuildPresetTileLayout(0, true));
  EXPECT_EQ(image.GetTileColumns(), 2);
  EXPECT_EQ(image.GetTileRows(), 2);
  EXPECT_EQ(RowHeights(image), (std::vector<int32_t>{480, 520}));
  struct Expected {
    int32_t x0, y0, x1, y1, column, row;
  };
  const Expected expected[] = {
      {0, 0, 576, 480, 0, 0}, {576, 0, 1100, 480, 1, 0}, {0, 480, 576, 1000, 0, 1}, {576, 480, 1100, 1000, 1, 1}};
  ASSERT_EQ(image.GetTileCount(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    const CImageTile* tile = image.GetTile(i);
    EXPECT_EQ(tile->GetIndex(), i);
    EXPECT_EQ(tile->GetOwner(), &image);
    EXPECT_EQ(tile->GetX0(), expected[i].x0);
    EXPECT_EQ(tile->GetY0(), expected[i].y0);
    EXPECT_EQ(tile->GetX1(), expected[i].x1);
    EXPECT_EQ(tile->GetY1(), expected[i].y1);
    EXPECT_EQ(tile->GetColumn(), expected[i].column);
    EXPECT_EQ(tile->GetRow(), expected[i].row);
  }
}

// Preset 2 splits columns and rows independently: the 2048 width splits into two columns while the
// 2047 height stays a single row.
TEST(ImageLayout, PresetTwoOnWideImageHasOneRow) {
  CImage image = Unbuffered(2048, 2047);
  ASSERT_TRUE(image.BuildPresetTileLayout(2, true));
  EXPECT_EQ(ColumnWidths(image), (std::vector<int32_t>{1024, 1024}));
  EXPECT_EQ(RowHeights(image), (std::vector<int32_t>{2047}));
}

// Each case pairs an image with a layout call that must be refused. Afterwards the image must
// still have no tiles, a zero grid and its old size. The cases cover an unknown preset, type none,
// HSL with 4 channels, and non-positive image or tile sizes.
TEST(ImageLayout, RefusedLayoutsLeaveTheImageUnchanged) {
  struct Case {
    const char* what;
    CImage image;
    bool (*layout)(CImage&);
  };
  std::vector<Case> cases;
  cases.push_back({"preset 3", Unbuffered(500, 500), [](CImage& i) { return i.BuildPresetTileLayout(3, true); }});
  cases.push_back({"preset -1", Unbuffered(500, 500), [](CImage& i) { return i.BuildPresetTileLayout(-1, true); }});
  cases.push_back({"type 8", Unbuffered(500, 500, kImageTypeNone, 0),
                   [](CImage& i) { return i.BuildPresetTileLayout(2, true); }});
  cases.push_back({"type 5 with 4 channels", Unbuffered(500, 500, kImageTypeHsl, 4),
                   [](CImage& i) { return i.BuildTileLayout(100, 100, true); }});
  cases.push_back({"zero width", Unbuffered(0, 500), [](CImage& i) { return i.BuildPresetTileLayout(2, true); }});
  cases.push_back({"negative height", Unbuffered(500, -4), [](CImage& i) { return i.BuildTileLayout(64, 64, true); }});
  cases.push_back({"zero tile width", Unbuffered(500, 500), [](CImage& i) { return i.BuildTileLayout(0, 64, true); }});
  cases.push_back({"negative tile height", Unbuffered(500, 500),
                   [](CImage& i) { return i.BuildTileLayout(64, -1, true); }});
  for (Case& c : cases) {
    // Taken before the call, so that a refused layout that still resized the image shows up.
    const int32_t width = c.image.GetWidth(), height = c.image.GetHeight();
    EXPECT_FALSE(c.layout(c.image)) << c.what;
    EXPECT_EQ(c.image.GetTileCount(), 0) << c.what;
    EXPECT_EQ(c.image.GetTileColumns(), 0) << c.what;
    EXPECT_EQ(c.image.GetTileRows(), 0) << c.what;
    EXPECT_EQ(c.image.GetWidth(), width) << c.what;
    EXPECT_EQ(c.image.GetHeight(), height) << c.what;
  }
}

// A remainder of 128 (1152 = 4 × 256 + 128) becomes a column of its own. A remainder of 127 (1151)
// is merged into the last full column: 256 + 127 = 383. A width below the tile width gives one
// column of the whole width, and the 100-pixel height under a 256 tile height gives one row.
TEST(ImageLayout, RegularColumnWidths) {
  struct Case {
    int32_t width, tileWidth;
    std::vector<int32_t> columns;
  };
  const Case cases[] = {
      {1152, 256, {256, 256, 256, 256, 128}},
      {1151, 256, {256, 256, 256, 383}},
      {100, 256, {100}},
      {1000, 1000, {1000}},
      {7, 1, {1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    CImage image = Unbuffered(c.width, 100);
    ASSERT_TRUE(image.BuildTileLayout(c.tileWidth, 256, true)) << c.width;
    EXPECT_EQ(ColumnWidths(image), c.columns) << c.width;
    EXPECT_EQ(image.GetTileRows(), 1) << c.width;
  }
}

TEST(ImageLayout, RegularLayoutWithTheImageSizeGivesOneTile) {
  CImage image = Unbuffered(731, 411);
  ASSERT_TRUE(image.BuildTileLayout(731, 411, true));
  ASSERT_EQ(image.GetTileCount(), 1);
  const CImageTile* tile = image.GetTile(0);
  EXPECT_EQ(tile->GetX0(), 0);
  EXPECT_EQ(tile->GetY0(), 0);
  EXPECT_EQ(tile->GetX1(), 731);
  EXPECT_EQ(tile->GetY1(), 411);
}

// Rescaling builds the destination grid from the source's, scaled by numerator / denominator.
// Source 3000 with regular 1024 tiles has columns 1024, 1024, 952, which halve to 512, 512, 476.
// Preset 0 on 1000 gives 480, 520, and a third of that is 160 and 173.33 truncated to 173, so the
// width is 333. Regular 500 on 1001 gives 500 and 501, which double to 1000 and 1002.
TEST(ImageLayout, Rescale) {
  struct Case {
    const char* what;
    int32_t width;
    int preset;           // -1: regular layout of regularTile
    int32_t regularTile;
    int32_t numerator, denominator;
    std::vector<int32_t> columns;
    int32_t newWidth;
  };
  const Case cases[] = {
      {"same size", 3000, 2, 0, 1024, 1024, {1280, 1720}, 3000},
      {"half of preset 2", 3000, 2, 0, 512, 1024, {640, 860}, 1500},
      {"half of regular 1024", 3000, -1, 1024, 512, 1024, {512, 512, 476}, 1500},
      // Odd inner widths round up one by one: the grid is one pixel wider than the image.
      {"half of odd columns", 962, -1, 481, 512, 1024, {241, 241}, 481},
      // Other ratios truncate the last column and make the width the sum of the columns.
      {"one third", 1000, 0, 0, 1024, 3072, {160, 173}, 333},
      {"three quarters", 1001, -1, 500, 768, 1024, {375, 375}, 750},
      {"doubling", 1001, -1, 500, 2048, 1024, {1000, 1002}, 2002},
  };
  for (const Case& c : cases) {
    // The source is square, so the same width list checks columns and rows, and the new width
    // checks the height.
    CImage source = Unbuffered(c.width, c.width);
    ASSERT_TRUE(c.preset >= 0 ? source.BuildPresetTileLayout(c.preset, true)
                              : source.BuildTileLayout(c.regularTile, c.regularTile, true))
        << c.what;
    // The destination's own 1 × 1 size is replaced by the rescaled one.
    CImage destination = Unbuffered(1, 1);
    ASSERT_TRUE(CImage::RescaleTileLayout(&destination, &source, c.numerator, c.denominator, true)) << c.what;
    EXPECT_EQ(ColumnWidths(destination), c.columns) << c.what;
    EXPECT_EQ(RowHeights(destination), c.columns) << c.what;
    EXPECT_EQ(destination.GetWidth(), c.newWidth) << c.what;
    EXPECT_EQ(destination.GetHeight(), c.newWidth) << c.what;
    EXPECT_EQ(destination.GetTileColumns(), source.GetTileColumns()) << c.what;
    EXPECT_EQ(destination.GetTileCount(), source.GetTileCount()) << c.what;
    for (int32_t i = 0; i < source.GetTileCount(); ++i) {
      EXPECT_EQ(destination.GetTile(i)->GetIndex(), source.GetTile(i)->GetIndex()) << c.what;
      EXPECT_EQ(destination.GetTile(i)->GetColumn(), source.GetTile(i)->GetColumn()) << c.what;
      EXPECT_EQ(destination.GetTile(i)->GetOwner(), &destination) << c.what;
    }
  }
}

// The destination starts with another format and its own 5 × 5 layout, which is 2 × 2 tiles on 10
// × 10. A rescale at ratio 1024/1024 must replace that layout with exact copies of the source
// rectangles and grid rows.
TEST(ImageLayout, SameSizeRescaleReproducesEveryRectangle) {
  CImage source = Unbuffered(2500, 1300);
  ASSERT_TRUE(source.BuildPresetTileLayout(2, true));
  source.SetBottomUp(true);
  CImage destination = Unbuffered(10, 10, kImageTypeMask8, 1);
  ASSERT_TRUE(destination.BuildTileLayout(5, 5, true));
  ASSERT_TRUE(CImage::RescaleTileLayout(&destination, &source, 1024, 1024, true));
  ASSERT_EQ(destination.GetTileCount(), source.GetTileCount());
  for (int32_t i = 0; i < source.GetTileCount(); ++i) {
    const CImageTile* s = source.GetTile(i);
    const CImageTile* d = destination.GetTile(i);
    EXPECT_EQ(d->GetX0(), s->GetX0());
    EXPECT_EQ(d->GetY0(), s->GetY0());
    EXPECT_EQ(d->GetX1(), s->GetX1());
    EXPECT_EQ(d->GetY1(), s->GetY1());
    EXPECT_EQ(d->GetRow(), s->GetRow());
  }
  EXPECT_EQ(destination.GetWidth(), 2500);
  EXPECT_EQ(destination.GetHeight(), 1300);
  // The bottom-up flag travels with the geometry; the format stays the destination's.
  EXPECT_TRUE(destination.IsBottomUp());
  EXPECT_EQ(destination.GetTypeCode(), kImageTypeMask8);
  EXPECT_EQ(destination.GetChannelCount(), 1);
}

// A destination of type none is refused just as layouts refuse it. So are a zero numerator or
// denominator and a null image on either side, and in each case the destination keeps its size and
// has no tiles.
TEST(ImageLayout, FailedRescaleKeepsTheDestination) {
  CImage source = Unbuffered(2500, 1300);
  ASSERT_TRUE(source.BuildPresetTileLayout(2, true));
  CImage destination = Unbuffered(10, 10, kImageTypeNone, 0);
  EXPECT_FALSE(CImage::RescaleTileLayout(&destination, &source, 1024, 1024, true));
  EXPECT_EQ(destination.GetWidth(), 10);
  EXPECT_EQ(destination.GetTileCount(), 0);
  CImage other = Unbuffered(10, 10);
  EXPECT_FALSE(CImage::RescaleTileLayout(&other, &source, 0, 1024, true));
  EXPECT_FALSE(CImage::RescaleTileLayout(&other, &source, 1024, 0, true));
  EXPECT_FALSE(CImage::RescaleTileLayout(&other, nullptr, 1024, 1024, true));
  EXPECT_FALSE(CImage::RescaleTileLayout(nullptr, &source, 1024, 1024, true));
  EXPECT_EQ(other.GetWidth(), 10);
}

// Pixel size is in bits. The row stride is width × pixel size / 8 rounded up to a multiple of 16:
// 101 × 24 / 8 = 303 becomes 304, and 70... rather 100 × 8 / 8 = 100 becomes 112. Without the
// small flag a side of 63 gets no buffer while 64 does. With the flag, 24 does and 23 does not.
TEST(ImageConstruction, OwnedBuffer) {
  struct Case {
    int32_t typeCode, width, height, channels;
    bool small;
    int32_t rowStride;  // 0: no buffer
    int32_t pixelSize;
  };
  const Case cases[] = {
      {1, 101, 64, 3, false, 304, 24},   // 303 rounded up to 16
      {1, 63, 100, 3, false, 0, 24},     // below the minimum side
      {1, 24, 24, 3, true, 80, 24},      // the small flag lowers the minimum to 24
      {1, 23, 24, 3, true, 0, 24},
      {2, 100, 100, 4, false, 800, 64},
      {6, 100, 70, 1, false, 112, 8},
      {7, 65, 65, 1, false, 144, 16},
      {4, 64, 64, 3, false, 384, 48},
      {9, 100, 100, 3, false, 0, 0},     // not a format: no channels, no buffer
  };
  for (const Case& c : cases) {
    CImage image(c.typeCode, c.width, c.height, c.channels, c.small);
    EXPECT_EQ(image.GetRowStride(), c.rowStride) << c.typeCode << " " << c.width;
    EXPECT_EQ(image.GetBuffer() != nullptr, c.rowStride > 0) << c.typeCode << " " << c.width;
    EXPECT_EQ(image.OwnsBuffer(), c.rowStride > 0);
    EXPECT_EQ(image.GetPixelSize(), c.pixelSize) << c.typeCode;
    EXPECT_EQ(image.GetWidth(), c.width);
    EXPECT_EQ(image.GetHeight(), c.height);
    if (image.GetBuffer() != nullptr) {
      // The whole buffer is ours to write: the sanitizers catch a short allocation.
      image.GetBuffer()[int64_t{c.height} * c.rowStride - 1] = 1;
    }
  }
}

// A wrapped buffer is kept with its stride only when the stride covers a row's bytes and both
// sides meet the minimum; otherwise the stride is 0. The image never owns it. For 16-bit RGB a row
// is 64 × 48 / 8 = 384 bytes, so a stride of 383 is refused. The 40000-byte vector covers the
// largest case, 100 rows × 320.
TEST(ImageConstruction, WrappedBuffer) {
  std::vector<uint8_t> pixels(400 * 100);
  struct Case {
    const char* what;
    int32_t typeCode, width, height, rowStride, channels;
    bool withBuffer, small;
    int32_t keptStride;
  };
  const Case cases[] = {
      {"whole rows", 1, 100, 100, 300, 3, true, false, 300},
      {"padded rows", 1, 100, 100, 320, 3, true, false, 320},
      // A stride of at least the width in pixels but below the row's bytes would make rows overlap.
      {"overlapping rows", 1, 100, 100, 200, 3, true, false, 0},
      {"16-bit rows", 2, 64, 64, 384, 3, true, false, 384},
      {"16-bit short rows", 2, 64, 64, 383, 3, true, false, 0},
      {"null buffer", 1, 100, 100, 300, 3, false, false, 0},
      {"small side", 1, 30, 100, 90, 3, true, false, 0},
      {"small side with small flag", 1, 30, 100, 90, 3, true, true, 90},
  };
  for (const Case& c : cases) {
    CImage image(c.typeCode, c.width, c.height, c.rowStride, c.channels, c.withBuffer ? pixels.data() : nullptr,
                 c.small);
    EXPECT_EQ(image.GetRowStride(), c.keptStride) << c.what;
    EXPECT_FALSE(image.OwnsBuffer()) << c.what;
    EXPECT_EQ(image.GetBuffer(), c.withBuffer ? pixels.data() : nullptr) << c.what;
    EXPECT_EQ(image.HasWholeImageBuffer(), c.keptStride > 0) << c.what;
  }
  // Type code 12 is unknown: channel count and pixel size come out 0 although 3 channels were
  // passed.
  CImage unknown(12, 100, 100, 300, 3, pixels.data(), false);
  EXPECT_EQ(unknown.GetChannelCount(), 0);
  EXPECT_EQ(unknown.GetPixelSize(), 0);
}

TEST(ImageConstruction, EmptyImage) {
  CImage image;
  EXPECT_EQ(image.GetTypeCode(), kImageTypeNone);
  EXPECT_EQ(image.GetWidth(), 0);
  EXPECT_EQ(image.GetChannelCount(), 0);
  EXPECT_EQ(image.GetBuffer(), nullptr);
  EXPECT_EQ(image.GetTileCount(), 0);
  EXPECT_FALSE(image.IsBottomUp());
  EXPECT_FALSE(image.IsDisplay());
  EXPECT_EQ(image.GetPyramid(), nullptr);
}

// The copy takes size, format, stride, buffer pointer and the bottom-up flag, but not buffer
// ownership or tiles.
TEST(ImageConstruction, CopyTakesGeometryButNeverOwnership) {
  CImage original(kImageTypeRgb8, 100, 100, 3, false);
  ASSERT_TRUE(original.BuildPresetTileLayout(2, true));
  original.SetBottomUp(true);
  CImage copy(original);
  EXPECT_EQ(copy.GetWidth(), 100);
  EXPECT_EQ(copy.GetPixelSize(), 24);
  EXPECT_EQ(copy.GetRowStride(), original.GetRowStride());
  EXPECT_EQ(copy.GetBuffer(), original.GetBuffer());
  EXPECT_TRUE(copy.IsBottomUp());
  // Sharing the original's tiles or buffer ownership would free them twice.
  EXPECT_FALSE(copy.OwnsBuffer());
  EXPECT_EQ(copy.GetTileCount(), 0);
}

// 300 × 200 in 100-pixel tiles is 3 columns × 2 rows = 6 tiles, so FindTile(2, 1) is index 1 × 3 +
// 2 = 5. After ReleaseTiles the tile list is empty and the maximum tile sizes are 0, but the
// column count stays 3.
TEST(ImageTiles, LookupAndValidFlags) {
  CImage image(kImageTypeMask8, 300, 200, 1, false);
  ASSERT_TRUE(image.BuildTileLayout(100, 100, true));
  ASSERT_EQ(image.GetTileCount(), 6);
  EXPECT_EQ(image.GetTile(-1), nullptr);
  EXPECT_EQ(image.GetTile(6), nullptr);
  EXPECT_EQ(image.FindTile(2, 1), image.GetTile(5));
  EXPECT_EQ(image.FindTile(3, 0), nullptr);
  EXPECT_EQ(image.FindTile(0, -1), nullptr);
  EXPECT_EQ(image.GetMaxTileWidth(), 100);
  // Tiles of an image with a whole-image buffer start valid.
  EXPECT_TRUE(image.AreAllTilesValid());
  image.GetTile(3)->SetValid(false);
  EXPECT_FALSE(image.AreAllTilesValid());
  image.SetTilesValid(true);
  EXPECT_TRUE(image.AreAllTilesValid());
  image.ReleaseTiles();
  EXPECT_EQ(image.GetTileCount(), 0);
  EXPECT_EQ(image.GetTileColumns(), 3);
  EXPECT_FALSE(image.AreAllTilesValid());
  EXPECT_EQ(image.GetMaxTileWidth(), 0);
  EXPECT_EQ(image.GetMaxTileHeight(), 0);
}

// The 383-wide merged column sets the maximum width. The height of 700 leaves 188 after two full
// rows, and 188 gets a row of its own.
TEST(ImageTiles, MaxTileSize) {
  CImage image = Unbuffered(1151, 700);
  ASSERT_TRUE(image.BuildTileLayout(256, 256, true));
  EXPECT_EQ(image.GetMaxTileWidth(), 383);
  EXPECT_EQ(image.GetMaxTileHeight(), 256);  // rows 256, 256, 188
}

// A pyramid whose levels are the images listed in levels, base first. The other members do nothing
// or return constants.
class FakePyramid : public CImagePyramid {
 public:
  std::vector<CImage*> levels;
  void Clear() override {}
  int GetLevelCount() override { return static_cast<int>(levels.size()); }
  int FixedOne() override { return 1; }
  void* FixedZeroA() override { return nullptr; }
  CImage* GetLevel(int n) override { return n < GetLevelCount() ? levels[static_cast<size_t>(n)] : nullptr; }
  void* FixedZeroB() override { return nullptr; }
  void UpdateLevels(bool, int) override {}
  void BuildLevels() override {}
  void FixedNoOp() override {}
};

// Base 200 × 200 in 100-pixel tiles has 4 tiles, and the half level made by rescaling keeps the
// same indices. So base tile 3 steps to half tile 3, while tiles of the last level or of an
// unlinked image have no next tile.
TEST(ImageTiles, PyramidLevels) {
  FakePyramid pyramid;  // outlives the images linked to it
  CImage base = Unbuffered(200, 200);
  CImage half = Unbuffered(100, 100);
  ASSERT_TRUE(base.BuildTileLayout(100, 100, true));
  ASSERT_TRUE(CImage::RescaleTileLayout(&half, &base, 512, 1024, true));
  pyramid.levels = {&base, &half};
  base.SetPyramid(&pyramid, 0);
  half.SetPyramid(&pyramid, 1);
  EXPECT_EQ(base.GetPyramidLevel(1), &half);
  EXPECT_EQ(base.GetPyramidLevel(2), nullptr);
  EXPECT_EQ(base.GetPyramidLevel(-1), nullptr);
  EXPECT_EQ(base.GetTile(3)->GetNextLevelTile(), half.GetTile(3));
  EXPECT_EQ(half.GetTile(3)->GetNextLevelTile(), nullptr);  // last level
  EXPECT_EQ(half.GetTile(0)->GetLevel(), 1);
  CImage alone = Unbuffered(100, 100);
  ASSERT_TRUE(alone.BuildTileLayout(100, 100, true));
  EXPECT_EQ(alone.GetPyramidLevel(0), nullptr);
  EXPECT_EQ(alone.GetTile(0)->GetNextLevelTile(), nullptr);
  EXPECT_EQ(alone.GetTile(0)->GetLevel(), 0);
}

TEST(ImageTiles, DeletingThroughTheBaseFreesTilesAndOwnedBuffer) {
  // Under the sanitizers a double free is reported as well.
  const long before = liveHeapBlocks.load();
  const long pixelsBefore = vl::os::LivePixelBlocks();
  // A generic image whose typed tiles own their pixels. The layout passes false for the view flag,
  // so each tile allocates its own block. 300 in 128-pixel tiles leaves 44 after two full tiles,
  // and 44 is merged, so the grid is 128 + 172 each way: 2 × 2 = 4 tiles.
  CImage* owned = new CGenericImage<CImageTileInfo<YCC16Info, CImageTileBuffer<YCC16Info>>>();
  owned->SetFormat(kImageTypeYcc, 3, 48);
  owned->SetSize(300, 300);
  ASSERT_TRUE(owned->BuildTileLayout(128, 128, false));
  ASSERT_EQ(owned->GetTileCount(), 4);
  // The image, the tile list and the tiles on the heap; each tile's own pixels in a pixel block.
  EXPECT_GE(liveHeapBlocks.load() - before, 1 + 1 + 4);
  EXPECT_EQ(vl::os::LivePixelBlocks() - pixelsBefore, 4);
  delete owned;
  EXPECT_EQ(liveHeapBlocks.load(), before) << "tiles or the image left behind";
  EXPECT_EQ(vl::os::LivePixelBlocks(), pixelsBefore) << "tile pixels left behind";

  // An owned whole-image buffer with view tiles: one pixel block for the image and none for the
  // tiles, and all of it must be returned by delete.
  CImage* viewed = new CImage(kImageTypeRgb16, 300, 300, 3, false);
  ASSERT_TRUE(viewed->OwnsBuffer());
  ASSERT_TRUE(viewed->BuildPresetTileLayout(2, true));
  EXPECT_EQ(vl::os::LivePixelBlocks() - pixelsBefore, 1);
  delete viewed;
  EXPECT_EQ(liveHeapBlocks.load(), before) << "view tiles left behind";
  EXPECT_EQ(vl::os::LivePixelBlocks(), pixelsBefore) << "the owned whole-image buffer left behind";
}

}  // namespace
}  // namespace VLAPIEX
