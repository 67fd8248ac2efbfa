// The filter module's silent run in the host on a 24-megapixel RGB document, 8 and 16 bits, with 1 and 8 workers:
// everything a user of a script waits for (the tile transfer to and from the host, the render, and with the default
// settings' automatic mask also the faces and the skin tone found on an 8-bit copy read first). Counters: megapixels per second, and the memory the run took beyond the document, in bytes per
// pixel (the peak resident size during the run less the size before it), for the module's run and for the host's
// own share (the tiny filter passing the same tiles through). The first result of each depth is kept: a run with
// another number of workers that gives other pixels fails.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/testing/settings_root.h"
#include "bench/enlarged_portrait.h"
#include "host/formats/module_info.h"
#include "host/host.h"
#include "retouch/engine/testing/memory_application.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// The portrait enlarged bilinearly to 6000 x 4000 as a document of the depth.
vl::host::Document PortraitDocument(int depth) {
  vl::host::Document document("portrait", vl::host::ColorMode::kRgb, depth, kWidth, kHeight);
  vl::host::Layer layer = document.MakeLayer("Background", 0, false);
  const bool decoded = vl::bench::EnlargePortraitBilinearly(
      VL_BENCH_PORTRAIT, kWidth, kHeight, [&](int32_t x, int32_t y, int c, double value) {
        const double scaled = depth == 16 ? value * vl::host::kMax16 / 255.0 : value;
        layer.channels[static_cast<size_t>(c)].Set(x, y, static_cast<uint32_t>(scaled + 0.5));
      });
  if (!decoded) return document;
  document.AddLayer(std::move(layer));
  return document;
}

const vl::host::Document& Portrait(int depth) {
  // Never destroyed: its planes go back to the host's plane memory, which is gone once static destruction reached
  // it (made after this map, it is destroyed before it).
  static auto& documents = *new std::map<int, vl::host::Document>;
  auto found = documents.find(depth);
  if (found == documents.end()) found = documents.emplace(depth, PortraitDocument(depth)).first;
  return found->second;
}

int64_t StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  int64_t kilobytes = 0;
  while (status >> name) {
    if (name == field) {
      status >> kilobytes;
      return kilobytes * 1024;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

// The peak resident size from now on.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

uint64_t Fingerprint(const vl::host::Layer& layer) {
  uint64_t hash = 1469598103934665603ull;
  for (const vl::host::Plane& plane : layer.channels) {
    for (int y = 0; y < plane.Height(); ++y) {
      const uint8_t* row = plane.Row(y);
      for (size_t i = 0; i < plane.RowBytes(); ++i) hash = (hash ^ row[i]) * 1099511628211ull;
    }
  }
  return hash;
}

struct RunMeasure {
  double seconds = 0;
  int64_t peakBytes = 0;
};

// Runs the filter of that module on a fresh copy of the document; false with the host's error.
bool RunOnce(vl::host::Host& host, const vl::host::ModuleInfo& module, const vl::host::Descriptor* settings,
             int depth, RunMeasure& measure, std::string& error) {
  host.Documents().clear();
  host.AddDocument(Portrait(depth));
  ResetPeak();
  const int64_t before = StatusBytes("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  const int16_t result = host.RunFilter(module, kPlayDialogSilent, settings, nullptr);
  measure.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  measure.peakBytes = StatusBytes("VmHWM:") - before;
  if (result != kHostNoError) error = host.Error().empty() ? "result " + std::to_string(result) : host.Error();
  return result == kHostNoError;
}

// Arguments: workers, depth, automatic mask (0: the mask colour as set, no faces sought).
void BM_FilterModuleSilentRun24MP(benchmark::State& state) {
  const auto workers = static_cast<int32_t>(state.range(0));
  const int depth = static_cast<int>(state.range(1));
  vl::host::Descriptor played;
  if (state.range(2) == 0) played.Put(HOST_CODE('v', 'l', 'M', 'n'), std::int32_t{0});
  if (Portrait(depth).Layers().empty()) {
    state.SkipWithError("no portrait");
    return;
  }
  vl::testing::ScopedSettingsRoot settings;
  {
    // The module reads its thread count from the preferences of the settings tree.
    vl::testing::CMemoryApplication preferences;
    preferences.SetThreadPreference(workers);
    preferences.SavePreferences();
  }
  vl::host::Host host;
  std::vector<std::string> errors;
  std::vector<vl::host::ModuleInfo> modules = vl::host::ScanModuleFolder(VL_BENCH_MODULES).modules;
  for (vl::host::ModuleInfo& module : vl::host::ScanModuleFolder(VL_HOST_TEST_MODULES).modules) {
    modules.push_back(std::move(module));
  }
  host.AddModules(std::move(modules), errors);
  const vl::host::ModuleInfo* filter = host.FindModule("Velourette 3...");
  const vl::host::ModuleInfo* tiny = host.FindModule("Tiny Invert");
  if (filter == nullptr || tiny == nullptr) {
    state.SkipWithError("a module is missing");
    return;
  }
  std::string error;
  RunMeasure hostShare;
  vl::host::Descriptor passThrough;
  passThrough.Put(HOST_CODE('t', 'i', 'l', 'e'), std::int32_t{1024});
  passThrough.Put(HOST_CODE('p', 'a', 's', 's'), true);
  if (!RunOnce(host, *tiny, &passThrough, depth, hostShare, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  static std::map<std::pair<int, int64_t>, uint64_t> firstResult;
  RunMeasure run;
  double seconds = 0;
  int64_t peak = 0;
  for (auto _ : state) {
    if (!RunOnce(host, *filter, &played, depth, run, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(run.seconds);
    seconds += run.seconds;
    peak = std::max(peak, run.peakBytes);
    const uint64_t result = Fingerprint(host.Documents().front()->CurrentLayer());
    const std::pair<int, int64_t> kind{depth, state.range(2)};
    if (!firstResult.emplace(kind, result).second && firstResult[kind] != result) {
      state.SkipWithError("another number of workers gave other pixels");
      return;
    }
  }
  const double pixels = double{kWidth} * kHeight;
  state.counters["MPps"] = pixels / 1e6 / (seconds / static_cast<double>(state.iterations()));
  state.counters["runBytesPerPixel"] = static_cast<double>(peak) / pixels;
  state.counters["hostBytesPerPixel"] = static_cast<double>(hostShare.peakBytes) / pixels;
}
BENCHMARK(BM_FilterModuleSilentRun24MP)
    ->Args({1, 8, 1})
    ->Args({8, 8, 1})
    ->Args({1, 16, 1})
    ->Args({8, 16, 1})
    ->Args({8, 8, 0})
    ->Args({8, 16, 0})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
