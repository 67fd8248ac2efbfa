/*
 * Tests view images from a picture: the reduce scale, the size and pixels of reduced and whole
 * views, that a picture over one buffer and a tiled picture give the same pixels, which arguments
 * give null, and the one-tile destination rule of the region copy. Each test builds its pictures
 * with the fixtures and compares values read back with Pixel.
 */
#include "retouch/engine/make_view_image.h"

#include <gtest/gtest.h>

#include <memory>

#include "processing/testing/image_fixtures.h"

namespace VLAPIEX {
namespace {

using testing::Fill;
using testing::MakeTiledImage;
using testing::Pixel;

TEST(MakeViewImageTest, ScaleFollowsTheLongerSide) {
  struct Case {
    int32_t width, height, size, scale;
  };
  // Worked: 600/150 = 4 gives 1024/4 = 256; 600/100 = 6 gives 170.67 + 0.5, truncated to 171 and
  // made even as 170; 1000/300 gives 307.7, then 307, then 306.
  const Case cases[] = {{600, 400, 150, 256}, {600, 400, 100, 170}, {400, 600, 100, 170}, {1000, 500, 300, 306}};
  for (const Case& c : cases) EXPECT_EQ(ViewImageScale(c.width, c.height, c.size), c.scale) << c.size;
}

TEST(MakeViewImageTest, ReducesTheRectangleOrKeepsItWhole) {
  auto picture = MakeTiledImage<RRGGBB8Info>(800, 500, 128, 128);
  Fill<RRGGBB8Info>(*picture, [](int32_t x, int32_t y, int c) { return (x + 2 * y + 50 * c) % 256; });
  const ImageRect rect{100, 50, 700, 450};
  // A 600 x 400 rectangle at size 150 gets scale 256, so 600 * 256 / 1024 = 150 by 400 * 256 /
  // 1024 = 100.
  std::unique_ptr<CImage> reduced(MakeViewImage(picture.get(), rect, 150));
  ASSERT_NE(reduced, nullptr);
  EXPECT_EQ(reduced->GetTileCount(), 1);
  EXPECT_EQ(reduced->GetWidth(), 150);
  EXPECT_EQ(reduced->GetHeight(), 100);
  // A size of 1000 is not below both sides, so the rectangle is only copied and each pixel must
  // equal the picture's at an offset of (100, 50).
  std::unique_ptr<CImage> whole(MakeViewImage(picture.get(), rect, 1000));
  ASSERT_NE(whole, nullptr);
  ASSERT_EQ(whole->GetWidth(), 600);
  ASSERT_EQ(whole->GetHeight(), 400);
  for (int32_t y = 0; y < 400; y += 7) {
    for (int32_t x = 0; x < 600; x += 5) {
      for (int c = 0; c < 3; ++c) ASSERT_EQ(Pixel<RRGGBB8Info>(*whole, x, y, c), Pixel<RRGGBB8Info>(*picture, x + 100, y + 50, c));
    }
  }
  // Four-channel pictures give four-channel view images.
  auto rgba = MakeTiledImage<RRGGBBAA8Info>(300, 300, 128, 128);
  // Each channel is constant, so bilinear averaging keeps the alpha at its filled value.
  Fill<RRGGBBAA8Info>(*rgba, [](int32_t, int32_t, int c) { return 30 * c; });
  std::unique_ptr<CImage> view(MakeViewImage(rgba.get(), ImageRect{0, 0, 300, 300}, 64));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetChannelCount(), 4);
  EXPECT_EQ(Pixel<RRGGBBAA8Info>(*view, 10, 10, kAlpha), 90);
}

// A picture whose tiles view one whole-image buffer (the program's photo) is scaled down from where it lies, to the
// same pixels as from a picture of tiles of their own.
TEST(MakeViewImageTest, APictureOverOneBufferGivesWhatATiledOneGives) {
  // The (x * y) % 13 term makes the pixels uneven, so the two reduce paths only agree if they read
  // the same bytes.
  const auto value = [](int32_t x, int32_t y, int c) { return (x * 7 + 3 * y + 50 * c + (x * y) % 13) % 256; };
  auto tiled = MakeTiledImage<RRGGBB8Info>(800, 500, 128, 128);
  Fill<RRGGBB8Info>(*tiled, value);
  CImage whole(kImageTypeRgb8, 800, 500, 3, false);
  ASSERT_TRUE(whole.HasWholeImageBuffer());
  // Tiles over the whole buffer send MakeViewImage down its path that reads in place instead of
  // copying.
  ASSERT_TRUE(whole.BuildTileLayout(128, 128, true));
  whole.SetTilesValid(true);
  Fill<RRGGBB8Info>(whole, value);
  // The inner rectangle checks the offset into the buffer from rect.top and rect.left.
  for (const ImageRect& rect : {ImageRect{0, 0, 800, 500}, ImageRect{100, 50, 700, 450}}) {
    std::unique_ptr<CImage> fromTiles(MakeViewImage(tiled.get(), rect, 150));
    std::unique_ptr<CImage> fromBuffer(MakeViewImage(&whole, rect, 150));
    ASSERT_NE(fromTiles, nullptr);
    ASSERT_NE(fromBuffer, nullptr);
    ASSERT_EQ(fromBuffer->GetWidth(), fromTiles->GetWidth());
    ASSERT_EQ(fromBuffer->GetHeight(), fromTiles->GetHeight());
    for (int32_t y = 0; y < fromTiles->GetHeight(); ++y) {
      for (int32_t x = 0; x < fromTiles->GetWidth(); ++x) {
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(Pixel<RRGGBB8Info>(*fromBuffer, x, y, c), Pixel<RRGGBB8Info>(*fromTiles, x, y, c)) << x << "," << y;
      }
    }
  }
}

TEST(MakeViewImageTest, BadArgumentsGiveNothing) {
  auto picture = MakeTiledImage<RRGGBB8Info>(300, 200, 128, 128);
  // Null picture, all-zero rectangle, size 15, width past the picture, and right left of left each
  // give null.
  EXPECT_EQ(MakeViewImage(nullptr, ImageRect{0, 0, 100, 100}, 50), nullptr);
  EXPECT_EQ(MakeViewImage(picture.get(), ImageRect{0, 0, 0, 0}, 50), nullptr);
  EXPECT_EQ(MakeViewImage(picture.get(), ImageRect{0, 0, 100, 100}, 15), nullptr);
  EXPECT_EQ(MakeViewImage(picture.get(), ImageRect{0, 0, 301, 100}, 50), nullptr);
  EXPECT_EQ(MakeViewImage(picture.get(), ImageRect{10, 10, 5, 50}, 50), nullptr);
}

TEST(MakeViewImageTest, CopyNeedsADestinationOfOneTile) {
  auto picture = MakeTiledImage<RRGGBB8Info>(300, 200, 128, 128);
  Fill<RRGGBB8Info>(*picture, [](int32_t, int32_t, int) { return 200; });
  auto twoTiles = MakeTiledImage<RRGGBB8Info>(200, 100, 100, 100);
  Fill<RRGGBB8Info>(*twoTiles, [](int32_t, int32_t, int) { return 3; });
  // The destination has two 100 x 100 tiles, so nothing is copied and its pixels keep 3.
  CopyRegionToImageRGB8(picture.get(), twoTiles.get(), ImageRect{0, 0, 200, 100});
  EXPECT_EQ(Pixel<RRGGBB8Info>(*twoTiles, 10, 10, kRed), 3);
  auto oneTile = MakeTiledImage<RRGGBB8Info>(200, 100, 200, 100);
  CopyRegionToImageRGB8(picture.get(), oneTile.get(), ImageRect{50, 50, 250, 150});
  // The last pixel comes from the picture's (249, 149), in a different 128 x 128 tile than the
  // rectangle's first row and column.
  EXPECT_EQ(Pixel<RRGGBB8Info>(*oneTile, 199, 99, kRed), 200);
}

}  // namespace
}  // namespace VLAPIEX
