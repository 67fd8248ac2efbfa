/*
 * Exercises CBlockImage and CBlockTileIterator through their public members only, each test
 * building its own block image and a plain CImage source from Source. Factories and AttachToSource
 * set the block grid and the block tiles; the iterator's ranges are checked against hand-made tile
 * rectangles; DiscardTilePixels and copy attaches are checked value by value. A test that wants
 * tiles calls SetFormat before attaching, because an image without format gets blocks but never
 * tiles.
 */
#include "image/block_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace VLAPIEX {
namespace {

// A source image of the given size laid out with regular tiles (no pixels needed: block images take only the
// geometry).
std::unique_ptr<CImage> Source(int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight) {
  auto image = std::make_unique<CImage>(kImageTypeRgb8, width, height, 0, 3, nullptr, false);
  // A tile width of 0 leaves the source without any tiles, which SourceWithoutTilesStillGetsBlocks
  // relies on.
  if (tileWidth > 0) {
    EXPECT_TRUE(image->BuildTileLayout(tileWidth, tileHeight, true));
  }
  return image;
}

TEST(BlockImage, FactoriesPickFormatAndBlockSize) {
  struct Case {
    std::unique_ptr<CImage> image;
    int32_t channels, pixelSize, blockSize;
  };
  // Only a shift above 1 selects 64-pixel blocks, so shifts 2 and 5 give 64 and shifts 1, 0 and -3
  // give 128. Alpha selects the 4-channel, 64-bit YCCT16 format.
  Case cases[] = {
      {std::unique_ptr<CImage>(CreateBlockImage(true, 2)), 4, 64, 64},
      {std::unique_ptr<CImage>(CreateBlockImage(false, 1)), 3, 48, 128},
      {std::unique_ptr<CImage>(CreateBlockImage(false, 0)), 3, 48, 128},
      {std::unique_ptr<CImage>(CreateBlockImage(true, -3)), 4, 64, 128},
      {std::unique_ptr<CImage>(CreateBlockImageY16(0)), 1, 16, 128},
      {std::unique_ptr<CImage>(CreateBlockImageY16(5)), 1, 16, 64},
  };
  const auto source = Source(300, 200, 128, 128);
  for (Case& c : cases) {
    EXPECT_EQ(c.image->GetTypeCode(), kImageTypeYcc);
    EXPECT_EQ(c.image->GetChannelCount(), c.channels);
    EXPECT_EQ(c.image->GetPixelSize(), c.pixelSize);
    // Factory images have no geometry until attached, so they also have no tiles yet.
    EXPECT_EQ(c.image->GetTileCount(), 0);
    EXPECT_TRUE(c.image->AttachToSource(source.get(), false));
    CBlockTileIterator iterator;
    // The key is channels * 1000 + block size: 4 channels with 64-pixel blocks gives 4064. A wrong
    // Init would fail the dynamic_cast and leave iterator.image null, which the next check
    // catches.
    switch (c.channels * 1000 + c.blockSize) {
      case 4064: iterator.InitYCCT16Blocks64(c.image->GetTile(0)); break;
      case 3128: iterator.InitYCC16Blocks128(c.image->GetTile(0)); break;
      case 4128: iterator.InitYCCT16Blocks128(c.image->GetTile(0)); break;
      case 1128: iterator.InitY16Blocks128(c.image->GetTile(0)); break;
      case 1064: iterator.InitY16Blocks64(c.image->GetTile(0)); break;
    }
    EXPECT_EQ(iterator.image, c.image.get()) << c.channels << "/" << c.blockSize;
    EXPECT_EQ(iterator.blockSize, c.blockSize);
  }
}

TEST(BlockImage, GridOfA1000By700Image) {
  using Image = CBlockImage<YCC16Info, 128>;
  Image image;
  image.SetFormat(kImageTypeYcc, 3, 48);
  const auto source = Source(1000, 700, 256, 256);
  source->SetBottomUp(true);
  ASSERT_TRUE(image.AttachToSource(source.get(), false));
  EXPECT_TRUE(image.IsBottomUp());  // travels with the geometry
  // 1000 / 128 is 7 with 104 left over, so 8 columns; 700 / 128 is 5 with 60 left over, so 6 rows,
  // 48 blocks in all.
  EXPECT_EQ(image.GetBlockColumns(), 8);
  EXPECT_EQ(image.GetBlockRows(), 6);
  EXPECT_EQ(image.GetBlockCount(), 48);
  EXPECT_EQ(image.GetBlockWidth(), 128);
  EXPECT_EQ(image.GetTileCount(), source->GetTileCount());
  // The last block column covers x 896 to 1023; pixels past 999 exist in memory and may be written.
  uint16_t* pastTheEdge = image.GetPixel(1023, 767);
  ASSERT_NE(pastTheEdge, nullptr);
  // Pixel (1023, 767) sits at position (127, 127) of block (7, 5), that is (127 * 128 + 127) * 3
  // values into it. Writing channel 2 there shows the memory past the image edge is really
  // allocated.
  EXPECT_EQ(pastTheEdge, image.GetBlock(7, 5) + (127 * 128 + 127) * 3);
  pastTheEdge[2] = 1;
  // x 1024 falls in block column 8, which equals the column count, so both lookups return null.
  EXPECT_EQ(image.GetPixel(1024, 0), nullptr);
  EXPECT_EQ(image.GetBlock(8, 0), nullptr);
  // Block tiles are windows: no data, not owning, not valid.
  for (int32_t i = 0; i < image.GetTileCount(); ++i) {
    const CImageTile* tile = image.GetTile(i);
    EXPECT_EQ(tile->GetData(), nullptr);
    EXPECT_FALSE(tile->OwnsData());
    EXPECT_FALSE(tile->IsValid());
    EXPECT_NE((dynamic_cast<const CBlockTile<YCC16Info, 128>*>(tile)), nullptr);
  }
}

TEST(BlockImage, IteratorRanges) {
  struct Case {
    int32_t x0, x1, y0, y1;
    int32_t firstColumn, endColumn, firstRow, endRow;
  };
  // End values round up and are then clamped: x1 385 gives 3 with 1 left over, so 4; x1 1025 would
  // give 9 but stops at the 8 columns, and y1 769 would give 7 but stops at the 6 rows.
  const Case cases[] = {
      {256, 384, 0, 128, 2, 3, 0, 1},
      {256, 385, 0, 129, 2, 4, 0, 2},
      {0, 1000, 512, 700, 0, 8, 4, 6},
      // A tile reaching past the image (a rescaled grid one pixel wider) stops at the block grid.
      {896, 1025, 640, 769, 7, 8, 5, 6},
  };
  using Image = CBlockImage<Y_16Info, 128>;
  Image image;
  image.SetFormat(kImageTypeYcc, 1, 16);
  // The source's single tile only provides a layout; the tiles under test are made by hand below.
  const auto source = Source(1000, 700, 1000, 700);
  ASSERT_TRUE(image.AttachToSource(source.get(), false));
  for (const Case& c : cases) {
    CBlockTile<Y_16Info, 128> tile(&image);
    tile.SetRect(c.x0, c.y0, c.x1, c.y1);
    CBlockTileIterator iterator;
    iterator.InitY16Blocks128(&tile);
    EXPECT_EQ(iterator.firstBlockColumn, c.firstColumn) << c.x0 << "-" << c.x1;
    EXPECT_EQ(iterator.endBlockColumn, c.endColumn) << c.x0 << "-" << c.x1;
    EXPECT_EQ(iterator.firstBlockRow, c.firstRow) << c.y0 << "-" << c.y1;
    EXPECT_EQ(iterator.endBlockRow, c.endRow) << c.y0 << "-" << c.y1;
    EXPECT_EQ(iterator.imageWidth, 1000);
    EXPECT_EQ(iterator.imageHeight, 700);
    EXPECT_EQ(iterator.blockColumns, 8);
    EXPECT_EQ(iterator.blockRows, 6);
    // The iterator indexes the same row-major list, r * blockColumns + c, so it must return the
    // very block the image returns.
    EXPECT_EQ(iterator.GetBlock(c.firstColumn, c.firstRow), image.GetBlock(c.firstColumn, c.firstRow));
  }
}

TEST(BlockImage, IteratorOnNullTileOrOtherClassIsEmpty) {
  CBlockTileIterator iterator;
  iterator.InitYCC16Blocks128(nullptr);
  EXPECT_EQ(iterator.image, nullptr);
  EXPECT_TRUE(iterator.IsEmpty());
  CBlockImage<YCC16Info, 64> image;
  image.SetFormat(kImageTypeYcc, 3, 48);
  const auto source = Source(200, 200, 64, 64);
  ASSERT_TRUE(image.AttachToSource(source.get(), false));
  // The 64-pixel and the 128-pixel classes are different template instances, so the dynamic_cast
  // in Init fails. The tile is still recorded, but no blocks are described.
  iterator.InitYCC16Blocks128(image.GetTile(0));  // a 64-block image is not the 128-block class
  EXPECT_EQ(iterator.image, nullptr);
  EXPECT_TRUE(iterator.IsEmpty());
  EXPECT_EQ(iterator.tile, image.GetTile(0));
}

TEST(BlockImage, CreateTilesMakesWindowsEvenWithoutTheViewFlag) {
  CBlockImage<M16_Info, 256> image;
  image.SetFormat(kImageTypeMask16, 1, 16);
  image.SetSize(600, 300);
  // Block tiles never carry data, so a layout built with the view flag false still gets windows
  // rather than buffers.
  ASSERT_TRUE(image.BuildTileLayout(256, 256, false));
  ASSERT_EQ(image.GetTileCount(), 2);
  EXPECT_EQ(image.GetTile(1)->GetData(), nullptr);
  EXPECT_FALSE(image.GetTile(1)->OwnsData());
}

TEST(BlockImage, WorkImageWithoutFormatGetsBlocksButNoTiles) {
  // With no SetFormat the type code stays none, so CreateTiles makes nothing and AttachToSource
  // still succeeds. 600 / 256 and 300 / 256 round up to 3 by 2 blocks.
  CBlockImage<M8_Info, 256> image;
  const auto source = Source(600, 300, 256, 256);
  EXPECT_TRUE(image.AttachToSource(source.get(), false));
  EXPECT_EQ(image.GetWidth(), 600);
  EXPECT_EQ(image.GetHeight(), 300);
  EXPECT_EQ(image.GetTileCount(), 0);
  EXPECT_EQ(image.GetBlockCount(), 3 * 2);
}

TEST(BlockImage, SourceWithoutTilesStillGetsBlocks) {
  CBlockImage<Y_16Info, 64> image;
  image.SetFormat(kImageTypeYcc, 1, 16);
  // 130 / 64 leaves 2 over, giving 3 columns; 64 / 64 is exact, giving one row.
  const auto source = Source(130, 64, 0, 0);
  EXPECT_TRUE(image.AttachToSource(source.get(), false));
  EXPECT_EQ(image.GetTileCount(), 0);
  EXPECT_EQ(image.GetBlockColumns(), 3);
  EXPECT_EQ(image.GetBlockRows(), 1);
}

TEST(BlockImage, AttachingAgainReplacesBlocksAndTiles) {
  CBlockImage<YCC16Info, 64> image;
  image.SetFormat(kImageTypeYcc, 3, 48);
  const auto small = Source(100, 100, 64, 64);
  const auto large = Source(700, 500, 128, 128);
  ASSERT_TRUE(image.AttachToSource(small.get(), false));
  EXPECT_EQ(image.GetBlockCount(), 4);
  ASSERT_TRUE(image.AttachToSource(large.get(), false));
  // 700 / 64 is 10 with 60 left over and 500 / 64 is 7 with 52 left over, giving 11 by 8. The
  // second attach's tiles follow the large source, not the old grid.
  EXPECT_EQ(image.GetBlockColumns(), 11);
  EXPECT_EQ(image.GetBlockRows(), 8);
  EXPECT_EQ(image.GetTileCount(), large->GetTileCount());
  EXPECT_EQ(image.GetTile(image.GetTileCount() - 1)->GetX1(), 700);
}

// The blur filters the cells past the image edge as well: every block of an attach starts at 0, also when the
// blocks of an earlier attach were written all over.
TEST(BlockImage, FreshBlocksAreZero) {
  CBlockImage<YCC16Info, 128> image;
  image.SetFormat(kImageTypeYcc, 3, 48);
  const auto source = Source(300, 200, 128, 128);
  for (int attach = 0; attach < 2; ++attach) {
    ASSERT_TRUE(image.AttachToSource(source.get(), false));
    // 300 / 128 and 200 / 128 round up to 3 by 2, giving 6 blocks.
    ASSERT_EQ(image.GetBlockCount(), 6);
    for (int64_t i = 0; i < image.GetBlockCount(); ++i) {
      uint16_t* block = image.GetBlocks()[i];
      for (int64_t v = 0; v < decltype(image)::kValuesPerBlock; ++v) ASSERT_EQ(block[v], 0) << attach << " " << i;
      // Dirtying every block after checking it makes the second pass show that a new attach does
      // not hand back old, unzeroed memory.
      std::fill_n(block, decltype(image)::kValuesPerBlock, uint16_t{0xBEEF});
    }
  }
}

// A tile given back reads as zero in all but the few pages its block rows share with the neighbouring tiles' blocks,
// and every pixel outside it keeps its value; a tile past the grid, or an image without blocks, gives nothing back.
TEST(BlockImage, ATileGivenBackReadsZeroAndTheOtherTilesKeepTheirPixels) {
  CBlockImage<YCC16Info, 128> image;
  image.SetFormat(kImageTypeYcc, 3, 48);
  // Before any attach there are neither tiles nor blocks, and the call must return without
  // touching memory.
  image.DiscardTilePixels(0);
  const auto source = Source(1000, 700, 512, 256);  // 2 x 3 tiles, the last row and column ragged
  ASSERT_TRUE(image.AttachToSource(source.get(), false));
  ASSERT_EQ(image.GetTileCount(), 6);
  // Values run from 1 to 60000 and are never 0, so a zero can only come from a given-back page.
  const auto valueAt = [](int32_t x, int32_t y) { return static_cast<uint16_t>(1 + (x * 7 + y * 13) % 60000); };
  // Fills the whole 1024 by 768 block grid, past-edge pixels and every channel included.
  for (int32_t y = 0; y < 768; ++y) {
    for (int32_t x = 0; x < 1024; ++x) std::fill_n(image.GetPixel(x, y), 3, valueAt(x, y));
  }
  // Indices outside the tile list must give nothing back; the pixel check below would show any
  // damage.
  image.DiscardTilePixels(-1);
  image.DiscardTilePixels(6);
  for (const int32_t given : {4, 1}) {
    image.DiscardTilePixels(given);
    const CImageTile* tile = image.GetTile(given);
    int64_t zero = 0, inside = 0;
    for (int32_t y = 0; y < 768; ++y) {
      for (int32_t x = 0; x < 1024; ++x) {
        const bool isInside = x >= tile->GetX0() && x < tile->GetX1() && y >= tile->GetY0() && y < tile->GetY1();
        if (isInside) {
          ++inside;
          zero += image.GetPixel(x, y)[0] == 0 ? 1 : 0;
        }
      }
    }
    // Asks for nine tenths rather than all, because the pages a block row shares with a
    // neighbouring tile's blocks are kept.
    EXPECT_GT(zero, inside * 9 / 10) << "tile " << given;
  }
  // Every pixel of the other tiles' blocks, those past the image's edges included.
  const auto inGivenTile = [&](int32_t x, int32_t y) {
    for (const int32_t given : {4, 1}) {
      const CImageTile* tile = image.GetTile(given);
      // A tile ending at the image edge also owns the past-edge pixels of its last blocks, up to
      // 1024 or 768, since those pages go back with it.
      const int32_t x1 = tile->GetX1() == 1000 ? 1024 : tile->GetX1(), y1 = tile->GetY1() == 700 ? 768 : tile->GetY1();
      if (x >= tile->GetX0() && x < x1 && y >= tile->GetY0() && y < y1) return true;
    }
    return false;
  };
  for (int32_t y = 0; y < 768; ++y) {
    for (int32_t x = 0; x < 1024; ++x) {
      if (!inGivenTile(x, y)) {
        ASSERT_EQ(image.GetPixel(x, y)[2], valueAt(x, y)) << x << "," << y;
      }
    }
  }
  // After ReleaseBlocks the block list is empty, so DiscardTilePixels returns before computing any
  // block address.
  image.ReleaseBlocks();  // the tiles stay, with no blocks under them
  image.DiscardTilePixels(0);
}

TEST(BlockImage, TilesOffTheBlockGridAreRefused) {
  CBlockImage<YCC16Info, 128> image;
  image.SetFormat(kImageTypeYcc, 3, 48);
  const auto aligned = Source(512, 512, 256, 256);
  ASSERT_TRUE(image.AttachToSource(aligned.get(), false));
  ASSERT_EQ(image.GetTileCount(), 4);
  // Tiles of 100 pixels would share blocks; the old tiles must not survive the new grid either.
  const auto misaligned = Source(300, 300, 100, 100);
  // 100 is not a multiple of 128, so CreateTiles refuses the layout and AttachToSource drops the
  // four old tiles. It still allocates blocks for the new size: 300 / 128 rounds up to 3 columns.
  EXPECT_FALSE(image.AttachToSource(misaligned.get(), false));
  EXPECT_EQ(image.GetTileCount(), 0);
  EXPECT_EQ(image.GetBlockColumns(), 3);
  EXPECT_EQ(image.GetWidth(), 300);
}

TEST(BlockImage, CopyingBlocks) {
  using Image = CBlockImage<Y_16Info, 64>;
  Image original;
  original.SetFormat(kImageTypeYcc, 1, 16);
  const auto source = Source(100, 70, 64, 64);
  ASSERT_TRUE(original.AttachToSource(source.get(), false));
  for (int32_t r = 0; r < original.GetBlockRows(); ++r) {
    for (int32_t c = 0; c < original.GetBlockColumns(); ++c) {
      // One channel, so 64 * 64 values fill a block; block (c, r) holds 10 * r + c, making block
      // (1, 1) hold 11 and block (0, 1) hold 10.
      std::fill_n(original.GetBlock(c, r), 64 * 64, static_cast<uint16_t>(10 * r + c));
    }
  }
  Image copy;
  copy.SetFormat(kImageTypeYcc, 1, 16);
  // Copying needs a source of the same class with the same channel count, so the original block
  // image itself is the source.
  ASSERT_TRUE(copy.AttachToSource(&original, true));
  EXPECT_EQ(copy.GetTileCount(), original.GetTileCount());
  EXPECT_EQ(copy.GetBlock(1, 1)[64 * 64 - 1], 11);
  EXPECT_EQ(copy.GetBlock(0, 1)[0], 10);
}

TEST(BlockImage, WalkingATileVisitsEachOfItsPixelsOnce) {
  // The walk every block kernel does: block row by block row, the N pixel rows of each, block to block.
  using Image = CBlockImage<YCC16Info, 64>;
  Image image;
  image.SetFormat(kImageTypeYcc, 3, 48);
  const auto source = Source(200, 300, 128, 128);  // tiles 128 + 72 wide, 128 + 172 high
  ASSERT_TRUE(image.AttachToSource(source.get(), false));
  for (int32_t i = 0; i < image.GetTileCount(); ++i) {
    CBlockTileIterator iterator;
    iterator.InitYCC16Blocks64(image.GetTile(i));
    const CImageTile* tile = image.GetTile(i);
    for (int32_t r = iterator.firstBlockRow; r < iterator.endBlockRow; ++r) {
      for (int32_t y = 0; y < 64; ++y) {
        const int32_t imageY = r * 64 + y;
        // Blocks at a tile's edge can reach past it: the right tile ends at 200, yet its last
        // block covers 192 to 255. Rows and columns past the tile's end are skipped so that no
        // other tile's pixels are written.
        if (imageY >= tile->GetY1()) break;
        for (int32_t c = iterator.firstBlockColumn; c < iterator.endBlockColumn; ++c) {
          uint16_t* row = iterator.GetBlock(c, r) + y * 64 * 3;
          for (int32_t x = 0; x < 64 && c * 64 + x < tile->GetX1(); ++x) row[x * 3] = static_cast<uint16_t>(i + 1);
        }
      }
    }
  }
  for (int32_t y = 0; y < 300; ++y) {
    for (int32_t x = 0; x < 200; ++x) {
      // Relies on the tiles being listed row by row, two per row: index 0 is top left, so it
      // writes 1, and index 3 is bottom right, so it writes 4.
      const int32_t expected = 1 + (y >= 128 ? 2 : 0) + (x >= 128 ? 1 : 0);
      ASSERT_EQ(image.GetPixel(x, y)[0], expected) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace VLAPIEX
