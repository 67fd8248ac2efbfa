// The enhancement stage: megapixels per second of the tile kernels on one worker, per output format (8- and 16-bit
// RGB and RGBA), over a set of 512 x 512 tiles covering 4 MP: the plain conversion (enhancements off), and the
// fullest kernel (sharpen, soften, colour tone, skin-mask and selection blends).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "enhance/enhancements_processor.h"
#include "enhance/testing/enhance_fixtures.h"

namespace {

using namespace VLAPIEX;

constexpr int32_t kEnhanceWidth = 2048;
constexpr int32_t kEnhanceHeight = 2048;
constexpr int32_t kTile = 512;

// A portrait-like texture in 16-bit RGB and alpha: soft gradients, a few strong edges and pixel noise (narrowed to
// 8 bits for the 8-bit members), so that the curve lookups meet the locality of a photograph.
void Texture(int32_t x, int32_t y, int32_t rgba[4], bool sixteen) {
  const uint32_t hash = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
  const int32_t noise = static_cast<int32_t>(hash % 1601) - 800;
  const int32_t edge = ((x / 97 + y / 131) % 3 == 0) ? 15000 : 0;
  rgba[0] = std::clamp(36000 + edge + noise + (x % 700) * 6, 0, 65535);
  rgba[1] = std::clamp(25000 + edge / 2 + noise / 2 + (y % 500) * 4, 0, 65535);
  rgba[2] = std::clamp(20000 + noise - (x % 300) * 5, 0, 65535);
  rgba[3] = (x / 64 + y / 64) % 2 == 0 ? 65535 : 40000;
  if (!sixteen) {
    for (int c = 0; c < 4; ++c) rgba[c] >>= 8;
  }
}

template <class Processor>
std::unique_ptr<testing::EnhanceRun<Processor>> MakeRun(bool enhancements) {
  using Run = testing::EnhanceRun<Processor>;
  auto run = std::make_unique<Run>(kEnhanceWidth, kEnhanceHeight, kTile, [](int32_t x, int32_t y, int32_t rgba[4]) {
    Texture(x, y, rgba, Run::kSixteen || Run::kYccSource);
  });
  CProcessingParams& params = run->params;
  params.enhancementsOn = enhancements ? 1 : 0;
  params.warmth = 20;
  params.tint = 10;
  params.brightness = 30;
  params.contrast = 60;
  params.sharpenOn = params.softenOn = 1;
  params.sharpenAmount = 120;
  Run& r = *run;
  r.SetPlanes([&r](int32_t x, int32_t y, int32_t& b1, int32_t& b2) {
    const int32_t luminance = r.WorkingAt(x, y)[0];
    b1 = std::clamp(luminance + ((x + y) % 9 - 4) * 300, 0, 43983);
    b2 = std::clamp(luminance - ((x * 3 + y) % 7 - 3) * 400, 0, 43983);
  });
  r.template SetMask<typename Run::MaskInfo>([](int32_t x, int32_t y) { return (x * 3 + y) % 256; });
  r.SetSelection([](int32_t x, int32_t y) { return (x + y * 5) % 256; });
  return run;
}

template <class Processor>
void BM_EnhanceTiles(benchmark::State& state) {
  auto run = MakeRun<Processor>(state.range(0) != 0);
  void* context = run->Prepare();
  const int32_t tiles = run->working->GetTileCount();
  for (auto _ : state) {
    for (int32_t i = 0; i < tiles; ++i) {
      run->processor.ProcessTile(run->working->GetTile(i), run->output->GetTile(i), context, nullptr);
    }
    benchmark::ClobberMemory();
  }
  run->processor.FreeContext(context);
  state.counters["MP"] = benchmark::Counter(static_cast<double>(kEnhanceWidth) * kEnhanceHeight / 1e6,
                                            benchmark::Counter::kIsIterationInvariantRate);
}

// Argument 0: the plain conversion; 1: every enhancement with both blends.
BENCHMARK_TEMPLATE(BM_EnhanceTiles, CEnhancementsProcessorRgb8)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EnhanceTiles, CEnhancementsProcessorRgba8)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EnhanceTiles, CEnhancementsProcessorRgb16)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EnhanceTiles, CEnhancementsProcessorRgba16)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
