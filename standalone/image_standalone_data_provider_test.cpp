#include "standalone/image_standalone_data_provider.h"

#include <gtest/gtest.h>

#include "image/image.h"

namespace {

class RecordingProgress : public CBatchProgress {
 public:
  bool IsBatchCancelled() override { return cancelled; }
  void SetBatchProgress(int percent) override { reported.push_back(percent); }
  bool cancelled = false;
  std::vector<int> reported;
};

TEST(ImageStandaloneDataProvider, ReportsProgressPerTileUntilCancelled) {
  CImageStandaloneDataProvider provider(nullptr, CImageStandaloneDataProvider::kFullImage);
  EXPECT_TRUE(provider.ReportProgress(0, 4)) << "without a dialog";
  RecordingProgress progress;
  provider.SetProgressDialog(&progress);
  const struct {
    int index, count;
    bool result;
  } cases[] = {{0, 4, true}, {2, 4, true}, {5, 4, true}, {-1, 4, false}, {0, 0, false}, {0, 3, true}};
  for (const auto& c : cases) EXPECT_EQ(provider.ReportProgress(c.index, c.count), c.result) << c.index;
  EXPECT_EQ(progress.reported, (std::vector<int>{25, 75, 100, 33}));
  progress.cancelled = true;
  EXPECT_FALSE(provider.ReportProgress(0, 4));
}

TEST(ImageStandaloneDataProvider, ReadsTheHighBytesOfTheTileThatHoldsThePoint) {
  // A 16-bit image over its own buffer, in host tiles of up to 1024 pixels: columns 0-1023 and 1024-2099.
  VLAPIEX::CImage image(VLAPIEX::kImageTypeRgb16, 2100, 300, 3, false);
  ASSERT_NE(image.GetBuffer(), nullptr);
  ASSERT_TRUE(image.BuildPresetTileLayout(2, true));
  ASSERT_GE(image.GetTileCount(), 2);
  auto put = [&](int x, int y, uint16_t r, uint16_t g, uint16_t b) {
    auto* pixel = reinterpret_cast<uint16_t*>(image.GetBuffer() + int64_t{image.GetRowStride()} * y + x * 6);
    pixel[0] = r, pixel[1] = g, pixel[2] = b;
  };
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

}  // namespace
