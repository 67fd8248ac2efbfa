// The host's provider: tiles read straight into working tiles as the transfer buffers read them, and colour picking
// (the pixel under a point, from the viewer's display images and from the working images, by their channels).
#include "filterplugin/image_ps_data_provider.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/memory_allocator.h"
#include "filterplugin/image_tile_data.h"
#include "filterplugin/plugin_call.h"
#include "filterui/view/view_image.h"
#include "image/image.h"

namespace velourette {
namespace {

// A 16-bit RGB document of the host's range, each plane served where it is held, as vl-host serves it. advanceState
// takes no argument: the document being served is the one made last.
struct SixteenBitDocument {
  static constexpr int32_t kWidth = 80;
  static constexpr int32_t kHeight = 30;
  SixteenBitDocument() {
    current = this;
    // The values whose conversion rounds (63, 64, 127, 128 at 8 bits), the ends of the range and a pattern.
    const uint16_t special[] = {0, 1, 63, 64, 127, 128, 16384, 32767, 32768};
    for (int plane = 0; plane < 3; ++plane) {
      planes[plane].resize(kWidth * kHeight);
      for (int32_t i = 0; i < kWidth * kHeight; ++i) {
        planes[plane][i] =
            i % 4 == 0 ? special[(i / 4 + plane) % 9] : static_cast<uint16_t>((i * 977 + plane * 331) % 32769);
      }
    }
    record.depth = 16;
    record.imageMode = kImageModeRGB48;
    record.planes = 3;
    record.filterRect = HostRect16{0, 0, kHeight, kWidth};
    record.advanceState = &Serve;
  }
  static int16_t Serve() {
    FilterRecord& r = current->record;
    r.inData = current->planes[r.inLoPlane].data() + r.inRect.top * kWidth + r.inRect.left;
    r.inRowBytes = kWidth * 2;
    r.inColumnBytes = r.inPlaneBytes = 2;
    return kHostNoError;
  }
  static inline SixteenBitDocument* current = nullptr;
  std::vector<uint16_t> planes[3];
  FilterRecord record{};
};

// A 16-bit document read straight into 16-bit working tiles and into 8-bit ones gives what the transfer buffers give
// for it, sample for sample.
TEST(ImagePSDataProvider, ReadsSixteenBitTilesStraightAsThroughTheTransferBuffers) {
  SixteenBitDocument document;
  int16_t result = 0;
  CPluginCall call(kFilterSelectorStart, &document.record, &result);
  CImagePSDataProvider provider(&call, nullptr);
  ASSERT_TRUE(provider.ReadsStraightIntoTiles());
  // Inside the document, of the smallest size a small working image takes.
  const ImageRect rect{3, 2, 3 + 70, 2 + 26};
  CGenericMemoryAllocator allocator;
  for (const bool eightBit : {false, true}) {
    SCOPED_TRACE(eightBit ? "8-bit tiles" : "16-bit tiles");
    CImageTileData planes(&allocator);
    ASSERT_TRUE(provider.ReadTile(planes, rect, eightBit));
    VLAPIEX::CImage image(eightBit ? VLAPIEX::kImageTypeRgb8 : VLAPIEX::kImageTypeRgb16, 70, 26, 3, true);
    ASSERT_TRUE(image.BuildPresetTileLayout(2, true));
    const auto compare = [&](const auto& tile) {
      ASSERT_TRUE(provider.ReadTileInto(tile, rect));
      using Sample = std::remove_reference_t<decltype(*tile.ChannelRow(0, 0))>;
      const auto* expected = reinterpret_cast<const Sample*>(planes.GetColourPlanes());
      for (int plane = 0; plane < 3; ++plane) {
        for (int32_t y = 0; y < 26; ++y) {
          for (int32_t x = 0; x < 70; ++x) {
            ASSERT_EQ(tile.ChannelRow(y, plane)[x * tile.kSampleStep], expected[(plane * 26 + y) * 70 + x])
                << "plane " << plane << " at " << x << "," << y;
          }
        }
      }
    };
    if (eightBit) {
      compare(dynamic_cast<const VLAPIEX::CPlainTile<VLAPIEX::RRGGBB8Info>&>(*image.GetTile(0)));
    } else {
      compare(dynamic_cast<const VLAPIEX::CPlainTile<VLAPIEX::RRGGBB16Info>&>(*image.GetTile(0)));
    }
  }
}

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
