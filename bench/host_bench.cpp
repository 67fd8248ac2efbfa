// The host's share of a filter run: the tiny filter passes every tile of a 24-megapixel RGB document through
// advanceState (each plane of each 1024-pixel tile read and written back) without touching the pixels, so what is
// measured is the host serving and taking back tiles and applying the result. Bytes counted: every sample once
// read and once written.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "host/formats/module_info.h"
#include "host/host.h"

namespace {

void HostTileTransfer(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  vl::host::Host host;
  std::vector<std::string> errors;
  host.AddModules(vl::host::ScanModuleFolder(VL_HOST_TEST_MODULES).modules, errors);
  const vl::host::ModuleInfo* tiny = host.FindModule("Tiny Invert");
  if (tiny == nullptr || !errors.empty()) {
    state.SkipWithError("the tiny filter module is missing");
    return;
  }
  vl::host::Document document("bench", vl::host::ColorMode::kRgb, depth, 6000, 4000);
  document.AddLayer(document.MakeLayer("Background", 100, false));
  host.AddDocument(std::move(document));
  vl::host::Descriptor settings;
  settings.Put(HOST_CODE('t', 'i', 'l', 'e'), std::int32_t{1024});
  settings.Put(HOST_CODE('p', 'a', 's', 's'), true);
  for (auto _ : state) {
    if (host.RunFilter(*tiny, kPlayDialogSilent, &settings, nullptr) != kHostNoError) {
      state.SkipWithError(host.Error().c_str());
      return;
    }
  }
  const std::int64_t bytes = std::int64_t{6000} * 4000 * 3 * (depth / 8) * 2;
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(HostTileTransfer)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
