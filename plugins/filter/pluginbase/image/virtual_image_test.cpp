/*
 * Exercises CreateVirtualImage through CImage's creation members. The tests cover the table size
 * derived from image and cell size, and which cells one source tile fills. They compare pixel
 * addresses with the source buffer for 8-bit, 16-bit and RGB formats, and check the view image's
 * own fields. Refused sources and views of block images, whose tiles give no addressable pixels,
 * are covered too. Each view is held in a unique_ptr because the caller owns what creation
 * returns.
 */
#include "image/virtual_image.h"

#include <gtest/gtest.h>

#include <memory>

#include "image/block_image.h"

namespace VLAPIEX {
namespace {

// static_cast does not check the type, so Info and K must match the creation member that made the
// view.
template <class Info, int K>
const auto& CellsOf(CImage* view) {
  return static_cast<CVirtualImage<Info, K>*>(view)->GetTypedTile(0)->GetBuffer();
}

// With 128-pixel cells, a 1000 x 700 source needs ceil(1000 / 128) = 8 columns and ceil(700 / 128)
// = 6 rows.
TEST(VirtualImage, CellsOfA1000By700Source) {
  CImage source(kImageTypeMask8, 1000, 700, 1, false);
  ASSERT_TRUE(source.BuildTileLayout(256, 256, true));
  std::unique_ptr<CImage> view(source.CreateVirtualM8Image128());
  ASSERT_NE(view, nullptr);
  const auto& cells = CellsOf<M8_Info, 0>(view.get());
  EXPECT_EQ(cells.GetTableColumns(), 8);
  EXPECT_EQ(cells.GetTableRows(), 6);
  for (int32_t row = 0; row < 6; ++row) {
    for (int32_t column = 0; column < 8; ++column) {
      // Every cell has data because the 256-pixel tiles start on the 128-pixel cell grid and cover
      // the whole table.
      EXPECT_NE(cells.GetCell(column * 128, row * 128)->data, nullptr) << column << "," << row;
    }
  }
  // Cell column 7 covers x 896 to 1023; beyond the table there is no address.
  EXPECT_EQ(cells.GetCell(1024, 0), nullptr);
  EXPECT_EQ(cells.GetPixelAddress(1024, 0), nullptr);
  EXPECT_EQ(cells.GetPixelAddress(-1, 0), nullptr);
  // X1 is the right edge of the tiles' union, 1000, not the table's edge at 1024.
  EXPECT_EQ(cells.GetX1(), 1000);
  EXPECT_EQ(cells.GetY1(), 700);
  // Every image pixel is addressed where its tile keeps it.
  for (int32_t y = 0; y < 700; y += 7) {
    for (int32_t x = 0; x < 1000; x += 3) {
      // One 8-bit channel per pixel, so the address is buffer start plus y rows plus x. The steps
      // 7 and 3 sample the image instead of visiting every pixel.
      ASSERT_EQ(cells.GetPixelAddress(x, y), source.GetBuffer() + int64_t{y} * source.GetRowStride() + x);
    }
  }
}

TEST(VirtualImage, CellRangesOfOneTile) {
  struct Case {
    int32_t x0, x1;
    int32_t firstCell, lastCell;  // filled cell columns
  };
  // Example: a tile from 1024 to 1100 is 76 wide. It starts in column 1024 >> 7 = 8, and 76 >> 7 =
  // 0 with a nonzero remainder, so it ends in column 8. A tile from 0 to 129 reaches column 1 by
  // one pixel.
  const Case cases[] = {{1024, 1100, 8, 8}, {1024, 1280, 8, 9}, {0, 129, 0, 1}, {128, 256, 1, 1}};
  for (const Case& c : cases) {
    CVirtualTileBuffer<Y_16Info, CImageTileBuffer<Y_16Info>, 0, 7, 256> table;
    table.ResizeTable(12, 1);
    CImageTile tile(nullptr);
    tile.SetRect(c.x0, 0, c.x1, 10);
    // One sample is enough; only the cells' tile pointers are checked.
    uint16_t pixels[1];
    table.AddSourceTile(&tile, pixels, 1);
    for (int32_t column = 0; column < 12; ++column) {
      const bool filled = column >= c.firstCell && column <= c.lastCell;
      EXPECT_EQ(table.GetCell(column * 128, 0)->tile != nullptr, filled) << c.x0 << "-" << c.x1 << " @" << column;
    }
  }
}

TEST(VirtualImage, Rgb8PixelAddress) {
  // Pixel (130, 5) in a tile that starts at (128, 0) with rows of 1536 bytes is at data + 5 x 1536 + 2 x 3.
  std::vector<uint8_t> pixels(1536 * 256);
  CImage source(kImageTypeRgb8, 512, 256, 1536, 3, pixels.data(), false);
  ASSERT_TRUE(source.BuildTileLayout(128, 256, true));
  std::unique_ptr<CImage> view(source.CreateVirtualRGB8Image());
  ASSERT_NE(view, nullptr);
  const auto& cells = CellsOf<RRGGBB8Info, 0>(view.get());
  // Tiles are 128 wide, so tile 1 starts at x 128 and x 130 is 2 pixels into it. The cell stride
  // is 1536 values because one value is one byte.
  EXPECT_EQ(cells.GetPixelAddress(130, 5), source.GetTile(1)->GetData() + 5 * 1536 + 2 * 3);
  EXPECT_EQ(cells.GetCell(130, 5)->stride, 1536);
}

TEST(VirtualImage, SixteenBitStridesCountValues) {
  CImage source(kImageTypeRgb16, 300, 200, 3, false);  // rows of 1808 bytes (1800 rounded to 16)
  ASSERT_TRUE(source.BuildPresetTileLayout(2, true));
  std::unique_ptr<CImage> view(source.CreateVirtualRGB16Image());
  ASSERT_NE(view, nullptr);
  const auto& cells = CellsOf<RRGGBB16Info, 0>(view.get());
  // 1808 bytes divided by 2 bytes per value gives 904 values.
  EXPECT_EQ(cells.GetCell(0, 0)->stride, 904);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(cells.GetPixelAddress(299, 199)),
            source.GetBuffer() + 199 * 1808 + 299 * 6);
}

TEST(VirtualImage, OwnTileAndImageFields) {
  CImage source(kImageTypeMask16, 300, 200, 1, false);
  ASSERT_TRUE(source.BuildTileLayout(128, 128, true));
  source.SetBottomUp(true);
  ASSERT_TRUE(source.AreAllTilesValid());
  std::unique_ptr<CImage> view(source.CreateVirtualM16Image64());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetWidth(), 300);
  EXPECT_EQ(view->GetHeight(), 200);
  EXPECT_EQ(view->GetTypeCode(), kImageTypeMask16);
  EXPECT_EQ(view->GetChannelCount(), 1);
  EXPECT_EQ(view->GetPixelSize(), 16);
  EXPECT_TRUE(view->IsBottomUp());
  EXPECT_EQ(view->GetBuffer(), nullptr);
  ASSERT_EQ(view->GetTileCount(), 1);
  const auto* tile = static_cast<CVirtualImage<M16_Info, 1>*>(view.get())->GetTypedTile(0);
  EXPECT_EQ(tile->GetX1(), 300);
  EXPECT_EQ(tile->GetY1(), 200);
  EXPECT_EQ(tile->GetData(), nullptr);
  EXPECT_FALSE(tile->OwnsData());
  EXPECT_FALSE(tile->IsValid());  // whatever the source's tiles are
  // 600 is 300 pixels of two bytes, although the tile has no pixels.
  EXPECT_EQ(tile->GetRowStride(), 600);
}

TEST(VirtualImage, SourceWithoutTilesGivesAnEmptyRectangle) {
  // With no source tiles no cell is filled, and the covered rectangle keeps its starting (0, 0, 0,
  // 0).
  CImage source(kImageTypeYcc, 300, 200, 0, 1, nullptr, false);
  std::unique_ptr<CImage> view(source.CreateVirtualY16Image128());
  ASSERT_NE(view, nullptr);
  const auto* tile = static_cast<CVirtualImage<Y_16Info, 0>*>(view.get())->GetTypedTile(0);
  EXPECT_EQ(tile->GetX0(), 0);
  EXPECT_EQ(tile->GetX1(), 0);
  EXPECT_EQ(tile->GetY1(), 0);
  EXPECT_EQ(tile->GetBuffer().GetPixelAddress(0, 0), nullptr);
}

TEST(VirtualImage, VariantPicksTheCellSize) {
  CImage source(kImageTypeYcc, 300, 200, 1, false);
  ASSERT_TRUE(source.BuildTileLayout(128, 128, true));
  struct Case {
    int variant;
    int32_t tableColumns;
  };
  // A 300-pixel width needs 3 cells of 128, 5 of 64, and 10 of 32 (300 / 32 rounded up). Variants
  // 5 and -1 fall through to 32.
  const Case cases[] = {{0, 3}, {1, 5}, {2, 10}, {5, 10}, {-1, 10}};
  for (const Case& c : cases) {
    std::unique_ptr<CImage> view(source.CreateVirtualY16Image(c.variant));
    ASSERT_NE(view, nullptr) << c.variant;
    int32_t columns = 0;
    // K must be known at compile time, hence one branch per variant.
    if (c.variant == 0) columns = CellsOf<Y_16Info, 0>(view.get()).GetTableColumns();
    else if (c.variant == 1) columns = CellsOf<Y_16Info, 1>(view.get()).GetTableColumns();
    else columns = CellsOf<Y_16Info, 2>(view.get()).GetTableColumns();
    EXPECT_EQ(columns, c.tableColumns) << c.variant;
  }
}

TEST(VirtualImage, RefusedSources) {
  CImage empty;
  // A default image has no format, so creation returns null.
  EXPECT_EQ(std::unique_ptr<CImage>(empty.CreateVirtualY16Image128()), nullptr);
  CImage zeroWidth(kImageTypeMask8, 0, 10, 0, 1, nullptr, false);
  EXPECT_EQ(std::unique_ptr<CImage>(zeroWidth.CreateVirtualM8Image32()), nullptr);
  // Tiles of 100 pixels start off the 64-pixel cell grid: a cell would straddle two tiles.
  CImage misaligned(kImageTypeMask8, 300, 300, 1, false);
  ASSERT_TRUE(misaligned.BuildTileLayout(100, 100, true));
  EXPECT_EQ(std::unique_ptr<CImage>(misaligned.CreateVirtualM8Image64()), nullptr);
}

TEST(VirtualImage, ImagesLargerThanTheOriginalTableAreAddressedSafely) {
  // 9000 pixels of 32-pixel cells need 282 cell columns: the table grows to the image.
  CImage source(kImageTypeMask8, 9000, 64, 1, false);
  ASSERT_TRUE(source.BuildTileLayout(1024, 64, true));
  std::unique_ptr<CImage> view(source.CreateVirtualM8Image32());
  ASSERT_NE(view, nullptr);
  const auto& cells = CellsOf<M8_Info, 2>(view.get());
  // 9000 / 32 = 281.25, rounded up to 282.
  EXPECT_EQ(cells.GetTableColumns(), 282);
  EXPECT_EQ(cells.GetPixelAddress(8999, 63), source.GetBuffer() + 63 * source.GetRowStride() + 8999);
}

TEST(VirtualImage, ViewOfABlockImageHasNoPixelAddresses) {
  CImage source(kImageTypeRgb8, 300, 200, 0, 3, nullptr, false);
  ASSERT_TRUE(source.BuildTileLayout(128, 128, true));
  // The plane's tiles are not plain Y16 typed tiles, so the dynamic_cast fails. Its cells
  // therefore record tiles but no data.
  std::unique_ptr<CImage> plane(CreateBlockImageY16(0));
  ASSERT_TRUE(plane->AttachToSource(&source, false));
  std::unique_ptr<CImage> view(plane->CreateVirtualY16Image128());
  ASSERT_NE(view, nullptr);
  const auto& cells = CellsOf<Y_16Info, 0>(view.get());
  EXPECT_EQ(cells.GetCell(0, 0)->tile, plane->GetTile(0));
  EXPECT_EQ(cells.GetPixelAddress(0, 0), nullptr);
  // The covered rectangle is still the union of the plane's tiles.
  EXPECT_EQ(cells.GetX1(), 300);
}

}  // namespace
}  // namespace VLAPIEX
