#include "filterui/view/view_scaling_processors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "filterui/view/view_image.h"
#include "processing/testing/image_fixtures.h"
#include "processing/testing/worker_run.h"

namespace VLAPIEX {
namespace {

using testing::Fill;
using testing::FillRandom;
using testing::Pixel;

template <class Info>
std::unique_ptr<CViewImage<Info>> MakeView(int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight) {
  auto image = std::make_unique<CViewImage<Info>>();
  image->SetFormat(kImageTypeRgb8, Info::kChannels, 8 * Info::kChannels);
  image->SetSize(width, height);
  if (!image->BuildTileLayout(tileWidth, tileHeight, false)) return nullptr;
  image->SetTilesValid(true);
  return image;
}

template <class Info>
std::unique_ptr<CViewImage<Info>> MakeViewLike(const CImage& source, int32_t numerator) {
  auto image = std::make_unique<CViewImage<Info>>();
  image->SetFormat(kImageTypeRgb8, Info::kChannels, 8 * Info::kChannels);
  if (!CImage::RescaleTileLayout(image.get(), &source, numerator, 1024, false)) return nullptr;
  // Untouched pixels read as zero.
  for (int32_t i = 0; i < image->GetTileCount(); ++i) {
    auto* tile = image->GetTypedTile(i);
    std::memset(tile->GetData(), 0, static_cast<size_t>(tile->GetRowStride()) * tile->GetHeight());
  }
  return image;
}

// The pixel bytes of every tile (row padding left out).
template <class Info>
std::vector<uint8_t> PixelBytes(const CViewImage<Info>& image) {
  std::vector<uint8_t> bytes;
  for (int32_t i = 0; i < image.GetTileCount(); ++i) {
    const auto* tile = image.GetTypedTile(i);
    for (int32_t y = 0; y < tile->GetHeight(); ++y) {
      const uint8_t* row = tile->RowAddress(y);
      bytes.insert(bytes.end(), row, row + int64_t{tile->GetWidth()} * Info::kBytesPerPixel);
    }
  }
  return bytes;
}

// The 2 x 2 average rule, evaluated from image coordinates: centre at the source tile's corner plus twice the
// destination position, coordinates clamped into the image, nine samples, or six on the image's last row.
template <class Info>
int32_t ReferenceAverage(const CImage& source, const CImageTile& sourceTile, int32_t j, int32_t i, int channel) {
  const int32_t cx = sourceTile.GetX0() + 2 * j, cy = sourceTile.GetY0() + 2 * i;
  const auto at = [&](int32_t x, int32_t y) {
    x = std::clamp(x, 0, source.GetWidth() - 1);
    y = std::clamp(y, 0, source.GetHeight() - 1);
    return static_cast<int32_t>(Pixel<Info>(source, x, y, channel));
  };
  const bool lastRow = cy + 1 >= source.GetHeight();
  int32_t sum = 0;
  for (int32_t dy = -1; dy <= (lastRow ? 0 : 1); ++dy) {
    for (int32_t dx = -1; dx <= 1; ++dx) sum += at(cx + dx, cy + dy);
  }
  return static_cast<int32_t>(static_cast<float>(sum) / (lastRow ? 6.0f : 9.0f) + 0.5f);
}

template <class Info>
void ExpectAverageRule(const CViewImage<Info>& source, const CViewImage<Info>& destination) {
  for (int32_t t = 0; t < destination.GetTileCount(); ++t) {
    const auto* target = destination.GetTypedTile(t);
    const CImageTile* from = source.GetTile(t);
    for (int32_t i = 0; i < target->GetHeight(); ++i) {
      for (int32_t j = 0; j < target->GetWidth(); ++j) {
        for (int c = 0; c < Info::kChannels; ++c) {
          ASSERT_EQ(*target->ChannelAddress(j, i, c), ReferenceAverage<Info>(source, *from, j, i, c))
              << "tile " << t << " at " << j << ", " << i << " channel " << c;
        }
      }
    }
  }
}

TEST(ViewScaleDown2Average, WorkedExamples) {
  struct Case {
    int32_t size;
    std::function<int32_t(int32_t, int32_t)> value;
    std::vector<int32_t> expected;  // first channel, rows top to bottom
  };
  const Case cases[] = {
      // The bottom row has no row below its centre: six samples.
      {3, [](int32_t x, int32_t y) { return 10 * (1 + x + 3 * y); }, {23, 37, 58, 72}},
      // The bottom row's centre still has a row below it: nine samples.
      {4, [](int32_t x, int32_t y) { return 10 * (x + 4 * y); }, {17, 33, 83, 100}},
  };
  for (const Case& c : cases) {
    auto source = MakeView<RRGGBB8Info>(c.size, c.size, c.size, c.size);
    Fill<RRGGBB8Info>(*source, [&](int32_t x, int32_t y, int channel) { return channel == kRed ? c.value(x, y) : 0; });
    auto destination = MakeViewLike<RRGGBB8Info>(*source, 512);
    ASSERT_EQ(destination->GetWidth(), 2);
    CViewScaleDown2AverageProcessor<RRGGBB8Info> processor;
    processor.RunSequential(source.get(), destination.get(), nullptr, false);
    std::vector<int32_t> got;
    for (int32_t y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < 2; ++x) got.push_back(Pixel<RRGGBB8Info>(*destination, x, y, kRed));
    }
    EXPECT_EQ(got, c.expected) << c.size;
    EXPECT_EQ(Pixel<RRGGBB8Info>(*destination, 1, 1, kGreen), 0);
  }
}

TEST(ViewScaleDown2Average, OnePixelGivesItselfInEveryChannel) {
  auto source = MakeView<RRGGBBAA8Info>(1, 1, 1, 1);
  Fill<RRGGBBAA8Info>(*source, [](int32_t, int32_t, int channel) { return 40 + 50 * channel; });
  auto destination = MakeViewLike<RRGGBBAA8Info>(*source, 512);
  CViewScaleDown2AverageProcessor<RRGGBBAA8Info> processor;
  processor.RunSequential(source.get(), destination.get(), nullptr, false);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(Pixel<RRGGBBAA8Info>(*destination, 0, 0, c), 40 + 50 * c);
}

// Tile layouts with even and odd corners, partial last tiles and odd image sizes, RGB and RGBA (the fourth channel
// is averaged like the others).
TEST(ViewScaleDown2Average, FollowsTheRuleOnEveryLayout) {
  struct Case {
    int32_t width, height, tileWidth, tileHeight;
  };
  const Case cases[] = {{16, 12, 16, 12}, {16, 12, 4, 4},  {10, 10, 5, 5},   {37, 23, 8, 6},
                        {9, 7, 3, 3},     {64, 2, 16, 1},  {1, 9, 1, 4},     {130, 129, 64, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " in " << c.tileWidth << " x "
                                      << c.tileHeight);
    auto rgb = MakeView<RRGGBB8Info>(c.width, c.height, c.tileWidth, c.tileHeight);
    FillRandom<RRGGBB8Info>(*rgb, 7);
    auto rgbHalf = MakeViewLike<RRGGBB8Info>(*rgb, 512);
    CViewScaleDown2AverageProcessor<RRGGBB8Info>().RunSequential(rgb.get(), rgbHalf.get(), nullptr, false);
    ExpectAverageRule(*rgb, *rgbHalf);

    auto rgba = MakeView<RRGGBBAA8Info>(c.width, c.height, c.tileWidth, c.tileHeight);
    FillRandom<RRGGBBAA8Info>(*rgba, 8);
    auto rgbaHalf = MakeViewLike<RRGGBBAA8Info>(*rgba, 512);
    CViewScaleDown2AverageProcessor<RRGGBBAA8Info>().RunSequential(rgba.get(), rgbaHalf.get(), nullptr, false);
    ExpectAverageRule(*rgba, *rgbaHalf);
  }
}

TEST(ViewScaleDown2Average, EvenTileCornersGiveTheSingleTileResult) {
  auto whole = MakeView<RRGGBB8Info>(24, 20, 24, 20);
  auto tiled = MakeView<RRGGBB8Info>(24, 20, 8, 6);
  FillRandom<RRGGBB8Info>(*whole, 3);
  Fill<RRGGBB8Info>(*tiled, [&](int32_t x, int32_t y, int c) { return Pixel<RRGGBB8Info>(*whole, x, y, c); });
  auto wholeHalf = MakeViewLike<RRGGBB8Info>(*whole, 512);
  auto tiledHalf = MakeViewLike<RRGGBB8Info>(*tiled, 512);
  CViewScaleDown2AverageProcessor<RRGGBB8Info> processor;
  processor.RunSequential(whole.get(), wholeHalf.get(), nullptr, false);
  processor.RunSequential(tiled.get(), tiledHalf.get(), nullptr, false);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 12; ++x) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(Pixel<RRGGBB8Info>(*tiledHalf, x, y, c), Pixel<RRGGBB8Info>(*wholeHalf, x, y, c)) << x << ", " << y;
      }
    }
  }
}

TEST(ViewScaleDownNN, PicksInsideEachBlock) {
  struct Case {
    int32_t scale;
    int32_t sourceSize;
    int32_t destinationSize;
    std::vector<int32_t> columns;  // source column picked by each destination column
  };
  const Case cases[] = {
      {512, 8, 4, {0, 2, 4, 6}},
      {256, 16, 4, {1, 5, 9, 13}},
      {128, 32, 4, {3, 11, 19, 27}},
      // The last block is cut to 3 pixels by the tile's edge: its column 2.
      {128, 19, 3, {3, 11, 18}},
      {64, 16, 1, {7}},
  };
  for (const Case& c : cases) {
    for (int channels : {3, 4}) {
      SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " source " << c.sourceSize << " channels "
                                        << channels);
      const auto run = [&](auto info) {
        using Info = decltype(info);
        auto source = MakeView<Info>(c.sourceSize, c.sourceSize, c.sourceSize, c.sourceSize);
        Fill<Info>(*source, [](int32_t x, int32_t y, int channel) { return (x + 32 * y + 64 * channel) & 255; });
        auto destination = MakeView<Info>(c.destinationSize, c.destinationSize, c.destinationSize, c.destinationSize);
        CViewScaleDownNNProcessor<Info> processor;
        void* context = processor.Prepare(source.get(), destination.get(), &c.scale);
        processor.ProcessTile(source->GetTile(0), destination->GetTile(0), context, nullptr);
        processor.FreeContext(context);
        for (int32_t i = 0; i < c.destinationSize; ++i) {
          for (int32_t j = 0; j < c.destinationSize; ++j) {
            const int32_t x = c.columns[static_cast<size_t>(j)], y = c.columns[static_cast<size_t>(i)];
            for (int channel = 0; channel < Info::kChannels; ++channel) {
              ASSERT_EQ(Pixel<Info>(*destination, j, i, channel), (x + 32 * y + 64 * channel) & 255)
                  << j << ", " << i;
            }
          }
        }
      };
      if (channels == 3) {
        run(RRGGBB8Info{});
      } else {
        run(RRGGBBAA8Info{});
      }
    }
  }
}

TEST(ViewCopy, CopiesRowsAndStopsAtTheEighthRowAfterACancel) {
  auto source = MakeView<RRGGBB8Info>(5, 20, 5, 20);
  Fill<RRGGBB8Info>(*source, [](int32_t x, int32_t y, int c) { return 1 + x + 10 * y + c; });
  auto destination = MakeViewLike<RRGGBB8Info>(*source, 1024);
  CViewCopyProcessor<RRGGBB8Info> processor;

  processor.RunSequential(source.get(), destination.get(), nullptr, false);
  EXPECT_EQ(PixelBytes(*destination), PixelBytes(*source));
  EXPECT_TRUE(destination->GetTile(0)->IsValid());

  // The flag is raised while row 1 is copied: it is the first byte of the destination's row 1 (an atomic byte has
  // the layout of a byte), which the copy of row 1 makes non-zero. The kernel looks after rows 0, 8, 16, ...
  auto cancelled = MakeViewLike<RRGGBB8Info>(*source, 1024);
  auto* target = cancelled->GetTypedTile(0);
  const auto* flag = reinterpret_cast<const CancelFlag*>(target->RowAddress(1));
  void* context = processor.Prepare(source.get(), cancelled.get(), nullptr);
  processor.ProcessTile(source->GetTile(0), target, context, flag);
  processor.FreeContext(context);
  for (int32_t y = 0; y < 20; ++y) {
    EXPECT_EQ(Pixel<RRGGBB8Info>(*cancelled, 4, y, kRed), y <= 8 ? Pixel<RRGGBB8Info>(*source, 4, y, kRed) : 0)
        << y;
  }
}

TEST(ViewScaleDownBilinear, FactoryMatchesTheChannelCount) {
  EXPECT_NE(dynamic_cast<CViewScaleDownBilinearProcessor<RRGGBB8Info>*>(CreateViewScaleDownBilinearProcessor(3).get()),
            nullptr);
  EXPECT_NE(
      dynamic_cast<CViewScaleDownBilinearProcessor<RRGGBBAA8Info>*>(CreateViewScaleDownBilinearProcessor(4).get()),
      nullptr);
  EXPECT_EQ(CreateViewScaleDownBilinearProcessor(1), nullptr);
}

// A valid display image of random pixels in a preset layout of host images, or in 100 x 70 tiles for layout -1.
template <class Info>
std::unique_ptr<CViewImage<Info>> MakeRandomView(int32_t width, int32_t height, int layout, uint32_t seed) {
  auto image = std::make_unique<CViewImage<Info>>();
  image->SetFormat(kImageTypeRgb8, Info::kChannels, 8 * Info::kChannels);
  image->SetSize(width, height);
  if (!(layout >= 0 ? image->BuildPresetTileLayout(layout, false) : image->BuildTileLayout(100, 70, false))) {
    return nullptr;
  }
  image->SetTilesValid(true);
  FillRandom<Info>(*image, seed);
  return image;
}

// At 1024 the display bilinear copies rows where the filter would compute them; the bytes must be the filter's
// on every layout (partial last tiles, neighbours that the filter reads across borders) in both formats, at 1024
// and at scales beside it, which still filter.
template <class Info>
void ExpectFilterBytes(int32_t width, int32_t height, int layout) {
  auto source = MakeRandomView<Info>(width, height, layout, 23);
  ASSERT_NE(source, nullptr);
  for (int32_t scale : {1024, 1023, 512}) {
    SCOPED_TRACE(::testing::Message() << "scale " << scale);
    auto viaView = MakeViewLike<Info>(*source, scale);
    auto viaFilter = MakeViewLike<Info>(*source, scale);
    ASSERT_NE(viaView, nullptr);
    CViewScaleDownBilinearProcessor<Info> view;
    CScaleDownBilinearProcessor<CViewImageTile<Info>, CViewImageTile<Info>> filter;
    view.RunSequential(source.get(), viaView.get(), &scale, false);
    filter.RunSequential(source.get(), viaFilter.get(), &scale, false);
    EXPECT_EQ(PixelBytes(*viaView), PixelBytes(*viaFilter));
    if (scale == 1024) {
      EXPECT_EQ(PixelBytes(*viaView), PixelBytes(*source));
    }
  }
}

TEST(ViewScaleDownBilinear, FullScaleWritesTheFilterBytes) {
  struct Case {
    int32_t width, height;
    int layout;  // preset layout, or -1 for 100 x 70 tiles
  };
  const Case cases[] = {{1, 1, -1}, {333, 211, -1}, {1201, 1000, 0}, {1100, 1301, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " layout " << c.layout);
    ExpectFilterBytes<RRGGBB8Info>(c.width, c.height, c.layout);
    ExpectFilterBytes<RRGGBBAA8Info>(c.width, c.height, c.layout);
  }
}

// A stop raised while a row is copied ends the tile after that row; the rows below keep what they held.
TEST(ViewScaleDownBilinear, FullScaleCopyStopsAfterTheRowDuringWhichTheFlagRose) {
  auto source = MakeView<RRGGBB8Info>(6, 12, 6, 12);
  Fill<RRGGBB8Info>(*source, [](int32_t x, int32_t y, int c) { return 1 + x + 10 * y + c; });
  auto destination = MakeViewLike<RRGGBB8Info>(*source, 1024);
  auto* target = destination->GetTypedTile(0);
  // The flag is the first byte of the destination's row 3, which the copy of row 3 makes non-zero.
  const auto* flag = reinterpret_cast<const CancelFlag*>(target->RowAddress(3));
  CViewScaleDownBilinearProcessor<RRGGBB8Info> processor;
  const int32_t scale = 1024;
  void* context = processor.Prepare(source.get(), destination.get(), &scale);
  EXPECT_FALSE(processor.ProcessTile(source->GetTile(0), target, context, flag));
  processor.FreeContext(context);
  for (int32_t y = 0; y < 12; ++y) {
    EXPECT_EQ(Pixel<RRGGBB8Info>(*destination, 5, y, kBlue), y <= 3 ? Pixel<RRGGBB8Info>(*source, 5, y, kBlue) : 0)
        << y;
  }
}

// Every processor on worker threads writes the same bytes as on the calling thread, on odd sizes with partial
// last tiles and on the preset layouts of host images, at every scale the viewer and the pyramids use.
template <class Info>
void ExpectThreadedEqualsSequential(CImageProcessor& processor, int32_t numerator, int32_t parameter,
                                    const CViewImage<Info>& source) {
  auto sequential = MakeViewLike<Info>(source, numerator);
  auto threaded = MakeViewLike<Info>(source, numerator);
  ASSERT_NE(sequential, nullptr);
  ASSERT_EQ(sequential->GetTileCount(), source.GetTileCount());
  auto* input = const_cast<CViewImage<Info>*>(&source);
  processor.RunSequential(input, sequential.get(), &parameter, false);
  testing::RunOnWorkers(processor, input, threaded.get(), &parameter, 3);
  EXPECT_EQ(PixelBytes(*threaded), PixelBytes(*sequential));
  EXPECT_TRUE(threaded->AreAllTilesValid());
}

template <class Info>
void ThreadedRuns(int32_t width, int32_t height, int layout) {
  auto source = MakeRandomView<Info>(width, height, layout, 11);
  ASSERT_NE(source, nullptr);
  {
    CViewCopyProcessor<Info> copy;
    ExpectThreadedEqualsSequential(copy, 1024, 1024, *source);
  }
  {
    CViewScaleDown2AverageProcessor<Info> average;
    ExpectThreadedEqualsSequential(average, 512, 512, *source);
  }
  for (int32_t scale : {512, 256, 128, 64}) {
    CViewScaleDownNNProcessor<Info> nearest;
    ExpectThreadedEqualsSequential(nearest, scale, scale, *source);
  }
  for (int32_t scale : {1024, 1000, 768, 600, 513, 512}) {
    CViewScaleDownBilinearProcessor<Info> bilinear;
    ExpectThreadedEqualsSequential(bilinear, scale, scale, *source);
  }
}

TEST(ViewScalingProcessors, ThreadedRunsEqualSequentialRuns) {
  struct Case {
    int32_t width, height;
    int layout;  // preset layout, or -1 for 100 x 70 tiles
  };
  const Case cases[] = {{333, 211, -1}, {1201, 1000, 0}, {1700, 900, 1}, {1100, 1301, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " layout " << c.layout);
    ThreadedRuns<RRGGBB8Info>(c.width, c.height, c.layout);
    ThreadedRuns<RRGGBBAA8Info>(c.width, c.height, c.layout);
  }
}

}  // namespace
}  // namespace VLAPIEX
