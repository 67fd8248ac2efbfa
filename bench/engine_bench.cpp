// The image engine's final render of a 24-megapixel portrait (the test portrait enlarged to 6000 x 4000), 8- and
// 16-bit, with the built-in default preset, the automatic skin tone, the mask and the enhancements on, on 1, 2, 4
// and 8 workers. "Cold" runs everything a one-shot run of the program does (the host hands over fresh images, the
// pyramid is built, the engine makes its working images, mask and contexts); "warm" renders again over the same
// images. Face detection and the skin-tone estimate are timed apart. Counters: megapixels per second, the run's
// peak resident memory above what was resident before it, and where the bytes go.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/enlarged_portrait.h"
#include "image/block_image.h"
#include "platform/os/thread.h"
#include "processing/scale_down_bilinear_processor.h"
#include "retouch/engine/testing/memory_application.h"

namespace {

using namespace VLAPIEX;
using vl::testing::CMemoryApplication;
using vl::testing::MemoryPicture;

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;
constexpr double kMegapixels = kWidth * static_cast<double>(kHeight) / 1e6;

std::filesystem::path PortraitPath() {
  if (const char* folder = std::getenv("VL_TESTDATA")) return std::filesystem::path(folder) / "portrait.png";
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "testdata" / "portrait.png";
}

// The portrait enlarged bilinearly to 6000 x 4000, made once.
const MemoryPicture& Portrait24MP() {
  static const MemoryPicture picture = [] {
    MemoryPicture enlarged;
    enlarged.width = kWidth;
    enlarged.height = kHeight;
    enlarged.pixels.resize(static_cast<size_t>(kWidth) * kHeight * 3);
    const bool decoded = vl::bench::EnlargePortraitBilinearly(
        PortraitPath(), kWidth, kHeight, [&](int32_t x, int32_t y, int c, double value) {
          enlarged.At(x, y)[c] = static_cast<uint8_t>(value + 0.5);
        });
    if (!decoded) enlarged = MemoryPicture{};
    return enlarged;
  }();
  return picture;
}

// Resident and peak resident memory of the process in megabytes; ResetPeak starts a new peak from the current RSS.
double ReadStatusMegabytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field)) / 1024.0;
  }
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Pixel bytes of an image: its own whole-image buffer, and the rows of tiles that hold their own pixels (all tiles
// with `allTiles`, for images whose tiles share a block the image does not own, as pyramid levels do).
double ImageMegabytes(const CImage* image, bool allTiles = false) {
  if (image == nullptr) return 0;
  double bytes = 0;
  if (image->OwnsBuffer() && image->GetBuffer() != nullptr) bytes += double(image->GetRowStride()) * image->GetHeight();
  // Luminance/chroma and HSL pixels of three or four channels hold 32-bit samples whatever their pixel size says.
  const int32_t channels = image->GetChannelCount();
  const bool wideSamples = (image->GetTypeCode() == kImageTypeYcc || image->GetTypeCode() == kImageTypeHsl) && channels > 1;
  const int32_t bytesPerPixel = wideSamples ? channels * 4 : image->GetPixelSize() / 8;
  for (int32_t i = 0; i < image->GetTileCount(); ++i) {
    const CImageTile* tile = image->GetTile(i);
    if (tile->OwnsData() || allTiles) bytes += double(tile->GetHeight()) * ((tile->GetWidth() * bytesPerPixel + 3) & ~3);
  }
  if (const auto* blocks = dynamic_cast<const CBlockImage<YCC16Info, 128>*>(image)) {
    bytes += double(blocks->GetBlockCount()) * 128 * 128 * 6;
  } else if (const auto* planes = dynamic_cast<const CBlockImage<Y_16Info, 128>*>(image)) {
    bytes += double(planes->GetBlockCount()) * 128 * 128 * 2;
  }
  return bytes / (1024.0 * 1024.0);
}

struct Rig {
  CMemoryApplication app;
  Rig(bool sixteenBit, int32_t tileSize, int32_t workers) {
    app.SetPicture(Portrait24MP(), tileSize);
    app.SetSixteenBit(sixteenBit);
    // As the standalone program hands them over: one buffer per image, the tiles viewing it.
    app.SetWholeImageBuffers(true);
    app.SetThreadPreference(workers);
    app.GetPresets()->clear();
    app.Function()->DefineBuiltInPresets(u"Built-in");
    app.GetSession()->ApplyPreset(app.GetPresets()->front().GetId());
    // The automatic skin tone: measured once at start, as the filter window's start does.
    app.GetSession()->GetParameters()->FindByKey(FourCC("vlMn"))->SetValue(1);
    app.Function()->Start();
  }
};

// Arguments: workers, 16 bits (0/1), tile size (0: the layout the program and the filter module give, tiles of
// 1024 to 1280 pixels, 15 of them here), cold (0/1).
void BM_EngineRender24MP(benchmark::State& state) {
  const auto workers = static_cast<int32_t>(state.range(0));
  const bool sixteenBit = state.range(1) != 0;
  const auto tileSize = static_cast<int32_t>(state.range(2));
  const bool cold = state.range(3) != 0;
  if (Portrait24MP().width != kWidth) {
    state.SkipWithError("no portrait");
    return;
  }
  vl::os::ScopedLogicalProcessorCount processors(workers);
  auto rig = std::make_unique<Rig>(sixteenBit, tileSize, workers);
  if (!cold && !rig->app.Function()->Run(true)) state.SkipWithError("render failed");
  double peak = 0, images = 0, pyramid = 0, working = 0, baseline = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (cold) {
      // A fresh program: no images, engine or contexts from an earlier run.
      rig.reset();
      rig = std::make_unique<Rig>(sixteenBit, tileSize, workers);
      rig->app.Function()->FreeImages();
    }
    baseline = ReadStatusMegabytes("VmRSS:");
    ResetPeak();
    state.ResumeTiming();
    if (!rig->app.Function()->Run(cold)) state.SkipWithError("render failed");
    state.PauseTiming();
    peak = ReadStatusMegabytes("VmHWM:") - baseline;
    CVLFunction& function = *rig->app.Function();
    images = ImageMegabytes(function.GetSourceImage()) + ImageMegabytes(function.GetDestinationImage());
    // What the render leaves of the pyramid: a render that no other follows lets it go.
    pyramid = 0;
    CImagePyramid* levels = function.GetSourcePyramid() ? function.GetSourcePyramid()->GetPyramid() : nullptr;
    for (int level = 1; levels && level < levels->GetLevelCount(); ++level) {
      pyramid += ImageMegabytes(levels->GetLevel(level), true);
    }
    CImageVLFilterMob& engine = *rig->app.Engine();
    working = ImageMegabytes(engine.GetBlockImage());
    state.ResumeTiming();
  }
  state.counters["Mpx/s"] = benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peakMB"] = peak;
  state.counters["peakAbsMB"] = ReadStatusMegabytes("VmHWM:");
  state.counters["baseMB"] = baseline;
  state.counters["imagesMB"] = images;
  state.counters["pyramidMB"] = pyramid;
  state.counters["blockMB"] = working;
  state.counters["tiles"] = rig->app.Function()->GetSourceImage() ? rig->app.Function()->GetSourceImage()->GetTileCount() : 0;
}
BENCHMARK(BM_EngineRender24MP)
    ->ArgNames({"workers", "16bit", "tile", "cold"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2)
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}, {512, 0}, {1, 0}});

// Where the time of one cold 8-bit render in the program's tile layout goes, stage by stage: the host's images and
// the pyramid, the half-size mask source, the pipeline, the mask (colour to mask and feathering), then each queued
// stage run alone in queue order. Milliseconds per part as counters, wall time and ("...Cpu") the CPU time of all threads (one render per
// iteration).
void BM_EngineStages24MP(benchmark::State& state) {
  const auto workers = static_cast<int32_t>(state.range(0));
  if (Portrait24MP().width != kWidth) {
    state.SkipWithError("no portrait");
    return;
  }
  vl::os::ScopedLogicalProcessorCount processors(workers);
  std::map<std::string, double> parts;
  using Clock = std::chrono::steady_clock;
  // Wall time and the CPU time of all threads, so that a part that keeps few workers busy stands out.
  auto cpuMilliseconds = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  };
  auto measure = [&](const std::string& name, auto&& work) {
    const double cpuStart = cpuMilliseconds();
    const auto start = Clock::now();
    work();
    parts[name] += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    parts[name + "Cpu"] += cpuMilliseconds() - cpuStart;
  };
  const char* names[] = {"maskUp", "enhMaskUp", "copy", "smooth", "yCopy", "yBlur", "enhance", "matte"};
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<Rig>(false, 0, workers);
    rig->app.Function()->FreeImages();
    rig->app.Function()->ReadThreadCountPreference();
    state.ResumeTiming();
    CVLFunction& function = *rig->app.Function();
    CImageVLFilterMob& engine = *rig->app.Engine();
    measure("acquire", [&] { function.AcquireImages(false, false); });
    engine.SetValues(*rig->app.GetSession()->GetParameters());
    engine.SetThreadController(nullptr);
    std::unique_ptr<CImage> half;
    measure("halfSize", [&] { half.reset(CreateHalfSizeImage(function.GetSourceImage())); });
    measure("pipeline", [&] {
      engine.BuildPipeline(function.GetSourceImage(), function.GetDestinationImage(), half.get(),
                           function.GetDestinationImage());
      engine.CreateMask();
    });
    measure("mask", [&] { engine.UpdateMask(-1); });
    measure("queue", [&] { engine.Run(); });
    CImageProcessorThreadController* controller = engine.GetControllerInUse();
    for (const auto& stage : engine.GetStages()) {
      measure(names[static_cast<int>(stage.kind)],
              [&] { controller->Run(true, static_cast<uintptr_t>(stage.job)); });
    }
    state.PauseTiming();
    engine.Cancel();
    rig.reset();
    state.ResumeTiming();
  }
  for (const auto& [name, ms] : parts) state.counters[name + "Ms"] = ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EngineStages24MP)->ArgName("workers")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Face detection and the automatic skin tone of the 24-megapixel portrait, as the start of a document runs them.
void BM_EngineFacesAndSkinTone24MP(benchmark::State& state) {
  if (Portrait24MP().width != kWidth) {
    state.SkipWithError("no portrait");
    return;
  }
  CMemoryApplication app;
  app.SetPicture(Portrait24MP(), 512);
  app.Function()->AcquireImages(false, true);
  for (auto _ : state) {
    if (app.Function()->DetectFaces(false, true, true) != 1) state.SkipWithError("no engine");
  }
  state.counters["faces"] = static_cast<double>(app.Function()->GetFaceMap().size());
}
BENCHMARK(BM_EngineFacesAndSkinTone24MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
