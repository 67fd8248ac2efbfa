// The skin-mask update of the retouching engine on a 12-megapixel 8-bit RGB portrait: the colour-to-mask step,
// both feathering blurs and the Use Mask step, as the engine re-renders layer -1 before a pass, on 1 and 8 workers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "app/values/four_char_code.h"
#include "app/values/sdk_value_list.h"
#include "image/generic_image.h"
#include "image/image_tile_info.h"
#include "platform/os/thread.h"
#include "retouch/mask/multi_layer_mask.h"
#include "retouch/params/engine_parameter_table.h"

namespace {

using namespace VLAPIEX;
using Rgb8Tile = CImageTileInfo<RRGGBB8Info, CImageTileBuffer<RRGGBB8Info>>;

// 4000 x 3000 pixels in 512-pixel tiles: skin-toned gradients with darker features and pixel noise.
std::unique_ptr<CGenericImage<Rgb8Tile>> Portrait12MP() {
  auto image = std::make_unique<CGenericImage<Rgb8Tile>>();
  image->SetFormat(kImageTypeRgb8, 3, 24);
  image->SetSize(4000, 3000);
  if (!image->BuildTileLayout(512, 512, false)) return nullptr;
  for (int32_t i = 0; i < image->GetTileCount(); ++i) {
    auto* tile = image->GetTypedTile(i);
    for (int32_t y = 0; y < tile->GetHeight(); ++y) {
      for (int32_t x = 0; x < tile->GetWidth(); ++x) {
        const int32_t px = tile->GetX0() + x, py = tile->GetY0() + y;
        const uint32_t hash = (static_cast<uint32_t>(px) * 73856093u) ^ (static_cast<uint32_t>(py) * 19349663u);
        const int32_t noise = static_cast<int32_t>(hash % 21) - 10;
        const bool feature = (px / 211 + py / 157) % 5 == 0;
        *tile->ChannelAddress(x, y, kRed) = static_cast<uint8_t>(std::clamp(feature ? 90 : 205 + noise, 0, 255));
        *tile->ChannelAddress(x, y, kGreen) =
            static_cast<uint8_t>(std::clamp((feature ? 60 : 150) + noise + (py % 400) / 20, 0, 255));
        *tile->ChannelAddress(x, y, kBlue) = static_cast<uint8_t>(std::clamp((feature ? 70 : 120) + noise, 0, 255));
      }
    }
  }
  return image;
}

void BM_MaskUpdate12MP(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  vl::os::ScopedLogicalProcessorCount processors(workers);
  auto image = Portrait12MP();
  CSDKValueList definitions;
  CSDKValueDataList values;
  DefineEngineParameters(definitions, values);
  definitions.SetValueById(FourCC("gb01"), 50);
  definitions.SetValueById(FourCC("vlPx"), 100);
  values.AssignFromValues(definitions);
  std::unique_ptr<CMultiLayerInterface> mask(CreateMultiLayerMask(kImageTypeRgb8, false, 0, false));
  // The first update makes the layer and its images; the engine re-renders the existing layer before each pass.
  if (image == nullptr || mask == nullptr ||
      !mask->UpdateLayer(-1, image.get(), image.get(), &values, &definitions, 64, true, nullptr, nullptr)) {
    state.SkipWithError("the mask could not be made");
    return;
  }
  for (auto _ : state) {
    if (!mask->UpdateLayer(-1, image.get(), image.get(), &values, &definitions, 64, true, nullptr, nullptr)) {
      state.SkipWithError("the update failed");
      return;
    }
  }
  state.counters["tiles"] = image->GetTileCount();
  state.counters["Mpx/s"] = benchmark::Counter(12.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MaskUpdate12MP)->ArgName("workers")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
