/*
 * Exercises the provider on real engine images. It covers progress with and without a recording
 * batch, and pixel reads from a tiled 16-bit whole-buffer image, a display image and a padded tile
 * that owns its pixels. It also draws a display tile onto an in-memory surface. Each provider has
 * no open image, so only calls that need none are tried.
 */
#include "standalone/image_standalone_data_provider.h"

#include <gtest/gtest.h>

#include <memory>

#include "controls/win_control_dc.h"
#include "filterui/view/view_image.h"
#include "image/image.h"
#include "platform/gfx/device_context.h"
#include "platform/gfx/surface.h"

namespace {

// A batch whose cancel answer is a plain flag and which keeps every reported percent in order.
class RecordingProgress : public CBatchProgress {
 public:
  bool IsBatchCancelled() override { return cancelled; }
  void SetBatchProgress(int percent) override { reported.push_back(percent); }
  bool cancelled = false;
  std::vector<int> reported;
};

TEST(ImageStandaloneDataProvider, ReportsProgressPerTileUntilCancelled) {
  CImageStandaloneDataProvider provider(nullptr, CImageStandaloneDataProvider::kFullImage);
  EXPECT_TRUE(provider.ReportProgress(0, 4)) << "without a batch";
  RecordingProgress progress;
  provider.SetBatch(&progress);
  const struct {
    int index, count;
    bool result;
  } cases[] = {{0, 4, true}, {2, 4, true}, {5, 4, true}, {-1, 4, false}, {0, 0, false}, {0, 3, true}};
  for (const auto& c : cases) EXPECT_EQ(provider.ReportProgress(c.index, c.count), c.result) << c.index;
  // Only the four accepted calls reach the batch.
  EXPECT_EQ(progress.reported, (std::vector<int>{25, 75, 100, 33}));
  progress.cancelled = true;
  // Once cancelled, even valid arguments return false.
  EXPECT_FALSE(provider.ReportProgress(0, 4));
}

TEST(ImageStandaloneDataProvider, ReadsTheHighBytesOfTheTileThatHoldsThePoint) {
  // A 16-bit image over its own buffer, in host tiles of up to 1024 pixels: columns 0-1023 and 1024-2099.
  VLAPIEX::CImage image(VLAPIEX::kImageTypeRgb16, 2100, 300, 3, false);
  ASSERT_NE(image.GetBuffer(), nullptr);
  ASSERT_TRUE(image.BuildPresetTileLayout(2, true));
  ASSERT_GE(image.GetTileCount(), 2);
  auto put = [&](int x, int y, uint16_t r, uint16_t g, uint16_t b) {
    // Each pixel is three 16-bit samples, 6 bytes, placed by the image's row stride.
    auto* pixel = reinterpret_cast<uint16_t*>(image.GetBuffer() + int64_t{image.GetRowStride()} * y + x * 6);
    pixel[0] = r, pixel[1] = g, pixel[2] = b;
  };
  // The last column of each tile, so the read must find the second tile for the second pixel.
  put(1023, 10, 0x1234, 0x5678, 0x9ABC);
  put(2099, 299, 0xFF00, 0x0100, 0x0200);
  CImageStandaloneDataProvider provider(nullptr, CImageStandaloneDataProvider::kFullImage);
  const struct {
    ImagePoint point;
    int32_t colour;
  } cases[] = {{{1023, 10}, 0x12569A}, {{2099, 299}, 0xFF0102}, {{2100, 10}, -1}, {{5, 300}, -1}};
  for (const auto& c : cases) {
    int32_t colour = -1;
    provider.ReadPixel(&image, c.point, colour);
    EXPECT_EQ(colour, c.colour) << c.point.x << "," << c.point.y;
  }
}

TEST(ImageStandaloneDataProvider, ReadsDisplayImagePixelsByTheirChannels) {
  // The viewer samples its display images through the provider: red, green and blue whatever their byte order.
  std::unique_ptr<VLAPIEX::CImage> view = VLAPIEX::CreateViewImage(3);
  view->SetSize(2, 1);
  ASSERT_TRUE(view->BuildTileLayout(2, 1, false));
  auto* tile = dynamic_cast<VLAPIEX::CViewImageTileRGB8*>(view->GetTile(0));
  ASSERT_NE(tile, nullptr);
  *tile->ChannelAddress(1, 0, VLAPIEX::kRed) = 0xD0;
  *tile->ChannelAddress(1, 0, VLAPIEX::kGreen) = 0x8A;
  *tile->ChannelAddress(1, 0, VLAPIEX::kBlue) = 0x6A;
  CImageStandaloneDataProvider provider(nullptr, CImageStandaloneDataProvider::kPreview);
  int32_t colour = -1;
  provider.ReadPixel(view.get(), ImagePoint{1, 0}, colour);
  // Red 0xD0, green 0x8A and blue 0x6A pack as red x 65536 + green x 256 + blue.
  EXPECT_EQ(colour, 0xD08A6A);
}

TEST(ImageStandaloneDataProvider, StepsOverTheRowPaddingOfTilesWithPixelsOfTheirOwn) {
  // Five 8-bit RGB pixels make 15 bytes a row, padded to 16 in a tile that owns its pixels.
  VLAPIEX::CImage image(VLAPIEX::kImageTypeRgb8, 5, 3, 3, false);
  // Without a whole-image buffer the tile's data is its own, so the reader pads the row stride
  // itself.
  ASSERT_EQ(image.GetBuffer(), nullptr);
  ASSERT_TRUE(image.BuildTileLayout(5, 3, false));
  ASSERT_EQ(image.GetTileCount(), 1);
  // Pixel (4, 2) lies at 2 x 16 + 4 x 3 = byte 44 of the tile.
  uint8_t* pixel = image.GetTile(0)->GetData() + 2 * 16 + 4 * 3;
  pixel[0] = 0x11, pixel[1] = 0x22, pixel[2] = 0x33;
  CImageStandaloneDataProvider provider(nullptr, CImageStandaloneDataProvider::kFullImage);
  int32_t colour = -1;
  provider.ReadPixel(&image, ImagePoint{4, 2}, colour);
  EXPECT_EQ(colour, 0x112233);
}

TEST(ImageStandaloneDataProvider, DrawsADisplayTileThroughItsCachedBitmap) {
  // A 3 x 2 display tile: red on the left, blue elsewhere (rows of blue, green, red bytes padded to 4).
  std::unique_ptr<VLAPIEX::CImage> view = VLAPIEX::CreateViewImage(3);
  view->SetSize(3, 2);
  ASSERT_TRUE(view->BuildTileLayout(3, 2, false));
  auto* tile = dynamic_cast<VLAPIEX::CViewImageTileRGB8*>(view->GetTile(0));
  ASSERT_NE(tile, nullptr);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      *tile->ChannelAddress(x, y, VLAPIEX::kRed) = x == 0 ? 255 : 0;
      *tile->ChannelAddress(x, y, VLAPIEX::kGreen) = 0;
      *tile->ChannelAddress(x, y, VLAPIEX::kBlue) = x == 0 ? 0 : 255;
    }
  }
  // The 3 x 2 tile is stretched over 30 x 20, so each tile pixel covers 10 x 10.
  vl::gfx::Surface surface(30, 20);
  vl::gfx::DeviceContext target(&surface);
  WinControlDC dc(nullptr);
  dc.SetTarget(&target);
  CImageStandaloneDataProvider provider(nullptr, CImageStandaloneDataProvider::kPreview);
  EXPECT_EQ(provider.DrawPreview(&dc, tile, nullptr, ImageRectF{0, 0, 30, 20}, false), &dc);
  // Point (4, 10) falls in tile column 0 and point (25, 10) in column 2.
  EXPECT_EQ(surface.ColorAt(4, 10), vl::gfx::MakeRgb(255, 0, 0));
  EXPECT_EQ(surface.ColorAt(25, 10), vl::gfx::MakeRgb(0, 0, 255));
  // The bitmap is kept and used again; rebuild makes a new one from the pixels.
  vl::gfx::Surface* cached = tile->GetBitmap(0);
  ASSERT_NE(cached, nullptr);
  provider.DrawPreview(&dc, tile, nullptr, ImageRectF{0, 0, 30, 20}, false);
  EXPECT_EQ(tile->GetBitmap(0), cached);
  *tile->ChannelAddress(2, 1, VLAPIEX::kGreen) = 255;
  EXPECT_EQ(provider.DrawPreview(&dc, tile, nullptr, ImageRectF{0, 0, 30, 20}, true), &dc);
  EXPECT_EQ(surface.ColorAt(25, 15), vl::gfx::MakeRgb(0, 255, 255));
  // Not the toolkit's context, or a tile without pixels: nothing is drawn.
  EXPECT_EQ(provider.DrawPreview(nullptr, tile, nullptr, ImageRectF{0, 0, 30, 20}, false), nullptr);
}

}  // namespace
