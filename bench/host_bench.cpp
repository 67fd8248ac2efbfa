// The host's share of a filter run: the tiny filter passes every tile of a 24-megapixel RGB document through
// advanceState (each plane of each 1024-pixel tile read and written back) without touching the pixels, so what is
// measured is the host serving and taking back tiles and applying the result. Bytes counted: every sample once
// read and once written. And the host's files around a run: a 24-megapixel photo opened as a document and its
// layer saved in the same format, a JPEG at 8 bits and an LZW TIFF at 16 bits (bench/whole_run --host measures
// the whole run of vl-host).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/enlarged_portrait.h"
#include "host/formats/module_info.h"
#include "host/host.h"
#include "host/image_files.h"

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

// The portrait enlarged to 6000 x 4000 at the depth, saved once as the photo the host opens.
std::filesystem::path HostBenchPhoto(int depth, std::string& error) {
  const auto folder = std::filesystem::temp_directory_path() / "vl_host_bench";
  std::filesystem::create_directories(folder);
  const auto file = folder / (depth == 16 ? "photo16.tif" : "photo.jpg");
  if (std::filesystem::exists(file)) return file;
  vl::host::Document document("photo", vl::host::ColorMode::kRgb, depth, 6000, 4000);
  vl::host::Layer layer = document.MakeLayer("Background", 0, false);
  vl::bench::EnlargePortraitBilinearly(VL_BENCH_PORTRAIT, 6000, 4000, [&](int32_t x, int32_t y, int c, double value) {
    const double scaled = depth == 16 ? value * vl::host::kMax16 / 255.0 : value;
    layer.channels[static_cast<size_t>(c)].Set(x, y, static_cast<uint32_t>(scaled + 0.5));
  });
  document.AddLayer(std::move(layer));
  return vl::host::SaveLayer(document, document.CurrentLayer(), file, error) ? file : std::filesystem::path();
}

void HostFileOpenAndSave(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  std::string error;
  const std::filesystem::path photo = HostBenchPhoto(depth, error);
  if (photo.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::filesystem::path saved = photo.parent_path() / ("saved-" + photo.filename().string());
  for (auto _ : state) {
    auto document = vl::host::LoadDocument(photo, {}, error);
    if (!document || !vl::host::SaveLayer(*document, document->CurrentLayer(), saved, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{6000} * 4000 * 3 * (depth / 8) * 2);
}
BENCHMARK(HostFileOpenAndSave)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
