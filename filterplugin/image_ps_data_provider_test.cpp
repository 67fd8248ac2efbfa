// Colour picking through the host's provider: the pixel under a point, from the viewer's display images and from
// the working images, by their channels.
#include "filterplugin/image_ps_data_provider.h"

#include <gtest/gtest.h>

#include <memory>

#include "filterui/view/view_image.h"
#include "image/image.h"

namespace velourette {
namespace {

// The viewer samples its display images (8-bit rows padded to 4 bytes, blue, green and red in memory).
TEST(ImagePSDataProvider, ReadsDisplayImagePixelsByTheirChannels) {
  std::unique_ptr<VLAPIEX::CImage> view = VLAPIEX::CreateViewImage(3);
  view->SetSize(3, 2);
  ASSERT_TRUE(view->BuildTileLayout(3, 2, false));
  auto* tile = dynamic_cast<VLAPIEX::CViewImageTileRGB8*>(view->GetTile(0));
  ASSERT_NE(tile, nullptr);
  *tile->ChannelAddress(2, 1, VLAPIEX::kRed) = 0xD0;
  *tile->ChannelAddress(2, 1, VLAPIEX::kGreen) = 0x8A;
  *tile->ChannelAddress(2, 1, VLAPIEX::kBlue) = 0x6A;
  CImagePSDataProvider provider(nullptr, nullptr);
  int32_t colour = -1;
  provider.ReadPixel(view.get(), ImagePoint{2, 1}, colour);
  EXPECT_EQ(colour, 0xD08A6A);
}

// A 16-bit working image gives the high bytes; a point on the edge two tiles share comes from the earlier one,
// and one on the image's bottom edge from its last row.
TEST(ImagePSDataProvider, ReadsTheHighBytesOfTheEarlierTileThatHoldsThePoint) {
  VLAPIEX::CImage image(VLAPIEX::kImageTypeRgb16, 2100, 300, 3, false);
  ASSERT_TRUE(image.BuildPresetTileLayout(2, true));
  ASSERT_GE(image.GetTileCount(), 2);
  ASSERT_EQ(image.GetTile(0)->GetX1(), 1024);
  auto put = [&](int x, int y, uint16_t r, uint16_t g, uint16_t b) {
    auto* pixel = reinterpret_cast<uint16_t*>(image.GetBuffer() + int64_t{image.GetRowStride()} * y + x * 6);
    pixel[0] = r, pixel[1] = g, pixel[2] = b;
  };
  put(1023, 10, 0x1234, 0x5678, 0x9ABC);
  put(1024, 10, 0xFF00, 0x0100, 0x0200);
  CImagePSDataProvider provider(nullptr, nullptr);
  const struct {
    ImagePoint point;
    int32_t colour;
  } cases[] = {{{1023, 10}, 0x12569A}, {{1024, 10}, 0x12569A}, {{1025, 10}, 0}, {{5, 300}, 0}};
  for (const auto& c : cases) {
    int32_t colour = -1;
    provider.ReadPixel(&image, c.point, colour);
    EXPECT_EQ(colour, c.colour) << c.point.x << "," << c.point.y;
  }
}

}  // namespace
}  // namespace velourette
