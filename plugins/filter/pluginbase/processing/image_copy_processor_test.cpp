/*
 * Checks the image copy processors and kernels: typed conversion between pixel formats, planar and
 * interleaved tiles, row bands, block images, views, display tiles, cancellation, the factories
 * and the merged 8-bit copy. Most tests build a source with the fixture helpers, run a
 * CImageCopyProcessor (built directly or by CreateImageCopyProcessor or CreateYPlaneCopyProcessor)
 * with RunSequential, then read pixels back with Pixel or GetPixel. Lower-level tests call
 * copy_kernels on tiles laid over plain vectors, so their results are read straight from those
 * vectors. Block destinations are prefilled with a sentinel so that cells a copy skips stay
 * recognisable.
 */
#include "processing/image_copy_processor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "image/virtual_image.h"
#include "processing/testing/display_tile.h"
#include "processing/testing/image_fixtures.h"

namespace VLAPIEX {
namespace {

using testing::Fill;
using testing::FillRandom;
using testing::MakeImageLike;
using testing::MakeTiledImage;
using testing::Pixel;
using Channels = std::array<int32_t, 4>;

// Copies a small image filled with one pixel value from format S into format D and reads the pixel back.
template <class S, class D>
Channels CopyPixel(Channels in) {
  // The tile size equals the 3 x 2 image size, so a single tile carries the whole copy.
  auto source = MakeTiledImage<S>(3, 2, 3, 2);
  // Every pixel gets the same channel values, so the one pixel read back below stands for the
  // whole image.
  Fill<S>(*source, [&](int32_t, int32_t, int c) { return in[static_cast<size_t>(c)]; });
  auto destination = MakeImageLike<D>(*source);
  CImageCopyProcessor<CPlainTile<S>, CPlainTile<D>> processor;
  processor.RunSequential(source.get(), destination.get(), nullptr, false);
  Channels out{0, 0, 0, 0};
  // Only D's channels are read and the rest of out stays 0, which is why the expectations for
  // destinations with fewer than four channels end in 0.
  for (int c = 0; c < D::kChannels; ++c) out[static_cast<size_t>(c)] = Pixel<D>(*destination, 2, 1, c);
  return out;
}

// Several cases chain: RGB8 (200, 150, 100) gives YCC16 (27363, 5105, -5866), and that YCC16 value
// copied to merged gives (200, 150, 100) back. White RGBA8 reaches YCCT16 with alpha 65280, that
// is 255 × 256, the same factor the RGBA8 to RGBA16 case shows (1 becomes 256, 200 becomes 51200),
// while 16-bit white keeps 65535.
TEST(ImageCopyProcessor, TypedMembersConvertEachPixel) {
  struct Case {
    const char* what;
    std::function<Channels()> run;
    Channels expected;
  };
  // The RGBA16 cases pin narrowing at its edge: 128 gives 0, 129 gives 1 and 65153 gives 255.
  // Out-of-range YCC16 input comes back as (43983, -22472, 22480), the same values the block test
  // for generic YCC expects.
  const Case cases[] = {
      {"RGB8 to YCC16", [] { return CopyPixel<RRGGBB8Info, YCC16Info>({200, 150, 100, 0}); }, {27363, 5105, -5866, 0}},
      {"RGBA8 to YCCT16", [] { return CopyPixel<RRGGBBAA8Info, YCCT16Info>({255, 255, 255, 255}); },
       {43812, 8, 8, 65280}},
      {"RGB16 to YCC16", [] { return CopyPixel<RRGGBB16Info, YCC16Info>({65535, 0, 0, 0}); }, {13160, 22480, -7576, 0}},
      {"RGBA16 to YCCT16", [] { return CopyPixel<RRGGBBAA16Info, YCCT16Info>({65535, 65535, 65535, 65535}); },
       {43983, 8, 8, 65535}},
      {"YCC16 limited", [] { return CopyPixel<YCC16Info, YCC16Info>({50000, -30000, 30000, 0}); },
       {43983, -22472, 22480, 0}},
      {"RGB8 to merged", [] { return CopyPixel<RRGGBB8Info, MERGEDRGB8Info>({200, 150, 100, 0}); }, {200, 150, 100, 0}},
      {"RGBA8 to merged", [] { return CopyPixel<RRGGBBAA8Info, MERGEDRGB8Info>({10, 20, 30, 40}); }, {10, 20, 30, 0}},
      {"RGB16 to merged", [] { return CopyPixel<RRGGBB16Info, MERGEDRGB8Info>({51207, 38419, 25631, 0}); },
       {200, 150, 100, 0}},
      {"RGBA16 to merged", [] { return CopyPixel<RRGGBBAA16Info, MERGEDRGB8Info>({128, 129, 65153, 7}); },
       {0, 1, 255, 0}},
      {"YCC16 to merged", [] { return CopyPixel<YCC16Info, MERGEDRGB8Info>({27363, 5105, -5866, 0}); },
       {200, 150, 100, 0}},
      {"YCCT16 to merged", [] { return CopyPixel<YCCT16Info, MERGEDRGB8Info>({43983, 8, 8, 5}); }, {255, 255, 255, 0}},
      {"M8 unchanged", [] { return CopyPixel<M8_Info, M8_Info>({77, 0, 0, 0}); }, {77, 0, 0, 0}},
      {"RGBA8 unchanged", [] { return CopyPixel<RRGGBBAA8Info, RRGGBBAA8Info>({1, 2, 3, 4}); }, {1, 2, 3, 4}},
      // Alpha changes depth with the colours.
      {"RGBA16 to RGBA8", [] { return CopyPixel<RRGGBBAA16Info, RRGGBBAA8Info>({51207, 128, 129, 65153}); },
       {200, 0, 1, 255}},
      {"RGBA8 to RGBA16", [] { return CopyPixel<RRGGBBAA8Info, RRGGBBAA16Info>({1, 2, 3, 200}); },
       {256, 512, 768, 51200}},
      {"RGB16 to RGBA8", [] { return CopyPixel<RRGGBB16Info, RRGGBBAA8Info>({51207, 0, 65535, 0}); },
       {200, 0, 255, 255}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}

TEST(ImageCopyProcessor, ThreeChannelEightBitFormatsKeepTheirByteOrder) {
  // R = 200, G = 150, B = 100 lies in memory as 100, 150, 200 in both the source and the merged destination.
  auto source = MakeTiledImage<RRGGBB8Info>(2, 1, 2, 1);
  // The first pixel's bytes are written directly instead of through Fill, so the test sees raw
  // memory order rather than channel indices.
  auto* bytes = source->GetTile(0)->GetData();
  bytes[0] = 100, bytes[1] = 150, bytes[2] = 200;
  auto destination = MakeImageLike<MERGEDRGB8Info>(*source);
  CImageCopyProcessor<CPlainTile<RRGGBB8Info>, CPlainTile<MERGEDRGB8Info>> processor;
  processor.RunSequential(source.get(), destination.get(), nullptr, false);
  const uint8_t* out = destination->GetTile(0)->GetData();
  // The merged destination keeps the source's byte order, so the three bytes come out unchanged.
  EXPECT_EQ((std::array<int, 3>{out[0], out[1], out[2]}), (std::array<int, 3>{100, 150, 200}));
  auto ycc = MakeImageLike<YCC16Info>(*source);
  CImageCopyProcessor<CPlainTile<RRGGBB8Info>, CPlainTile<YCC16Info>> toYcc;
  toYcc.RunSequential(source.get(), ycc.get(), nullptr, false);
  // Read by channel, the same bytes give the Y of R = 200, G = 150, B = 100 from the typed-members
  // table, so the red channel is the byte at offset 2.
  EXPECT_EQ(Pixel<YCC16Info>(*ycc, 0, 0, kY), 27363);
}

// A tile typed over caller memory without an image: how the host's planes are held while they are copied.
template <class Tile>
std::unique_ptr<Tile> TileOver(void* pixels, int32_t width, int32_t height) {
  using Buffer = typename Tile::BufferType;
  // The row stride comes from the buffer type for this width; the null first argument is the
  // missing owning image.
  auto tile = std::make_unique<Tile>(nullptr, static_cast<int32_t>(Buffer::OwnRowStride(width)),
                                     Tile::kBytesPerPixel);
  tile->SetRect(0, 0, width, height);
  // The tile points at the caller's storage: the tests read results straight from the vectors they
  // pass in, so each vector must outlive its tile.
  tile->SetData(static_cast<uint8_t*>(pixels), false);
  return tile;
}

// Planes in, interleaved pixels in the format's own byte order out, and back to the same planes; three planes
// into four channels give an opaque alpha.
TEST(ImageCopyProcessor, PlanarTilesCopyToAndFromInterleavedOnes) {
  // Plane layout: all R values first, then all G, then all B, one byte per pixel.
  std::vector<uint8_t> planes = {10, 11, 12, 20, 21, 22, 30, 31, 32};  // 3 x 1 pixels: R, G and B planes
  // Twelve bytes leave room beyond the nine packed ones; only the first nine are compared.
  std::vector<uint8_t> interleaved(12, 0);
  auto from = TileOver<CPlanarTile<RRGGBB8Info>>(planes.data(), 3, 1);
  auto bgr = TileOver<CPlainTile<RRGGBB8Info>>(interleaved.data(), 3, 1);
  ASSERT_TRUE(copy_kernels::CopyTypedTile(*from, *bgr, nullptr));
  // Each interleaved pixel comes out B, G, R: pixel 0 is 30, 20, 10.
  EXPECT_EQ(std::vector<uint8_t>(interleaved.begin(), interleaved.begin() + 9),
            (std::vector<uint8_t>{30, 20, 10, 31, 21, 11, 32, 22, 12}));
  std::vector<uint8_t> back(9, 0);
  auto to = TileOver<CPlanarTile<RRGGBB8Info>>(back.data(), 3, 1);
  // Copying back splits the interleaved bytes into planes again, so the round trip must reproduce
  // the input exactly.
  ASSERT_TRUE(copy_kernels::CopyTypedTile(*bgr, *to, nullptr));
  EXPECT_EQ(back, planes);

  std::vector<uint16_t> planes16 = {0, 1, 32768, 65535, 7, 8, 9, 10, 1000, 2000, 3000, 4000};  // 4 x 1, R G B
  std::vector<uint16_t> rgba(16, 0);
  auto from16 = TileOver<CPlanarTile<RRGGBB16Info>>(planes16.data(), 4, 1);
  auto to16 = TileOver<CPlainTile<RRGGBBAA16Info>>(rgba.data(), 4, 1);
  ASSERT_TRUE(copy_kernels::CopyTypedTile(*from16, *to16, nullptr));
  // Four-channel 16-bit pixels come out R, G, B, A, unlike the 8-bit B, G, R order, and the
  // missing alpha becomes 65535; pixel 0 is 0, 7, 1000, 65535.
  EXPECT_EQ(rgba, (std::vector<uint16_t>{0, 7, 1000, 65535, 1, 8, 2000, 65535, 32768, 9, 3000, 65535, 65535, 10,
                                         4000, 65535}));
  std::vector<uint16_t> colours(12, 0);
  auto back16 = TileOver<CPlanarTile<RRGGBB16Info>>(colours.data(), 4, 1);
  // Going back to three planes drops the alpha and restores the original values, the 0 and 65535
  // extremes included.
  ASSERT_TRUE(copy_kernels::CopyTypedTile(*to16, *back16, nullptr));
  EXPECT_EQ(colours, planes16);
}

// A band of rows copies those rows alone, in both memory orders and between formats; bands reaching past either
// tile stop at its last row, and bands put together give the whole tile's copy.
TEST(ImageCopyProcessor, TypedRowsCopyOnlyTheirBand) {
  constexpr int32_t kWidth = 3, kHeight = 5;
  // Plane bytes run from 1 to 45, so no real pixel is zero and rows a band leaves at 0 are told
  // apart.
  std::vector<uint8_t> planes(kWidth * kHeight * 3);
  for (size_t i = 0; i < planes.size(); ++i) planes[i] = static_cast<uint8_t>(i + 1);
  auto from = TileOver<CPlanarTile<RRGGBB8Info>>(planes.data(), kWidth, kHeight);
  std::vector<uint8_t> whole(kWidth * kHeight * 4, 0);
  // The full-tile copy is the reference each band is checked against.
  ASSERT_TRUE(
      copy_kernels::CopyTypedTile(*from, *TileOver<CPlainTile<RRGGBBAA8Info>>(whole.data(), kWidth, kHeight), nullptr));
  struct Case {
    int32_t first, end;
  };
  // Bands: the whole tile; rows 1 and 2; 4 to 9, which stops at row 4; 2 to 2, which copies
  // nothing; and -3 to 1, which gives row 0 alone.
  for (const Case& c : {Case{0, 5}, Case{1, 3}, Case{4, 9}, Case{2, 2}, Case{-3, 1}}) {
    SCOPED_TRACE(::testing::Message() << "rows " << c.first << " to " << c.end);
    std::vector<uint8_t> band(whole.size(), 0);
    auto to = TileOver<CPlainTile<RRGGBBAA8Info>>(band.data(), kWidth, kHeight);
    ASSERT_TRUE(copy_kernels::CopyTypedRows(*from, *to, c.first, c.end, nullptr));
    const size_t rowBytes = kWidth * 4;
    for (int32_t y = 0; y < kHeight; ++y) {
      // The plain range test already models the clamp, since rows outside 0 to 4 are never
      // visited.
      const bool inBand = y >= c.first && y < c.end;
      const std::vector<uint8_t> row(band.begin() + y * rowBytes, band.begin() + (y + 1) * rowBytes);
      EXPECT_EQ(row, inBand ? std::vector<uint8_t>(whole.begin() + y * rowBytes, whole.begin() + (y + 1) * rowBytes)
                            : std::vector<uint8_t>(rowBytes, 0))
          << "row " << y;
    }
  }
  std::vector<uint8_t> back(planes.size(), 0);
  auto interleaved = TileOver<CPlainTile<RRGGBBAA8Info>>(whole.data(), kWidth, kHeight);
  auto to = TileOver<CPlanarTile<RRGGBB8Info>>(back.data(), kWidth, kHeight);
  // Bands copied out of order (rows 3 and 4, then 0 to 2) still rebuild the planes, and the alpha
  // of the interleaved rows is dropped on the way back.
  for (const Case& c : {Case{3, 5}, Case{0, 3}})
    ASSERT_TRUE(copy_kernels::CopyTypedRows(*interleaved, *to, c.first, c.end, nullptr));
  EXPECT_EQ(back, planes);
}

// A block image attached to source, every cell set to a sentinel so that untouched cells show.
template <class Info, int N>
std::unique_ptr<CBlockImage<Info, N>> MakeBlockImage(CImage& source, int32_t channels, int32_t pixelSize) {
  auto blocks = std::make_unique<CBlockImage<Info, N>>();
  blocks->SetFormat(kImageTypeYcc, channels, pixelSize);
  EXPECT_TRUE(blocks->AttachToSource(&source, false));
  for (int64_t i = 0; i < blocks->GetBlockCount(); ++i) {
    // Every value of every block gets 0xBEEF, cells past the image edge included.
    std::fill_n(blocks->GetBlocks()[i], CBlockImage<Info, N>::kValuesPerBlock, uint16_t{0xBEEF});
  }
  return blocks;
}

TEST(ImageCopyProcessor, TypedTilesIntoBlocks) {
  // The 256 x 128 tiles leave partial tiles at the right and bottom of the 300 x 200 image, while
  // the 128-pixel blocks reach past both edges, as the sentinel checks below rely on.
  auto source = MakeTiledImage<RRGGBB8Info>(300, 200, 256, 128);
  FillRandom<RRGGBB8Info>(*source, 1);
  auto blocks = MakeBlockImage<YCC16Info, 128>(*source, 3, 48);
  // kImageTypeRgb8 without alpha yields the RGB8 to 128-pixel YCC16 block copier, as the factory
  // table confirms.
  std::unique_ptr<CImageProcessor> processor(CreateImageCopyProcessor(kImageTypeRgb8, false, 0));
  processor->RunSequential(source.get(), blocks.get(), nullptr, false);
  for (int32_t y = 0; y < 200; ++y) {
    for (int32_t x = 0; x < 300; ++x) {
      // The expected value is built with the same widening and conversion helpers, so any
      // per-pixel mismatch fails the exact compare.
      const YccValue expected = RgbToYcc16(Widen8To16(Pixel<RRGGBB8Info>(*source, x, y, kRed)),
                                           Widen8To16(Pixel<RRGGBB8Info>(*source, x, y, kGreen)),
                                           Widen8To16(Pixel<RRGGBB8Info>(*source, x, y, kBlue)));
      const uint16_t* cell = blocks->GetPixel(x, y);
      ASSERT_EQ(cell[0], expected.y) << x << "," << y;
      // Chroma is stored in uint16 cells and read back as signed through the int16 cast.
      ASSERT_EQ(static_cast<int16_t>(cell[1]), expected.c1) << x << "," << y;
      ASSERT_EQ(static_cast<int16_t>(cell[2]), expected.c2) << x << "," << y;
    }
  }
  // Block pixels outside the image are not touched.
  EXPECT_EQ(blocks->GetPixel(300, 10)[0], 0xBEEF);
  // (10, 200) lies just below the image, like (300, 10) to its right; both sit in blocks that
  // extend past the edge.
  EXPECT_EQ(blocks->GetPixel(10, 200)[0], 0xBEEF);
  EXPECT_TRUE(blocks->AreAllTilesValid());
}

TEST(ImageCopyProcessor, GenericLuminanceChromaIsLimitedWhenStoredInBlocks) {
  // A 70 x 70 image in 64-pixel tiles, so the probes at x = 66 and y = 69 fall in the right and
  // bottom edge tiles.
  auto source = MakeTiledImage<YCCT16Info>(70, 70, 64, 64);
  Fill<YCCT16Info>(*source, [](int32_t x, int32_t, int c) {
    const int32_t values[4] = {50000, -30000, 30000, 70000};
    // Column 0 gets out-of-range Y, chroma and a transparency of 70000; every other pixel holds
    // in-range values.
    return x == 0 ? values[c] : c == kY ? 1000 : c == kT ? 200 : -5;
  });
  auto blocks = MakeBlockImage<YCCT16Info, 64>(*source, 4, 64);
  std::unique_ptr<CImageProcessor> processor(CreateImageCopyProcessor(kImageTypeYcc, true, 2));
  processor->RunSequential(source.get(), blocks.get(), nullptr, false);
  // Out-of-range values are limited to the same numbers the typed-members table expects for YCC16,
  // and the alpha of 70000 to 65535.
  const uint16_t* limited = blocks->GetPixel(0, 69);
  EXPECT_EQ(limited[0], 43983);
  EXPECT_EQ(static_cast<int16_t>(limited[1]), -22472);
  EXPECT_EQ(static_cast<int16_t>(limited[2]), 22480);
  EXPECT_EQ(limited[3], 65535);
  // In-range values pass through unchanged, negative chroma included.
  const uint16_t* plain = blocks->GetPixel(66, 69);
  EXPECT_EQ(plain[0], 1000);
  EXPECT_EQ(static_cast<int16_t>(plain[1]), -5);
  EXPECT_EQ(plain[3], 200);
}

TEST(ImageCopyProcessor, LuminancePlaneCopiesWholeBlocks) {
  // A 200 x 130 image in 128-pixel blocks, whose right and bottom blocks reach to 255, beyond the
  // image.
  auto source = MakeTiledImage<RRGGBB8Info>(200, 130, 128, 128);
  auto blocks = MakeBlockImage<YCC16Info, 128>(*source, 3, 48);
  for (int64_t i = 0; i < blocks->GetBlockCount(); ++i) {
    uint16_t* block = blocks->GetBlocks()[i];
    // Only the first of each pixel's three values is written; i × 1000 + p mod 997 makes the
    // values differ between blocks.
    for (int32_t p = 0; p < 128 * 128; ++p) block[p * 3] = static_cast<uint16_t>(i * 1000 + p % 997);
  }
  // The one-channel 16-bit plane is attached to the block image, not to the RGB source.
  auto plane = MakeBlockImage<Y_16Info, 128>(*blocks, 1, 16);
  std::unique_ptr<CImageProcessor> processor(CreateYPlaneCopyProcessor(false, 1));
  processor->RunSequential(blocks.get(), plane.get(), nullptr, false);
  // The probes at (250, 100), (255, 255) and (130, 250) lie outside the 200 x 130 image but inside
  // its blocks, so whole blocks are copied, not only the image area.
  for (const auto& [x, y] : {std::pair{0, 0}, {199, 129}, {250, 100}, {255, 255}, {130, 250}}) {
    EXPECT_EQ(*plane->GetPixel(x, y), *blocks->GetPixel(x, y)) << x << "," << y;  // also past the image edge
  }
}

TEST(ImageCopyProcessor, ViewsCopyThroughTheirCellsAndClampToASmallerDestination) {
  // A 150 x 100 source copies into a 140 x 90 target; the values (7x + 3y) mod 251 vary with both
  // coordinates, showing where each copied pixel came from.
  auto source = MakeTiledImage<M8_Info>(150, 100, 64, 64);
  Fill<M8_Info>(*source, [](int32_t x, int32_t y, int) { return (x * 7 + y * 3) % 251; });
  auto target = MakeTiledImage<M8_Info>(140, 90, 64, 64);
  Fill<M8_Info>(*target, [](int32_t, int32_t, int) { return 0; });
  std::unique_ptr<CVirtualImage<M8_Info, 1>> sourceView(source->CreateVirtualM8Image64());
  std::unique_ptr<CVirtualImage<M8_Info, 1>> targetView(target->CreateVirtualM8Image64());
  CImageCopyProcessor<CViewTile<M8_Info, 1>, CViewTile<M8_Info, 1>> processor;
  processor.RunSequential(sourceView.get(), targetView.get(), nullptr, false);
  // Interior pixels keep their coordinates: target (70, 40) holds source (70, 40).
  EXPECT_EQ(Pixel<M8_Info>(*target, 70, 40, kMask), (70 * 7 + 40 * 3) % 251);
  EXPECT_EQ(Pixel<M8_Info>(*target, 139, 89, kMask), (149 * 7 + 99 * 3) % 251);  // the last source pixel lands last
  // The target's last column holds the source's last column: target (139, 0) gets source (149, 0).
  EXPECT_EQ(Pixel<M8_Info>(*target, 139, 0, kMask), (149 * 7) % 251);
}

TEST(ImageCopyProcessor, StopFlagLeavesTheDestinationAsFarAsItGot) {
  // One 20 x 20 tile, so tile 0 is the whole image and its rows are whole image rows.
  auto source = MakeTiledImage<RRGGBB16Info>(20, 20, 20, 20);
  Fill<RRGGBB16Info>(*source, [](int32_t, int32_t, int) { return 65535; });
  auto destination = MakeImageLike<YCC16Info>(*source);
  // Prefilled with -1 so that untouched pixels are recognisable.
  Fill<YCC16Info>(*destination, [](int32_t, int32_t, int) { return -1; });
  CImageCopyProcessor<CPlainTile<RRGGBB16Info>, CPlainTile<YCC16Info>> processor;
  CancelFlag stop{1};
  // ProcessTile with the flag already set returns false and writes nothing.
  EXPECT_FALSE(processor.ProcessTile(source->GetTile(0), destination->GetTile(0), nullptr, &stop));
  EXPECT_EQ(Pixel<YCC16Info>(*destination, 0, 0, kY), -1);
  // Set while the kernel runs (here: before its first poll), the kernel ends after row 0.
  EXPECT_FALSE((copy_kernels::CopyTile<CPlainTile<RRGGBB16Info>, CPlainTile<YCC16Info>>(
      source->GetTile(0), destination->GetTile(0), &stop)));
  // Row 0 is complete up to its last pixel at x = 19; white converts to the same Y 43983 as in the
  // typed-members table.
  EXPECT_EQ(Pixel<YCC16Info>(*destination, 19, 0, kY), 43983);
  EXPECT_EQ(Pixel<YCC16Info>(*destination, 0, 1, kY), -1);

  auto blocks = MakeBlockImage<YCC16Info, 128>(*source, 3, 48);
  std::unique_ptr<CImageProcessor> toBlocks(CreateImageCopyProcessor(kImageTypeRgb16, false, 0));
  // The block path honours the flag the same way: the sentinel at (0, 0) stays.
  EXPECT_FALSE(toBlocks->ProcessTile(source->GetTile(0), blocks->GetTile(0), nullptr, &stop));
  EXPECT_EQ(blocks->GetPixel(0, 0)[0], 0xBEEF);
}

TEST(ImageCopyProcessor, DisplayTilesCopyTheirBytes) {
  // Both images get the same 40 x 30 RGBA8 format and 32 x 32 tile layout, so their tiles line up:
  // two across and one down.
  testing::CDisplayImage<RRGGBBAA8Info> source, destination;
  for (CImage* image : {static_cast<CImage*>(&source), static_cast<CImage*>(&destination)}) {
    image->SetFormat(kImageTypeRgb8, 4, 32);
    image->SetSize(40, 30);
    ASSERT_TRUE(image->BuildTileLayout(32, 32, false));
  }
  // x + y + 50c peaks at 39 + 29 + 150 = 218, within 8 bits.
  Fill<RRGGBBAA8Info>(source, [](int32_t x, int32_t y, int c) { return x + y + c * 50; });
  CImageCopyProcessor<testing::CDisplayTile<RRGGBBAA8Info>, testing::CDisplayTile<RRGGBBAA8Info>> processor;
  processor.RunSequential(&source, &destination, nullptr, false);
  for (const auto& [x, y] : {std::pair{0, 0}, {39, 29}, {5, 17}}) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(Pixel<RRGGBBAA8Info>(destination, x, y, c), x + y + c * 50);
  }
  EXPECT_EQ(destination.GetTypedTile(0)->drawState[2], 3);
}

TEST(ImageCopyProcessor, FactoriesPickTheirMembers) {
  struct Case {
    int32_t type;
    bool alpha;
    int32_t shift;
    const std::type_info& expected;
  };
  // The table fixes the choices: alpha picks the four-channel source and YCCT16 blocks; for YCC
  // sources shift 1 gives 128-pixel blocks while 2 and -1 give 64, and the RGB16 row with shift 2
  // still gives 128.
  const Case cases[] = {
      {kImageTypeRgb16, false, 2, typeid(CImageCopyProcessor<CPlainTile<RRGGBB16Info>, CBlockTile<YCC16Info, 128>>)},
      {kImageTypeRgb16, true, 0,
       typeid(CImageCopyProcessor<CPlainTile<RRGGBBAA16Info>, CBlockTile<YCCT16Info, 128>>)},
      {kImageTypeRgb8, false, 0, typeid(CImageCopyProcessor<CPlainTile<RRGGBB8Info>, CBlockTile<YCC16Info, 128>>)},
      {kImageTypeRgb8, true, 0, typeid(CImageCopyProcessor<CPlainTile<RRGGBBAA8Info>, CBlockTile<YCCT16Info, 128>>)},
      {kImageTypeYcc, false, 1, typeid(CImageCopyProcessor<CPlainTile<YCC16Info>, CBlockTile<YCC16Info, 128>>)},
      {kImageTypeYcc, true, 1, typeid(CImageCopyProcessor<CPlainTile<YCCT16Info>, CBlockTile<YCCT16Info, 128>>)},
      {kImageTypeYcc, false, 2, typeid(CImageCopyProcessor<CPlainTile<YCC16Info>, CBlockTile<YCC16Info, 64>>)},
      {kImageTypeYcc, true, -1, typeid(CImageCopyProcessor<CPlainTile<YCCT16Info>, CBlockTile<YCCT16Info, 64>>)},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CImageProcessor> processor(CreateImageCopyProcessor(c.type, c.alpha, c.shift));
    // typeid of a reference to a polymorphic object names its most-derived type, which the cases
    // compare against; typeid of the pointer would name the pointer type.
    const CImageProcessor& made = *processor;
    EXPECT_EQ(typeid(made), c.expected) << c.type << " " << c.alpha << " " << c.shift;
  }
  // (false, 1) and (false, 2) pick YCC16 blocks of 128 and 64; (true, 0) and (true, 5) pick YCCT16
  // blocks of 128 and 64, each with a Y_16 plane of the same block size.
  const std::pair<bool, int32_t> planeCases[] = {{false, 1}, {false, 2}, {true, 0}, {true, 5}};
  const std::type_info* planeTypes[] = {
      &typeid(CImageCopyProcessor<CBlockTile<YCC16Info, 128>, CBlockTile<Y_16Info, 128>>),
      &typeid(CImageCopyProcessor<CBlockTile<YCC16Info, 64>, CBlockTile<Y_16Info, 64>>),
      &typeid(CImageCopyProcessor<CBlockTile<YCCT16Info, 128>, CBlockTile<Y_16Info, 128>>),
      &typeid(CImageCopyProcessor<CBlockTile<YCCT16Info, 64>, CBlockTile<Y_16Info, 64>>)};
  for (size_t i = 0; i < 4; ++i) {
    std::unique_ptr<CImageProcessor> processor(CreateYPlaneCopyProcessor(planeCases[i].first, planeCases[i].second));
    const CImageProcessor& made = *processor;
    EXPECT_EQ(typeid(made), *planeTypes[i]) << i;
  }
}

TEST(ImageCopyProcessor, MergedCopyIsOneContiguousBgrBuffer) {
  // A 130 x 70 RGBA8 image whose 64-pixel layout has three tiles across and two down.
  CImage source(kImageTypeRgb8, 130, 70, 4, false);
  ASSERT_TRUE(source.BuildTileLayout(64, 64, true));
  FillRandom<RRGGBBAA8Info>(source, 2);
  std::unique_ptr<CImage> merged(CopyToMergedRgb8Image(&source));
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->GetTypeCode(), kImageTypeMergedRgb8);
  EXPECT_EQ(merged->GetChannelCount(), 3);
  EXPECT_EQ(merged->GetRowStride(), 400);  // 130 x 3 rounded up to 16
  EXPECT_EQ(merged->GetTileCount(), source.GetTileCount());
  EXPECT_EQ(merged->GetTile(0)->GetData(), merged->GetBuffer());
  for (int32_t y = 0; y < 70; ++y) {
    for (int32_t x = 0; x < 130; ++x) {
      // Pixel (x, y) sits at y × 400 + x × 3 in the single buffer, three bytes in B, G, R order
      // with the alpha dropped.
      const uint8_t* bgr = merged->GetBuffer() + y * 400 + x * 3;
      ASSERT_EQ(bgr[0], Pixel<RRGGBBAA8Info>(source, x, y, kBlue));
      ASSERT_EQ(bgr[1], Pixel<RRGGBBAA8Info>(source, x, y, kGreen));
      ASSERT_EQ(bgr[2], Pixel<RRGGBBAA8Info>(source, x, y, kRed));
    }
  }
}

TEST(ImageCopyProcessor, MergedCopyOfAWorkingLevelGivesBackTheEightBitColours) {
  auto rgb = MakeTiledImage<RRGGBB8Info>(100, 80, 64, 64);
  FillRandom<RRGGBB8Info>(*rgb, 3);
  // The YCC16 copy must convert back to merged RGB8 giving exactly the original 8-bit colours, so
  // the RGB8 to YCC16 conversion round-trips.
  auto ycc = MakeImageLike<YCC16Info>(*rgb);
  CImageCopyProcessor<CPlainTile<RRGGBB8Info>, CPlainTile<YCC16Info>> toYcc;
  toYcc.RunSequential(rgb.get(), ycc.get(), nullptr, false);
  std::unique_ptr<CImage> merged(CopyToMergedRgb8Image(ycc.get()));
  ASSERT_NE(merged, nullptr);
  for (int32_t y = 0; y < 80; ++y) {
    for (int32_t x = 0; x < 100; ++x) {
      for (int c = 0; c < 3; ++c) {
        // 2 - c maps channel order to memory order: red (c = 0) is at byte 2 and blue at byte 0.
        ASSERT_EQ(merged->GetBuffer()[y * merged->GetRowStride() + x * 3 + (2 - c)],
                  Pixel<RRGGBB8Info>(*rgb, x, y, c));
      }
    }
  }
}

TEST(ImageCopyProcessor, MergedCopyRefusesWhatItCannotCopy) {
  auto hsl = MakeTiledImage<HSL16Info>(100, 100, 64, 64);
  auto mask = MakeTiledImage<M8_Info>(100, 100, 64, 64);
  // 100 x 40 is refused as too small, while the 100 x 80 image of the previous test is accepted.
  auto small = MakeTiledImage<RRGGBB8Info>(100, 40, 64, 64);
  // Built without BuildTileLayout, so it has no tiles.
  CImage noTiles(kImageTypeRgb8, 100, 100, 3, false);
  // A block image over the HSL source gives the case of a source whose tiles are blocks.
  auto blocks = std::unique_ptr<CImage>(CreateBlockImage(false, 0));
  blocks->AttachToSource(hsl.get(), false);
  struct Case {
    const char* what;
    CImage* source;
  };
  const Case cases[] = {{"null", nullptr},        {"HSL16", hsl.get()},       {"mask", mask.get()},
                        {"too small", small.get()}, {"no tiles", &noTiles}, {"block tiles", blocks.get()}};
  for (const Case& c : cases) {
    std::unique_ptr<CImage> merged(CopyToMergedRgb8Image(c.source));
    // Every case must give null rather than a partly filled image.
    EXPECT_EQ(merged, nullptr) << c.what;
  }
}

}  // namespace
}  // namespace VLAPIEX
