/*
 * Checks the typed tiles that image tile layouts build. It covers the bytes per pixel and padded
 * row stride of owning tiles for each format, view tiles that point into the whole-image buffer,
 * the data, ownership and validity flags for each mix of view and buffer, and images without a
 * format. It also checks channel addressing in memory order, 64-bit offsets above two gigabytes,
 * and one kernel giving the same result over interleaved and planar buffers.
 */
#include "image/image_tile_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/generic_image.h"
#include "image/image_tile_buffer_rrggbbaa.h"

namespace VLAPIEX {
namespace {

struct TileFormat {
  int32_t bytesPerPixel = 0;
  int32_t rowStride = 0;
};

// Lays out a base image of (type, channels) with one tile of the given width and reads back the typed tile.
TileFormat OwningTileOf(int32_t typeCode, int32_t channels, int32_t width) {
  CImage image(typeCode, width, 10, 0, channels, nullptr, false);
  // A failed layout returns zeros, so the expectations fail instead of reading a tile that does
  // not exist.
  if (!image.BuildTileLayout(width, 10, false)) return {};
  TileFormat format;
  VisitPixelFormat(typeCode, channels, [&](auto info) {
    using Info = decltype(info);
    // The cast assumes the layout made tile 0 as the plain interleaved typed tile of this format;
    // a pair that is not a format leaves the fields at zero.
    const auto* tile = static_cast<const CImageTileInfo<Info, CImageTileBuffer<Info>>*>(image.GetTile(0));
    format = {tile->GetBytesPerPixel(), tile->GetRowStride()};
  });
  return format;
}

TEST(TypedTiles, BytesPerPixelAndPaddedRowStridePerFormat) {
  struct Case {
    int32_t typeCode, channels, width, bytesPerPixel, rowStride;
  };
  // Rows are type code, channels, width, then the expected bytes per pixel and row stride. For
  // example, type 2 with 3 channels at width 5 is 6 bytes per pixel; 5 x 6 = 30 is padded to 32.
  const Case cases[] = {
      {6, 1, 5, 1, 8},       {7, 1, 5, 2, 12},       {4, 1, 5, 2, 12},       {1, 3, 101, 3, 304},
      {3, 3, 101, 3, 304},   {1, 4, 5, 4, 20},       {3, 4, 5, 4, 20},       {2, 3, 5, 6, 32},
      {2, 4, 5, 8, 40},      {5, 3, 5, 12, 60},      {4, 3, 5, 12, 60},      {4, 4, 5, 16, 80},
  };
  for (const Case& c : cases) {
    const TileFormat format = OwningTileOf(c.typeCode, c.channels, c.width);
    EXPECT_EQ(format.bytesPerPixel, c.bytesPerPixel) << c.typeCode << "/" << c.channels;
    EXPECT_EQ(format.rowStride, c.rowStride) << c.typeCode << "/" << c.channels;
  }
}

using Rgb8Tile = CImageTileInfo<RRGGBB8Info, CImageTileBuffer<RRGGBB8Info>>;

TEST(TypedTiles, ViewTilesShareTheWholeImageBuffer) {
  std::vector<uint8_t> pixels(320 * 200);
  CImage image(kImageTypeRgb8, 101, 200, 320, 3, pixels.data(), false);
  ASSERT_TRUE(image.BuildTileLayout(101, 100, true));
  ASSERT_EQ(image.GetTileCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    const auto* tile = static_cast<const Rgb8Tile*>(image.GetTile(i));
    // View tiles take the image's stride of 320, not the 304 an owning tile of width 101 would
    // get.
    EXPECT_EQ(tile->GetRowStride(), 320);
    EXPECT_EQ(tile->GetData(), pixels.data() + 320 * tile->GetY0() + 3 * tile->GetX0());
    EXPECT_FALSE(tile->OwnsData());
    EXPECT_TRUE(tile->IsValid());
  }
}

TEST(TypedTiles, OwningTilesAndTilesWithoutPixels) {
  struct Case {
    const char* what;
    bool buffer, view;
    bool data, owns, valid;
  };
  // The flags follow BuildTypedTiles. Owning tiles always allocate but are valid only over an
  // image with a buffer. View tiles over no buffer get neither pixels nor validity.
  const Case cases[] = {
      {"owning, image without buffer", false, false, true, true, false},
      {"owning, image with buffer", true, false, true, true, true},
      {"view, image without buffer", false, true, false, false, false},
      {"view, image with buffer", true, true, true, false, true},
  };
  std::vector<uint8_t> pixels(300 * 100);
  for (const Case& c : cases) {
    CImage image(kImageTypeRgb8, 100, 100, 300, 3, c.buffer ? pixels.data() : nullptr, false);
    ASSERT_TRUE(image.BuildTileLayout(50, 50, c.view)) << c.what;
    for (int32_t i = 0; i < image.GetTileCount(); ++i) {
      const CImageTile* tile = image.GetTile(i);
      EXPECT_EQ(tile->GetData() != nullptr, c.data) << c.what;
      EXPECT_EQ(tile->OwnsData(), c.owns) << c.what;
      EXPECT_EQ(tile->IsValid(), c.valid) << c.what;
      if (c.owns) {
        // Owned pixels must be a fresh block, never a slice of the image's buffer.
        EXPECT_TRUE(tile->GetData() < pixels.data() || tile->GetData() >= pixels.data() + pixels.size()) << c.what;
      }
    }
  }
}

TEST(TypedTiles, TypedImageUsesItsTileTypeWhateverItsFormatFields) {
  CImage source(kImageTypeRgb16, 300, 200, 3, false);
  ASSERT_TRUE(source.BuildPresetTileLayout(2, true));
  using YccTile = CImageTileInfo<YCC16Info, CImageTileBuffer<YCC16Info>>;
  CGenericImage<YccTile> ycc;
  // Before any format is set, the pixel size already comes from the tile type: 3 channels of int32
  // make 12 bytes.
  EXPECT_EQ(ycc.GetPixelSize(), 12);
  EXPECT_EQ(ycc.GetTypeCode(), kImageTypeNone);
  ycc.SetFormat(kImageTypeRgb16, 3, 48);  // whatever the creator stored
  ASSERT_TRUE(CImage::RescaleTileLayout(&ycc, &source, 1024, 1024, false));
  const YccTile* tile = ycc.GetTypedTile(0);
  EXPECT_EQ(tile->GetBytesPerPixel(), 12);
  // Bytes per pixel and stride follow the tile type, 12 x 300, not the 48 bits stored by
  // SetFormat. The image has no whole-image buffer, so the owning tile starts invalid.
  EXPECT_EQ(tile->GetRowStride(), 12 * 300);
  EXPECT_TRUE(tile->OwnsData());
  EXPECT_FALSE(tile->IsValid());
}

TEST(TypedTiles, TypedImageWithoutFormatMakesNoTiles) {
  CGenericImage<Rgb8Tile> image;
  image.SetSize(100, 100);
  // With type code none, BuildTypedTiles makes nothing, and the layout reports the shortfall as
  // false.
  EXPECT_FALSE(image.BuildTileLayout(50, 50, false));
  EXPECT_EQ(image.GetTileCount(), 0);
}

TEST(TypedTiles, ChannelAddressingFollowsTheFormatOrder) {
  CImage image(kImageTypeRgb8, 64, 64, 3, false);
  ASSERT_TRUE(image.BuildTileLayout(32, 32, true));
  // A 64 x 64 image in 32 x 32 tiles gives four tiles; index 3 is the bottom-right one.
  const auto* tile = static_cast<const Rgb8Tile*>(image.GetTile(3));  // starts at (32, 32)
  *tile->ChannelAddress(2, 1, kRed) = 200;
  *tile->ChannelAddress(2, 1, kGreen) = 150;
  *tile->ChannelAddress(2, 1, kBlue) = 100;
  const uint8_t* pixel = image.GetBuffer() + int64_t{image.GetRowStride()} * 33 + 34 * 3;
  // Tile pixel (2, 1) is image pixel (34, 33). RRGGBB8 stores B, G, R, so blue 100 comes first and
  // red 200 last.
  EXPECT_EQ(pixel[0], 100);
  EXPECT_EQ(pixel[1], 150);
  EXPECT_EQ(pixel[2], 200);
  EXPECT_EQ(tile->ChannelRow(1, kRed) + 2 * Rgb8Tile::kSampleStep, tile->ChannelAddress(2, 1, kRed));
  EXPECT_EQ(tile->RowAddress(1), image.GetBuffer() + int64_t{image.GetRowStride()} * 33 + 32 * 3);

  using Rgba16Tile = CImageTileInfo<RRGGBBAA16Info, CImageTileBuffer<RRGGBBAA16Info>>;
  CImage image16(kImageTypeRgb16, 64, 64, 4, false);
  ASSERT_TRUE(image16.BuildTileLayout(64, 64, true));
  const auto* tile16 = static_cast<const Rgba16Tile*>(image16.GetTile(0));
  *tile16->ChannelAddress(1, 0, kAlpha) = 65535;
  // Pixel 1 starts at sample 4 of the 16-bit buffer, and alpha is its fourth sample, so the value
  // lands at index 7.
  EXPECT_EQ(reinterpret_cast<const uint16_t*>(image16.GetBuffer())[4 + 3], 65535);
}

// A 20000 x 20000 16-bit RGB image is 2.4 GB: its size and every view offset must be computed in 64 bits.
TEST(TypedTiles, ImagesAboveTwoGigabytes) {
  using Rgb16Tile = CImageTileInfo<RRGGBB16Info, CImageTileBuffer<RRGGBB16Info>>;
  CImage image(kImageTypeRgb16, 20000, 20000, 3, false);
  ASSERT_NE(image.GetBuffer(), nullptr);
  // 20000 x 6 bytes per pixel is already a multiple of 4, so the stride has no padding.
  EXPECT_EQ(image.GetRowStride(), 120000);
  ASSERT_TRUE(image.BuildPresetTileLayout(2, true));
  const auto* last = static_cast<const Rgb16Tile*>(image.GetTile(image.GetTileCount() - 1));
  EXPECT_EQ(last->GetX1(), 20000);
  EXPECT_EQ(last->GetY1(), 20000);
  const int64_t offset = int64_t{120000} * last->GetY0() + int64_t{6} * last->GetX0();
  EXPECT_EQ(last->GetData(), image.GetBuffer() + offset);
  // Touch the image's very last sample through the tile.
  uint16_t* lastSample = last->ChannelAddress(last->GetWidth() - 1, last->GetHeight() - 1, kBlue);
  // The last pixel's blue sample ends exactly at 120000 x 20000 bytes, the end of the buffer. That
  // offset only fits in 64 bits.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(lastSample) + 2, image.GetBuffer() + int64_t{120000} * 20000);
  *lastSample = 7;
}

}  // namespace
}  // namespace VLAPIEX

namespace VLAPIEX {
namespace {

// A kernel written once over the tile type: a weighted sum of red, green and blue over the tile.
template <class Tile>
int64_t WeightedSum(const Tile& tile) {
  int64_t sum = 0;
  for (int32_t y = 0; y < tile.GetHeight(); ++y) {
    // Rows are fetched per logical channel, so the buffer type decides where each one lies.
    const auto* red = tile.ChannelRow(y, kRed);
    const auto* green = tile.ChannelRow(y, kGreen);
    const auto* blue = tile.ChannelRow(y, kBlue);
    for (int32_t x = 0; x < tile.GetWidth(); ++x) {
      const int32_t i = x * Tile::kSampleStep;
      // Distinct weights make the sum change if any two channels were read swapped.
      sum += 1 * red[i] + 100 * green[i] + 10000 * blue[i];
    }
  }
  return sum;
}

TEST(TypedTiles, KernelsRunUnchangedOverAPlanarBuffer) {
  using Interleaved = CImageTileInfo<RRGGBB8Info, CImageTileBuffer<RRGGBB8Info>>;
  using Planar = CImageTileInfo<RRGGBB8Info, CImageTileBufferRRGGBBAA<RRGGBB8Info>>;
  CGenericImage<Interleaved> interleaved;
  CGenericImage<Planar> planar;
  for (CImage* image : {static_cast<CImage*>(&interleaved), static_cast<CImage*>(&planar)}) {
    image->SetFormat(kImageTypeRgb8, 3, 24);
    image->SetSize(37, 11);
    ASSERT_TRUE(image->BuildTileLayout(37, 11, false));
  }
  const Interleaved& a = *interleaved.GetTypedTile(0);
  const Planar& b = *planar.GetTypedTile(0);
  // The planar owning stride is exactly 37 samples. The interleaved tile would pad 37 x 3 = 111
  // bytes to 112.
  EXPECT_EQ(b.GetRowStride(), 37);
  for (int32_t y = 0; y < 11; ++y) {
    for (int32_t x = 0; x < 37; ++x) {
      for (int channel : {kRed, kGreen, kBlue}) {
        // The uint8_t cast wraps larger values; any value works as long as both tiles get the same
        // one.
        const auto value = static_cast<uint8_t>(x * 7 + y * 3 + channel * 50);
        *a.ChannelAddress(x, y, channel) = value;
        *b.ChannelAddress(x, y, channel) = value;
      }
    }
  }
  // Red is the first plane of the planar tile and the third byte of an interleaved BGR pixel.
  EXPECT_EQ(b.ChannelAddress(0, 0, kRed), b.GetData());
  // Blue is the third plane: 2 planes of 11 rows x 37 bytes come before it.
  EXPECT_EQ(b.ChannelAddress(0, 0, kBlue), b.GetData() + 2 * 11 * 37);
  EXPECT_EQ(a.ChannelAddress(0, 0, kRed), a.GetData() + 2);
  // Equal sums show the same kernel reads the same logical samples through both layouts.
  EXPECT_EQ(WeightedSum(a), WeightedSum(b));
}

}  // namespace
}  // namespace VLAPIEX
