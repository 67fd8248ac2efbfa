// The edge-directed smoothing: each pass on a 512 x 512 luminance/chroma tile (Mpx/s of the tile), the whole
// per-tile recursion on a 1280 x 1280 16-bit tile at full size and on working-space tiles at half and quarter
// scale, and a 24-megapixel portrait through the threaded run on 1, 2, 4 and 8 workers (time, speed-up, memory).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "image/block_image.h"
#include "image/generic_image.h"
#include "platform/os/thread.h"
#include "processing/image_processor_thread_controller.h"
#include "processing/ycc_image_pyramid.h"
#include "retouch/params/engine_parameter_table.h"
#include "retouch/params/processing_params.h"
#include "smoothing/block_tile_pixels.h"
#include "smoothing/combine_level.h"
#include "smoothing/directional_kernel.h"
#include "smoothing/edge_direction_pass.h"
#include "smoothing/edge_level_pass.h"
#include "smoothing/image_smooth_processor.h"
#include "smoothing/level_doubling.h"
#include "smoothing/reconstruct_tile.h"
#include "smoothing/smooth_context.h"

namespace {

using namespace VLAPIEX;
using YccTile = CImageTileInfo<YCC16Info, CImageTileBuffer<YCC16Info>>;
using Rgb16Tile = CImageTileInfo<RRGGBB16Info, CImageTileBuffer<RRGGBB16Info>>;

// A portrait-like texture: soft gradients, a few strong edges and pixel noise, in 16-bit RGB.
void Texture(int32_t x, int32_t y, uint32_t seed, int32_t rgb[3]) {
  const uint32_t hash = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u) ^ seed;
  const int32_t noise = static_cast<int32_t>(hash % 1601) - 800;
  const int32_t edge = ((x / 97 + y / 131) % 3 == 0) ? 15000 : 0;
  rgb[0] = std::clamp(36000 + edge + noise + (x % 700) * 6, 0, 65535);
  rgb[1] = std::clamp(25000 + edge / 2 + noise / 2 + (y % 500) * 4, 0, 65535);
  rgb[2] = std::clamp(20000 + noise - (x % 300) * 5, 0, 65535);
}

// The processing parameters of the defaults for a large portrait (class 2, portrait size 100).
CProcessingParams DefaultBlock(int32_t scaleShift) {
  CProcessingParams params;
  BuildLevelThresholdTable(params.levelRecords);
  DefineEngineParameters(params.definitions, params.values);
  params.definitions.SetValueById(FourCC("vlPs"), 2);
  params.definitions.SetValueById(FourCC("vlPx"), 100);
  params.values.AssignFromValues(params.definitions);
  params.smoothing = 100;
  params.scaleShift = scaleShift;
  return params;
}

std::unique_ptr<SmoothFilterParams> DefaultFilterParams(int32_t scaleShift) {
  auto block = std::make_unique<SmoothFilterParams>();
  const CProcessingParams params = DefaultBlock(scaleShift);
  BuildSmoothFilterParams(*block, params, nullptr, nullptr, 0);
  return block;
}

// A 16-bit RGB image with a whole-image buffer and square view tiles.
std::unique_ptr<CImage> RgbImage(int32_t width, int32_t height, int32_t tileSize, uint32_t seed = 1) {
  auto image = std::make_unique<CImage>(kImageTypeRgb16, width, height, 3, false);
  for (int32_t y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(image->GetBuffer() + int64_t{y} * image->GetRowStride());
    for (int32_t x = 0; x < width; ++x) {
      int32_t rgb[3];
      Texture(x, y, seed, rgb);
      for (int c = 0; c < 3; ++c) row[3 * x + c] = static_cast<uint16_t>(rgb[c]);
    }
  }
  image->BuildTileLayout(tileSize, tileSize, true);
  return image;
}

// A 3 x 3 grid of 512-pixel working-space tiles at a pyramid level number; the passes run on the centre tile.
struct PassFixture {
  static constexpr int32_t kTile = 512;
  static constexpr int32_t kMargin = 8;  // leaf margin 6 plus the deeper levels' extra 2
  std::unique_ptr<CGenericImage<YccTile>> image = std::make_unique<CGenericImage<YccTile>>();
  std::unique_ptr<SmoothFilterParams> params = DefaultFilterParams(0);
  std::vector<uint8_t> edges, directions;
  std::vector<int32_t> work, output, b, c;
  std::unique_ptr<CBufferImage<YCC16Info>> outputView, bView, cView;
  int32_t cols = kTile + 2 * kMargin, rows = kTile + 2 * kMargin;

  explicit PassFixture(int32_t level) {
    image->SetFormat(kImageTypeYcc, 3, 48);
    image->SetSize(3 * kTile, 3 * kTile);
    image->SetPyramid(nullptr, level);
    image->BuildTileLayout(kTile, kTile, false);
    for (int32_t i = 0; i < image->GetTileCount(); ++i) {
      YccTile* tile = image->GetTypedTile(i);
      for (int32_t y = 0; y < kTile; ++y) {
        auto* row = reinterpret_cast<int32_t*>(tile->RowAddress(y));
        for (int32_t x = 0; x < kTile; ++x) {
          int32_t rgb[3];
          Texture(tile->GetX0() + x, tile->GetY0() + y, 7, rgb);
          const YccValue ycc = RgbToYcc16(rgb[0], rgb[1], rgb[2]);
          row[3 * x] = ycc.y, row[3 * x + 1] = ycc.c1, row[3 * x + 2] = ycc.c2;
        }
      }
    }
    const size_t pixels = static_cast<size_t>(cols) * rows;
    edges.assign(pixels * 3, 0);
    directions.assign(pixels * 3, 0);
    work.assign(pixels * 3, 0);
    output.assign(pixels * 3, 0);
    b.assign(pixels * 3, 20000);
    c.assign(pixels * 3, 19000);
    outputView = std::make_unique<CBufferImage<YCC16Info>>(cols, rows);
    outputView->AttachBuffer(output.data(), cols, rows, cols * 12)->SetOrigin(-kMargin + 2, -kMargin + 2);
    bView = std::make_unique<CBufferImage<YCC16Info>>(cols, rows);
    cView = std::make_unique<CBufferImage<YCC16Info>>(cols, rows);
    // The combine's buffers: the tile grown by 6, origin -6.
    bView->AttachBuffer(b.data(), kTile + 12, kTile + 12, (kTile + 12) * 12)->SetOrigin(-6, -6);
    cView->AttachBuffer(c.data(), kTile + 12, kTile + 12, (kTile + 12) * 12)->SetOrigin(-6, -6);
    EdgeLevelPass<YccTile, 3>(Centre(), *params, edges.data(), work.data(), kMargin);
    EdgeDirectionPass<YccTile, 3>(Centre(), *params, edges.data(), directions.data(), work.data(), kMargin);
  }
  CImageTile* Centre() const { return image->GetTile(4); }
};

void SetTileRate(benchmark::State& state, int64_t pixels) {
  state.counters["Mpx/s"] =
      benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_EdgeLevelPass(benchmark::State& state) {
  // Level 2 runs the luminance form, level 3 the per-channel form.
  PassFixture fixture(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    EdgeLevelPass<YccTile, 3>(fixture.Centre(), *fixture.params, fixture.edges.data(), fixture.work.data(),
                              PassFixture::kMargin);
  }
  SetTileRate(state, int64_t{PassFixture::kTile} * PassFixture::kTile);
}
BENCHMARK(BM_EdgeLevelPass)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_DilateEdgeLevels(benchmark::State& state) {
  // A map with sparse edges of every strength, dilated on all three channels.
  PassFixture fixture(3);
  std::mt19937 random(5);
  std::vector<uint8_t> measured(fixture.edges.size());
  for (uint8_t& value : measured) value = static_cast<uint8_t>(random() % 10 == 0 ? random() % 65 : 0);
  std::vector<uint8_t> map;
  for (auto _ : state) {
    state.PauseTiming();
    map = measured;
    state.ResumeTiming();
    DilateEdgeLevels<3>(map.data(), fixture.cols, fixture.rows, 0, 3, fixture.work.data(),
                        static_cast<int64_t>(fixture.work.size()));
  }
  SetTileRate(state, int64_t{PassFixture::kTile} * PassFixture::kTile);
}
BENCHMARK(BM_DilateEdgeLevels)->Unit(benchmark::kMillisecond);

void BM_EdgeDirectionPass(benchmark::State& state) {
  PassFixture fixture(3);
  for (auto _ : state) {
    EdgeDirectionPass<YccTile, 3>(fixture.Centre(), *fixture.params, fixture.edges.data(), fixture.directions.data(),
                                  fixture.work.data(), PassFixture::kMargin);
  }
  SetTileRate(state, int64_t{PassFixture::kTile} * PassFixture::kTile);
}
BENCHMARK(BM_EdgeDirectionPass)->Unit(benchmark::kMillisecond);

void BM_DirectionalKernel(benchmark::State& state) {
  PassFixture fixture(3);
  CLevelBufferPixels<YCC16Info> out(fixture.outputView->GetBufferTile());
  int32_t ox, oy;
  fixture.outputView->GetBufferTile()->GetOffsetTo(*fixture.Centre(), &ox, &oy);
  for (auto _ : state) {
    DirectionalKernel<YccTile, 3>(fixture.Centre(), out, ox, oy, *fixture.params, fixture.directions.data(), 3,
                                  PassFixture::kMargin, fixture.work.data(), nullptr);
  }
  SetTileRate(state, int64_t{PassFixture::kTile} * PassFixture::kTile);
}
BENCHMARK(BM_DirectionalKernel)->Unit(benchmark::kMillisecond);

void BM_CombineLevel(benchmark::State& state) {
  PassFixture fixture(3);
  CLevelBufferPixels<YCC16Info> destination(fixture.bView->GetBufferTile());
  std::vector<int32_t> result(fixture.b.size(), 100);
  CBufferImage<YCC16Info> resultView(PassFixture::kTile + 12, PassFixture::kTile + 12);
  constexpr int32_t kGrown = PassFixture::kTile + 12;
  resultView.AttachBuffer(result.data(), kGrown, kGrown, kGrown * 12)->SetOrigin(-6, -6);
  CLevelBufferPixels<YCC16Info> out(resultView.GetBufferTile());
  for (auto _ : state) {
    CombineLevel<YccTile, YCC16Info, void>(
        fixture.Centre(), fixture.cView->GetBufferTile(), out, fixture.bView->GetBufferTile(), nullptr, *fixture.params,
        fixture.edges.data(), 3, PassFixture::kMargin, CombineMode::kFullDeeper, 6, 6, 64, nullptr);
  }
  SetTileRate(state, int64_t{PassFixture::kTile + 12} * (PassFixture::kTile + 12));
}
BENCHMARK(BM_CombineLevel)->Unit(benchmark::kMillisecond);

template <bool Cubic>
void BM_LevelDoubling(benchmark::State& state) {
  // A 256-pixel coarse tile with neighbours doubled into the 512-pixel tile's buffer reaching 6 beyond it.
  PassFixture coarse(4);
  std::vector<int32_t> out(static_cast<size_t>(PassFixture::kTile + 12) * (PassFixture::kTile + 12) * 3);
  CBufferImage<YCC16Info> view(PassFixture::kTile + 12, PassFixture::kTile + 12);
  constexpr int32_t kGrown = PassFixture::kTile + 12;
  view.AttachBuffer(out.data(), kGrown, kGrown, kGrown * 12)->SetOrigin(-6, -6);
  CGenericImage<YccTile> half;
  half.SetFormat(kImageTypeYcc, 3, 48);
  CImage::RescaleTileLayout(&half, coarse.image.get(), 512, 1024, false);
  std::conditional_t<Cubic, CLevelCubicUpsampler<YCC16Info>, CLevelLinearUpsampler<YCC16Info>> processor;
  void* context = processor.Prepare(&view, &view, nullptr);
  for (auto _ : state) processor.ProcessTile(half.GetTile(4), view.GetBufferTile(), context, nullptr);
  processor.FreeContext(context);
  SetTileRate(state, int64_t{PassFixture::kTile + 12} * (PassFixture::kTile + 12));
}
BENCHMARK(BM_LevelDoubling<true>)->Name("BM_LevelDoublingCubic")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelDoubling<false>)->Name("BM_LevelDoublingLinear")->Unit(benchmark::kMillisecond);

void BM_ReconstructTile(benchmark::State& state) {
  const auto image = RgbImage(512, 512, 512);
  std::unique_ptr<CImage> block(CreateBlockImage(false, 0));
  block->AttachToSource(image.get(), false);
  std::vector<int32_t> correction(512 * 512 * 3, -37);
  CBufferImage<YCC16Info> view(512, 512);
  view.AttachBuffer(correction.data(), 512, 512, 512 * 12);
  for (auto _ : state) {
    ReconstructTile<Rgb16Tile, YCC16Info, YCC16Info, 128>(image->GetTile(0), view.GetBufferTile(), block->GetTile(0),
                                                          nullptr);
  }
  SetTileRate(state, 512 * 512);
}
BENCHMARK(BM_ReconstructTile)->Unit(benchmark::kMillisecond);

// One tile through the whole recursion: a 16-bit RGB source with its pyramid at full size (the tile of 1280
// pixels with neighbours to its right and below), or the tile of that source's level 1 or 2 at half or quarter scale.
void BM_ProcessTile(benchmark::State& state) {
  const int32_t shift = static_cast<int32_t>(state.range(0));
  const auto base = RgbImage(2560, 2560, 1280);
  CYCCImagePyramid pyramid;
  pyramid.Build(base.get(), 8, true, false);
  CImage* source = pyramid.GetPyramid()->GetLevel(shift);
  std::unique_ptr<CImage> block(CreateBlockImage(false, shift));
  block->AttachToSource(source, false);
  std::unique_ptr<CImageProcessor> processor(CreateImageSmoothProcessor(source->GetTypeCode(), false, shift));
  const CProcessingParams params = DefaultBlock(shift);
  void* context = processor->PrepareFromParams(source, block.get(), &params.values, &params.definitions, &params, 0);
  for (auto _ : state) processor->ProcessTile(source->GetTile(0), block->GetTile(0), context, nullptr);
  processor->FreeContext(context);
  const CImageTile* tile = source->GetTile(0);
  SetTileRate(state, int64_t{tile->GetWidth()} * tile->GetHeight());
  state.counters["tile"] = tile->GetWidth();
}
BENCHMARK(BM_ProcessTile)->Arg(0)->Arg(1)->Arg(2)->Iterations(6)->Unit(benchmark::kMillisecond);

// The 24-megapixel portrait through the threaded run of the processor with one context per worker (prepared, and
// their pages first touched, within every run, as in every render).
// The 24-megapixel portrait (6000 x 4000, 8-bit RGB with the host's 1024-pixel preset tiles, or a regular grid of
// the given tile size), its pyramid, the block image, the processor and the parameter block of the defaults.
struct Portrait24MP {
  std::unique_ptr<CImage> image = std::make_unique<CImage>(kImageTypeRgb8, 6000, 4000, 3, false);
  CYCCImagePyramid pyramid;
  std::unique_ptr<CImage> block{CreateBlockImage(false, 0)};
  std::unique_ptr<CImageProcessor> processor{CreateImageSmoothProcessor(kImageTypeRgb8, false, 0)};
  std::unique_ptr<SmoothFilterParams> params = DefaultFilterParams(0);

  explicit Portrait24MP(int32_t gridTile = 0) {
    for (int32_t y = 0; y < image->GetHeight(); ++y) {
      uint8_t* row = image->GetBuffer() + int64_t{y} * image->GetRowStride();
      for (int32_t x = 0; x < image->GetWidth(); ++x) {
        int32_t rgb[3];
        Texture(x, y, 3, rgb);
        row[3 * x] = static_cast<uint8_t>(rgb[2] >> 8), row[3 * x + 1] = static_cast<uint8_t>(rgb[1] >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(rgb[0] >> 8);
      }
    }
    if (gridTile > 0) {
      image->BuildTileLayout(gridTile, gridTile, true);
    } else {
      image->BuildPresetTileLayout(2, true);
    }
    pyramid.Build(image.get(), 8, true, false);
    block->AttachToSource(image.get(), false);
  }
};

// Bytes of one worker's context over a source: level buffers, maps and doubling scratch.
double ContextMegabytes(CImageProcessor& processor, CImage* source, const SmoothFilterParams& params) {
  auto* context = static_cast<SmoothContext<YCC16Info>*>(processor.Prepare(source, nullptr, &params));
  const double bytes = static_cast<double>(context->arena.Bytes());
  processor.FreeContext(context);
  return bytes / (1024.0 * 1024.0);
}

// 1, 2, 4 and 8 workers over the host's preset tiles (second argument 0) and a grid of 512-pixel tiles; wall-clock
// time.
void OnWorkers(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"workers", "grid"})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
  for (int64_t grid : {0, 512}) {
    for (int64_t workers : {1, 2, 4, 8}) benchmark->Args({workers, grid});
  }
}

void BM_Smooth24MPThreaded(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  Portrait24MP portrait(static_cast<int32_t>(state.range(1)));
  CImage* image = portrait.image.get();
  vl::os::ScopedLogicalProcessorCount processors(workers);
  // One run before the timing touches the block image, which the engine allocates once per image, not per run.
  portrait.processor->RunThreaded(image, portrait.block.get(), portrait.params.get(), false);
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  for (auto _ : state) portrait.processor->RunThreaded(image, portrait.block.get(), portrait.params.get(), false);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["faultsPerRun"] =
      static_cast<double>(usage.ru_minflt - before.ru_minflt) / static_cast<double>(state.iterations());
  state.counters["tiles"] = image->GetTileCount();
  state.counters["contextsMB"] = workers * ContextMegabytes(*portrait.processor, image, *portrait.params);
  // The process's peak: the images and pyramid of the largest run so far plus its contexts.
  state.counters["peakRssMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["Mpx/s"] = benchmark::Counter(24.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Smooth24MPThreaded)->Apply(OnWorkers);

// The same run with the workers' contexts prepared once and their pages touched before the timing: the compute
// alone, to tell scaling of the kernels from the cost of first touches.
void BM_Smooth24MPWarmContexts(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  Portrait24MP portrait(static_cast<int32_t>(state.range(1)));
  CImage* image = portrait.image.get();
  CImageProcessorThreadController controller;
  controller.SetMaxThreads(workers);
  const int64_t job =
      controller.PrepareContexts(portrait.processor.get(), image, portrait.block.get(), portrait.params.get());
  auto runOnce = [&] {
    for (int32_t i = 0; i < image->GetTileCount(); ++i) {
      controller.EnqueueTile(job, image->GetTile(i), portrait.block->GetTile(i), false, true);
    }
    controller.Run(true, static_cast<uintptr_t>(job));
  };
  runOnce();
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  for (auto _ : state) runOnce();
  getrusage(RUSAGE_SELF, &after);
  state.counters["faultsPerRun"] =
      static_cast<double>(after.ru_minflt - before.ru_minflt) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Smooth24MPWarmContexts)->Apply(OnWorkers);

}  // namespace
