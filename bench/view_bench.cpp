// The display images' kernels on a 24-megapixel source (6000 x 4000 in the host's preset layout of 1024-pixel
// tiles), in megapixels of source per second: the copy into a display pyramid's level 0, the 2 x 2 average and
// nearest-neighbour halvings, the bilinear scale-down at one half (the pyramid's update), at a display zoom and at
// 1024 (a zoom of exactly 100, 50, 25 or 12.5 % of a level, where it copies rows),
// with 1, 3 and 7 workers, and the whole six-level pyramid the viewer keeps of its source.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "filterui/view/view_image_pyramid.h"
#include "filterui/view/view_scaling_processors.h"
#include "image/image.h"
#include "processing/testing/worker_run.h"

namespace {

using namespace VLAPIEX;
using VLAPIEX::testing::RunOnWorkers;

constexpr int64_t kSourcePixels = int64_t{6000} * 4000;

std::unique_ptr<CImage> MakeSource(int channels) {
  auto image = std::make_unique<CImage>(kImageTypeRgb8, 6000, 4000, channels, false);
  image->BuildPresetTileLayout(2, true);
  std::mt19937 generator(1);
  const size_t bytes = static_cast<size_t>(image->GetRowStride()) * 4000;
  for (size_t i = 0; i < bytes; ++i) image->GetBuffer()[i] = static_cast<uint8_t>(generator() >> 24);
  return image;
}

template <class Info>
std::unique_ptr<CViewImage<Info>> MakeViewLike(const CImage& source, int32_t numerator) {
  auto image = std::make_unique<CViewImage<Info>>();
  image->SetFormat(kImageTypeRgb8, Info::kChannels, 8 * Info::kChannels);
  CImage::RescaleTileLayout(image.get(), &source, numerator, 1024, false);
  return image;
}

// Runs processor from a full-size display image into one laid out at numerator / 1024. Args: workers (0: the
// sequential run on the calling thread).
template <class Info>
void RunKernel(benchmark::State& state, CImageProcessor& processor, int32_t numerator, int32_t parameter) {
  auto source = MakeSource(Info::kChannels);
  auto level0 = MakeViewLike<Info>(*source, 1024);
  CImageCopyProcessor<CPlainTile<Info>, CViewImageTile<Info>>().RunSequential(source.get(), level0.get(), nullptr, false);
  auto destination = MakeViewLike<Info>(*level0, numerator);
  const int workers = static_cast<int>(state.range(0));
  processor.RunSequential(level0.get(), destination.get(), &parameter, false);  // first touch, not timed
  for (auto _ : state) {
    if (workers == 0) {
      processor.RunSequential(level0.get(), destination.get(), &parameter, false);
    } else {
      RunOnWorkers(processor, level0.get(), destination.get(), &parameter, workers);
    }
  }
  state.SetItemsProcessed(state.iterations() * kSourcePixels);
}

void BM_ViewCopy(benchmark::State& state) {
  auto source = MakeSource(3);
  auto level0 = MakeViewLike<RRGGBB8Info>(*source, 1024);
  CImageCopyProcessor<CPlainTile<RRGGBB8Info>, CViewImageTile<RRGGBB8Info>> copy;
  copy.RunSequential(source.get(), level0.get(), nullptr, false);  // the level's first touch is not timed
  for (auto _ : state) copy.RunSequential(source.get(), level0.get(), nullptr, false);
  state.SetItemsProcessed(state.iterations() * kSourcePixels);
}
BENCHMARK(BM_ViewCopy)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ViewAverage2(benchmark::State& state) {
  if (state.range(1) == 4) {
    CViewScaleDown2AverageProcessor<RRGGBBAA8Info> processor;
    RunKernel<RRGGBBAA8Info>(state, processor, 512, 512);
  } else {
    CViewScaleDown2AverageProcessor<RRGGBB8Info> processor;
    RunKernel<RRGGBB8Info>(state, processor, 512, 512);
  }
}
BENCHMARK(BM_ViewAverage2)
    ->ArgsProduct({{0, 3}, {3, 4}})
    ->ArgNames({"workers", "channels"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_ViewNearest(benchmark::State& state) {
  CViewScaleDownNNProcessor<RRGGBB8Info> processor;
  const int32_t scale = static_cast<int32_t>(state.range(1));
  RunKernel<RRGGBB8Info>(state, processor, scale, scale);
}
BENCHMARK(BM_ViewNearest)
    ->ArgsProduct({{0}, {512, 128}})
    ->ArgNames({"workers", "s"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_ViewBilinear(benchmark::State& state) {
  CViewScaleDownBilinearProcessor<RRGGBB8Info> processor;
  const int32_t scale = static_cast<int32_t>(state.range(1));
  RunKernel<RRGGBB8Info>(state, processor, scale, scale);
}
BENCHMARK(BM_ViewBilinear)
    ->ArgsProduct({{0, 1, 3, 7}, {512, 700, 1024}})
    ->ArgNames({"workers", "s"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The viewer's before pyramid: six levels, level 0 copied, the rest halved bilinearly on the calling thread; the
// levels' memory is allocated and touched for the first time inside the run, as when the viewer gets an image.
void BM_ViewPyramidInit(benchmark::State& state) {
  auto source = MakeSource(3);
  for (auto _ : state) {
    CViewImagePyramid<RRGGBB8Info> pyramid;
    benchmark::DoNotOptimize(InitViewImagePyramid(pyramid, source.get(), 6));
  }
  state.SetItemsProcessed(state.iterations() * kSourcePixels);
}
BENCHMARK(BM_ViewPyramidInit)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
