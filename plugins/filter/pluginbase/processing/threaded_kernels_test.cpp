// The kernels on worker threads: every processor run tile by tile on 1 to 8 workers (each with a context of its
// own) gives, bit for bit, what the sequential run gives, on random images and several tile sizes. Run under the
// thread sanitizer as well.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "image/virtual_image.h"
#include "processing/gaussian_blur_processor.h"
#include "processing/image_copy_processor.h"
#include "processing/image_processor_thread_controller.h"
#include "processing/scale_down2_average_processor.h"
#include "processing/scale_down_bilinear_processor.h"
#include "processing/scale_down_nn_processor.h"
#include "processing/scale_up2_bicubic_processor.h"
#include "processing/testing/image_fixtures.h"
#include "processing/testing/worker_run.h"
#include "processing/ycc_image_pyramid.h"

namespace VLAPIEX {
namespace {

using testing::FillRandom;
using testing::MakeImageLike;
using testing::MakeTiledImage;
using testing::Pixel;
using testing::RunOnWorkers;

// Compares two images tile by tile and sample by sample, stepping each channel's row pointer by
// kChannels per pixel, so every channel of every pixel in every tile is checked, invalid tiles
// included.
template <class Info>
void ExpectSameImages(const CImage& threaded, const CImage& sequential, const std::string& what) {
  // The tile counts are asserted first, which ends the helper before the loops can index a tile
  // that the threaded image lacks.
  ASSERT_EQ(threaded.GetTileCount(), sequential.GetTileCount()) << what;
  for (int32_t i = 0; i < sequential.GetTileCount(); ++i) {
    // Both casts presume plain tiles of this format; the block-image test compares through
    // GetPixel instead.
    const auto* expected = static_cast<const CPlainTile<Info>*>(sequential.GetTile(i));
    const auto* actual = static_cast<const CPlainTile<Info>*>(threaded.GetTile(i));
    // Valid flags are compared too, so a pair that was refused or dropped on a worker fails even
    // when its pixels happen to match.
    ASSERT_EQ(actual->IsValid(), expected->IsValid()) << what << " tile " << i;
    for (int32_t y = 0; y < expected->GetHeight(); ++y) {
      for (int c = 0; c < Info::kChannels; ++c) {
        const auto* want = expected->ChannelRow(y, c);
        const auto* got = actual->ChannelRow(y, c);
        for (int32_t x = 0; x < expected->GetWidth(); ++x) {
          // ASSERT stops at the first differing sample and names its tile and position, instead of
          // reporting every later difference.
          ASSERT_EQ(got[x * Info::kChannels], want[x * Info::kChannels]) << what << " tile " << i << " at " << x << ","
                                                                          << y;
        }
      }
    }
  }
}

// Runs processor from a random S image into a D image laid out at scale, sequentially and on 1, 2, 3 and 8 workers.
template <class S, class D>
void ExpectThreadedEqualsSequential(CImageProcessor& processor, int32_t scale, const void* parameters,
                                    int32_t width, int32_t height, int32_t tile, const std::string& name) {
  // The seed changes with width and tile size: width 420 and tile 64 give 420 * 7 + 64 = 3004.
  // Each layout gets its own reproducible data.
  auto source = MakeTiledImage<S>(width, height, tile, tile);
  FillRandom<S>(*source, static_cast<uint32_t>(width * 7 + tile));
  source->GetTile(source->GetTileCount() - 1)->SetValid(false);
  auto sequential = MakeImageLike<D>(*source, scale);
  // The sequential run is the reference that every threaded run below must match.
  processor.RunSequential(source.get(), sequential.get(), parameters, false);
  for (int workers : {1, 2, 3, 8}) {
    // A fresh destination for each worker count keeps one run's output from hiding a gap in the
    // next.
    auto threaded = MakeImageLike<D>(*source, scale);
    RunOnWorkers(processor, source.get(), threaded.get(), parameters, workers);
    ExpectSameImages<D>(*threaded, *sequential, name + " tiles " + std::to_string(tile) + ", " +
                                                    std::to_string(workers) + " workers");
  }
  auto viaRunThreaded = MakeImageLike<D>(*source, scale);
  // The processor's own RunThreaded path is checked as well as the RunOnWorkers helper.
  processor.RunThreaded(source.get(), viaRunThreaded.get(), parameters, false);
  ExpectSameImages<D>(*viaRunThreaded, *sequential, name + " RunThreaded");
}

TEST(ThreadedKernels, TypedProcessorsEqualTheirSequentialRuns) {
  // A tile of 100 leaves ragged edge tiles (420 = 4 * 100 + 20), and 256 gives a 2 x 2 layout
  // whose right and bottom tiles are mostly cut off.
  for (int32_t tile : {64, 100, 256}) {
    CImageCopyProcessor<CPlainTile<RRGGBBAA16Info>, CPlainTile<YCCT16Info>> copy;
    ExpectThreadedEqualsSequential<RRGGBBAA16Info, YCCT16Info>(copy, 1024, nullptr, 420, 260, tile, "copy");
    CScaleDown2AverageProcessor<CPlainTile<RRGGBB8Info>, CPlainTile<YCC16Info>> average;
    ExpectThreadedEqualsSequential<RRGGBB8Info, YCC16Info>(average, 512, nullptr, 420, 260, tile, "average");
    CScaleDownNNProcessor<CPlainTile<YCC16Info>, CPlainTile<YCC16Info>> nearest;
    const int32_t half = 512;
    // Here the same value serves as both the destination layout scale and the parameter the
    // processor reads.
    ExpectThreadedEqualsSequential<YCC16Info, YCC16Info>(nearest, 512, &half, 420, 260, tile, "nearest");
    CScaleDownBilinearProcessor<CPlainTile<RRGGBB8Info>, CPlainTile<RRGGBB8Info>> bilinear;
    for (int32_t scale : {512, 768, 1024}) {
      // &scale points at the loop variable, which lives for the whole call.
      ExpectThreadedEqualsSequential<RRGGBB8Info, RRGGBB8Info>(bilinear, scale, &scale, 600, 400, tile,
                                                                "bilinear " + std::to_string(scale));
    }
    CScaleUp2BicubicProcessor<1, 1, CPlainTile<M8_Info>, CPlainTile<M8_Info>, 0> doubling;
    // Source tiles here are half the tile size: 32, 50 or 128.
    ExpectThreadedEqualsSequential<M8_Info, M8_Info>(doubling, 2048, nullptr, 300, 200, tile / 2, "doubling");
  }
}

TEST(ThreadedKernels, BlockCopiesEqualTheirSequentialRuns) {
  for (int32_t tile : {128, 256, 384}) {
    // No tile is marked invalid here; these destinations are block images attached to their
    // sources, not tiled images.
    auto source = MakeTiledImage<RRGGBB8Info>(700, 450, tile, tile);
    FillRandom<RRGGBB8Info>(*source, 3);
    std::unique_ptr<CImageProcessor> toBlocks(CreateImageCopyProcessor(kImageTypeRgb8, false, 0));
    std::unique_ptr<CImageProcessor> toPlane(CreateYPlaneCopyProcessor(false, 0));
    std::unique_ptr<CImage> sequential(CreateBlockImage(false, 0)), sequentialPlane(CreateBlockImageY16(0));
    sequential->AttachToSource(source.get(), false);
    // The plane image is attached to the block image, so the second stage reads what the first one
    // wrote, in both the sequential and the threaded chain.
    sequentialPlane->AttachToSource(sequential.get(), false);
    toBlocks->RunSequential(source.get(), sequential.get(), nullptr, false);
    toPlane->RunSequential(sequential.get(), sequentialPlane.get(), nullptr, false);
    for (int workers : {2, 8}) {
      std::unique_ptr<CImage> threaded(CreateBlockImage(false, 0)), threadedPlane(CreateBlockImageY16(0));
      threaded->AttachToSource(source.get(), false);
      threadedPlane->AttachToSource(threaded.get(), false);
      RunOnWorkers(*toBlocks, source.get(), threaded.get(), nullptr, workers);
      RunOnWorkers(*toPlane, threaded.get(), threadedPlane.get(), nullptr, workers);
      // The casts presume the concrete types that CreateBlockImage(false, 0) and
      // CreateBlockImageY16(0) build.
      auto* expected = static_cast<CBlockImage<YCC16Info, 128>*>(sequential.get());
      auto* actual = static_cast<CBlockImage<YCC16Info, 128>*>(threaded.get());
      auto* expectedPlane = static_cast<CBlockImage<Y_16Info, 128>*>(sequentialPlane.get());
      auto* actualPlane = static_cast<CBlockImage<Y_16Info, 128>*>(threadedPlane.get());
      for (int32_t y = 0; y < 450; ++y) {
        for (int32_t x = 0; x < 700; ++x) {
          // Three samples per pixel for the block image and one for the plane, over every pixel of
          // the 700 x 450 area.
          for (int c = 0; c < 3; ++c) ASSERT_EQ(actual->GetPixel(x, y)[c], expected->GetPixel(x, y)[c]);
          ASSERT_EQ(*actualPlane->GetPixel(x, y), *expectedPlane->GetPixel(x, y));
        }
      }
    }
  }
}

// The blur writes through views, and the results are compared in the tiled images behind them.
TEST(ThreadedKernels, BlurAsAJobOfItsOwnEqualsTheBlurOnTheCallingThread) {
  auto source = MakeTiledImage<M8_Info>(900, 700, 256, 256);
  FillRandom<M8_Info>(*source, 4);
  auto onCaller = MakeTiledImage<M8_Info>(900, 700, 256, 256);
  auto onWorker = MakeTiledImage<M8_Info>(900, 700, 256, 256);
  std::unique_ptr<CImage> sourceView(source->CreateVirtualM8Image64());
  std::unique_ptr<CImage> callerView(onCaller->CreateVirtualM8Image64());
  std::unique_ptr<CImage> workerView(onWorker->CreateVirtualM8Image64());
  CGaussianBlurProcessor<1, CPlainTile<M8_Info>, CViewTile<M8_Info, 1>, CViewTile<M8_Info, 1>, 256, 1> blur;
  GaussianBlurParams parameters;
  parameters.radius = 12;
  parameters.threadCount = 1;
  blur.RunSequential(sourceView.get(), callerView.get(), &parameters, false);
  // threadCount differs between the two runs (1, then 8) on purpose: the result must not depend on
  // it.
  parameters.threadCount = 8;
  RunOnWorkers(blur, sourceView.get(), workerView.get(), &parameters, 2);
  ExpectSameImages<M8_Info>(*onWorker, *onCaller, "blur");
}

TEST(ThreadedKernels, PyramidBuiltWithWorkersEqualsOneBuiltInline) {
  CImage source(kImageTypeRgb8, 1500, 1100, 4, false);
  ASSERT_TRUE(source.BuildTileLayout(256, 256, true));
  FillRandom<RRGGBBAA8Info>(source, 6);
  CYCCImagePyramid holder;
  // Builds seven levels through the holder, which works from the original source.
  holder.Build(&source, 7, true, false);
  auto* built = holder.GetPyramid();
  using Pyramid = CYCCImagePyramid::PyramidType;
  CImage copy(kImageTypeRgb8, 1500, 1100, 4, false);
  ASSERT_TRUE(copy.BuildTileLayout(256, 256, true));
  // Multiplying the stride by the 1100 rows in int64_t copies the whole buffer without int32
  // overflow, so the inline pyramid starts from identical pixels.
  std::copy_n(source.GetBuffer(), int64_t{source.GetRowStride()} * 1100, copy.GetBuffer());
  Pyramid inline_;
  inline_.Init<CPlainTile<RRGGBBAA8Info>, CPlainTile<YCCT16Info>>(&copy, 7, false, true, false, kImageTypeYcc, 64, 4);
  inline_.BuildLevelsAverage(false, false);
  // Level 0 is skipped; only the levels that both builds derive are compared.
  for (int level = 1; level < 7; ++level) {
    ExpectSameImages<YCCT16Info>(*built->GetLevel(level), *inline_.GetLevel(level), "level " + std::to_string(level));
  }
}

}  // namespace
}  // namespace VLAPIEX
