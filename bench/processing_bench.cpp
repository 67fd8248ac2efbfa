// The worker-thread controller hands each work item to a thread of its pool: its overhead per item bounds how
// small a tile can be before scheduling costs more than the work.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "processing/thread_controller.h"

namespace {

struct EmptyItem final : CThreadObject {
  explicit EmptyItem(int index) : index(index) {}
  uintptr_t GetHandlerKey() const override { return 1; }
  bool Equals(const CThreadObject* other) const override {
    return static_cast<const EmptyItem*>(other)->index == index;
  }
  int index;
};

class EmptyWorkController : public CThreadController {
 public:
  ~EmptyWorkController() override { StopAll(); }

 protected:
  void ThreadProc(CThreadObject*, bool, std::atomic<uint8_t>*) override {}
};

// Items per second through a waiting run with empty work, at 1 to 8 threads.
void BM_ThreadControllerOverhead(benchmark::State& state) {
  constexpr int kItems = 256;
  std::vector<std::unique_ptr<EmptyItem>> items;
  for (int i = 0; i < kItems; ++i) items.push_back(std::make_unique<EmptyItem>(i));
  EmptyWorkController controller;
  controller.SetMaxThreads(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (auto& item : items) controller.AddEntry(item.get(), false, true);
    controller.Run(true, CThreadController::kNoKey);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ThreadControllerOverhead)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

}  // namespace

// The pixel kernels: copy into the working block image, pyramid building, bilinear scaling and the Y-plane blur,
// on 24-megapixel images (6000 x 4000) and 1024 x 1024 tiles, with 1 to 8 workers or stripes.
#include <cstring>
#include <random>

#include "image/block_image.h"
#include "image/virtual_image.h"
#include "processing/gaussian_blur_processor.h"
#include "processing/image_copy_processor.h"
#include "processing/scale_down_bilinear_processor.h"
#include "processing/testing/worker_run.h"
#include "processing/ycc_image_pyramid.h"

namespace {

using namespace VLAPIEX;
using VLAPIEX::testing::RunOnWorkers;

void FillBytes(uint8_t* bytes, size_t count, uint32_t seed) {
  std::mt19937 generator(seed);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(generator() >> 24);
}

// A 6000 x 4000 RGB8 image over one buffer, in tiles of tileSize (0: the host's preset layout of 1024-pixel tiles).
std::unique_ptr<CImage> MakeRgbImage(int32_t tileSize) {
  auto image = std::make_unique<CImage>(kImageTypeRgb8, 6000, 4000, 3, false);
  if (tileSize == 0) {
    image->BuildPresetTileLayout(2, true);
  } else {
    image->BuildTileLayout(tileSize, tileSize, true);
  }
  FillBytes(image->GetBuffer(), static_cast<size_t>(image->GetRowStride()) * 4000, 1);
  return image;
}

// RGB8 -> YCC16 block image, the engine's copy when smoothing is off. Args: workers (0: the sequential run on the
// calling thread), tile size (0: the host's preset layout).
void BM_RgbToYccBlockCopy(benchmark::State& state) {
  auto source = MakeRgbImage(static_cast<int32_t>(state.range(1)));
  std::unique_ptr<CImage> blocks(CreateBlockImage(false, 0));
  blocks->AttachToSource(source.get(), false);
  std::unique_ptr<CImageProcessor> copy(CreateImageCopyProcessor(kImageTypeRgb8, false, 0));
  copy->RunSequential(source.get(), blocks.get(), nullptr, false);  // the blocks' first touch is not timed
  for (auto _ : state) {
    if (state.range(0) == 0) {
      copy->RunSequential(source.get(), blocks.get(), nullptr, false);
    } else {
      RunOnWorkers(*copy, source.get(), blocks.get(), nullptr, static_cast<int>(state.range(0)));
    }
  }
  state.counters["tiles"] = source->GetTileCount();
  state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}
BENCHMARK(BM_RgbToYccBlockCopy)
    ->ArgsProduct({{0, 1, 2, 4, 8}, {0, 512}})
    ->ArgNames({"workers", "tile"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The luminance/chroma pyramid of a 24-megapixel RGB8 source, 8 levels (the first four on worker threads).
void BM_PyramidBuild(benchmark::State& state) {
  auto source = MakeRgbImage(0);
  for (auto _ : state) {
    CYCCImagePyramid pyramid;
    pyramid.Build(source.get(), 8, true, false);
    benchmark::DoNotOptimize(pyramid.GetPyramid()->GetLevel(7));
  }
  state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}
BENCHMARK(BM_PyramidBuild)->UseRealTime()->Unit(benchmark::kMillisecond);

// One 1024 x 1024 tile with all eight neighbours (the centre of a 3 x 3 grid) scaled by s. Args: s, 0 RGB8 / 1 YCC16.
template <class Info>
void ScaleCentreTile(benchmark::State& state) {
  const int32_t scale = static_cast<int32_t>(state.range(0));
  using Tile = CPlainTile<Info>;
  CGenericImage<Tile> source;
  source.SetFormat(Info::kTypeCode, Info::kChannels, Info::kBytesPerPixel * 8);
  source.SetSize(3072, 3072);
  source.BuildTileLayout(1024, 1024, false);
  for (int32_t i = 0; i < source.GetTileCount(); ++i) {
    CImageTile* tile = source.GetTile(i);
    FillBytes(tile->GetData(), static_cast<size_t>(static_cast<Tile*>(tile)->GetRowStride()) * 1024, 2);
    if constexpr (kIsYccFormat<Info>) {
      auto* values = reinterpret_cast<int32_t*>(tile->GetData());
      for (size_t v = 0; v < size_t{1024} * 1024 * Info::kChannels; ++v) values[v] &= 0x3FFF;
    }
  }
  CGenericImage<Tile> destination;
  destination.SetFormat(Info::kTypeCode, Info::kChannels, Info::kBytesPerPixel * 8);
  CImage::RescaleTileLayout(&destination, &source, scale, 1024, false);
  CScaleDownBilinearProcessor<Tile, Tile> processor;
  void* context = processor.Prepare(&source, &destination, &scale);
  for (auto _ : state) processor.ProcessTile(source.GetTile(4), destination.GetTile(4), context, nullptr);
  processor.FreeContext(context);
  state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}
void BM_BilinearScaleDown(benchmark::State& state) {
  if (state.range(1) == 0) {
    ScaleCentreTile<RRGGBB8Info>(state);
  } else {
    ScaleCentreTile<YCC16Info>(state);
  }
}
BENCHMARK(BM_BilinearScaleDown)
    ->ArgsProduct({{512, 768}, {0, 1}})
    ->ArgNames({"s", "ycc"})
    ->Unit(benchmark::kMillisecond);

// The engine's blur of a 24-megapixel luminance plane in place. Args: radius, stripes (threads).
void BM_BlurYPlane(benchmark::State& state) {
  auto output = MakeRgbImage(0);
  std::unique_ptr<CImage> plane(CreateBlockImageY16(0));
  plane->AttachToSource(output.get(), false);
  auto* blocks = static_cast<CBlockImage<Y_16Info, 128>*>(plane.get());
  for (int64_t i = 0; i < blocks->GetBlockCount(); ++i) {
    FillBytes(reinterpret_cast<uint8_t*>(blocks->GetBlocks()[i]), 128 * 128 * 2, static_cast<uint32_t>(i));
  }
  std::unique_ptr<CImage> view(plane->CreateVirtualY16Image(0));
  std::unique_ptr<CImageProcessor> blur(CreateGaussianBlurProcessor(kImageTypeRgb8, 0));
  GaussianBlurParams parameters;
  parameters.radius = static_cast<double>(state.range(0));
  parameters.threadCount = static_cast<int32_t>(state.range(1));
  parameters.workImage = plane.get();
  void* context = blur->Prepare(view.get(), view.get(), &parameters);
  for (auto _ : state) blur->ProcessTile(view->GetTile(0), view->GetTile(0), context, nullptr);
  blur->FreeContext(context);
  state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}
BENCHMARK(BM_BlurYPlane)
    ->ArgsProduct({{6, 128}, {1, 2, 4, 8}})
    ->ArgNames({"radius", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
