// The tiled image core on a 24-megapixel portrait (6000 x 4000): laying out tile sets, allocating working images,
// walking pixels through typed tiles, block tiles and whole-image views, and building the skin-tone curves.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "image/block_image.h"
#include "image/color_tone_mask.h"
#include "image/generic_image.h"
#include "image/virtual_image.h"

namespace {

using namespace VLAPIEX;

constexpr int32_t kImageWidth = 6000;
constexpr int32_t kImageHeight = 4000;
using Rgb8Tile = CImageTileInfo<RRGGBB8Info, CImageTileBuffer<RRGGBB8Info>>;
using YccTile = CImageTileInfo<YCC16Info, CImageTileBuffer<YCC16Info>>;

// The host's source image: an owned 24 MP 8-bit RGB buffer with the preset view tiles, filled with a pattern.
std::unique_ptr<CImage> HostImage() {
  auto image = std::make_unique<CImage>(kImageTypeRgb8, kImageWidth, kImageHeight, 3, false);
  for (int32_t y = 0; y < kImageHeight; ++y) {
    std::memset(image->GetBuffer() + int64_t{y} * image->GetRowStride(), y & 0xff, size_t{kImageWidth} * 3);
  }
  image->BuildPresetTileLayout(2, true);
  return image;
}

void BM_PresetViewTileSet24MP(benchmark::State& state) {
  const auto image = HostImage();
  for (auto _ : state) {
    image->ReleaseTiles();
    benchmark::DoNotOptimize(image->BuildPresetTileLayout(2, true));
  }
  state.counters["tiles"] = image->GetTileCount();
}
BENCHMARK(BM_PresetViewTileSet24MP);

// A luminance/chroma working copy with tiles that own their pixels (12 bytes per pixel): allocation only.
void BM_OwningYccTileSet24MP(benchmark::State& state) {
  const auto source = HostImage();
  const int32_t numerator = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    CGenericImage<YccTile> ycc;
    ycc.SetFormat(kImageTypeYcc, 3, 48);
    benchmark::DoNotOptimize(CImage::RescaleTileLayout(&ycc, source.get(), numerator, 1024, false));
  }
}
BENCHMARK(BM_OwningYccTileSet24MP)->Arg(1024)->Arg(512)->Unit(benchmark::kMillisecond);

void BM_BlockImageAttach24MP(benchmark::State& state) {
  const auto source = HostImage();
  std::unique_ptr<CImage> blocks(CreateBlockImage(false, state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(blocks->AttachToSource(source.get(), false));
}
BENCHMARK(BM_BlockImageAttach24MP)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// The walk of every block kernel: tile by tile, block row by block row, along pixel rows from block to block.
void BM_BlockTileWalk24MP(benchmark::State& state) {
  const auto source = HostImage();
  std::unique_ptr<CImage> image(CreateBlockImage(false, 0));
  image->AttachToSource(source.get(), false);
  auto* blocks = static_cast<CBlockImage<YCC16Info, 128>*>(image.get());
  for (int64_t i = 0; i < blocks->GetBlockCount(); ++i) {
    std::memset(blocks->GetBlocks()[i], 1, CBlockImage<YCC16Info, 128>::kValuesPerBlock * 2);
  }
  for (auto _ : state) {
    uint64_t sum = 0;
    for (int32_t t = 0; t < image->GetTileCount(); ++t) {
      CBlockTileIterator iterator;
      iterator.InitYCC16Blocks128(image->GetTile(t));
      for (int32_t r = iterator.firstBlockRow; r < iterator.endBlockRow; ++r) {
        for (int32_t y = 0; y < 128; ++y) {
          for (int32_t c = iterator.firstBlockColumn; c < iterator.endBlockColumn; ++c) {
            const uint16_t* row = iterator.GetBlock(c, r) + y * 128 * 3;
            for (int32_t x = 0; x < 128; ++x) sum += row[x * 3];
          }
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kImageWidth} * kImageHeight);
}
BENCHMARK(BM_BlockTileWalk24MP)->Unit(benchmark::kMillisecond);

// Reading one channel of every pixel through the typed-tile interface.
void BM_TypedTileChannelWalk24MP(benchmark::State& state) {
  const auto image = HostImage();
  for (auto _ : state) {
    uint64_t sum = 0;
    for (int32_t t = 0; t < image->GetTileCount(); ++t) {
      const auto* tile = static_cast<const Rgb8Tile*>(image->GetTile(t));
      for (int32_t y = 0; y < tile->GetHeight(); ++y) {
        const uint8_t* red = tile->ChannelRow(y, kRed);
        for (int32_t x = 0; x < tile->GetWidth(); ++x) sum += red[x * Rgb8Tile::kSampleStep];
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kImageWidth} * kImageHeight);
}
BENCHMARK(BM_TypedTileChannelWalk24MP)->Unit(benchmark::kMillisecond);

std::unique_ptr<CImage> MaskImage() {
  auto mask = std::make_unique<CImage>(kImageTypeMask8, kImageWidth, kImageHeight, 1, false);
  std::memset(mask->GetBuffer(), 3, size_t(mask->GetRowStride()) * kImageHeight);
  mask->BuildPresetTileLayout(2, true);
  return mask;
}

void BM_VirtualViewCreate24MP(benchmark::State& state) {
  const auto mask = MaskImage();
  for (auto _ : state) std::unique_ptr<CImage>(mask->CreateVirtualM8Image32()).reset();
}
BENCHMARK(BM_VirtualViewCreate24MP);

// Rows read across tile borders through the view, one lookup per cell as the blur's load pass does.
void BM_VirtualViewRowWalk24MP(benchmark::State& state) {
  const auto mask = MaskImage();
  std::unique_ptr<CImage> view(mask->CreateVirtualM8Image128());
  const auto& cells = static_cast<CVirtualImage<M8_Info, 0>*>(view.get())->GetTypedTile(0)->GetBuffer();
  constexpr int32_t cell = 128;
  for (auto _ : state) {
    uint64_t sum = 0;
    for (int32_t y = 0; y < kImageHeight; ++y) {
      for (int32_t x0 = 0; x0 < kImageWidth; x0 += cell) {
        const uint8_t* pixels = cells.GetPixelAddress(x0, y);
        const int32_t end = std::min(cell, kImageWidth - x0);
        for (int32_t x = 0; x < end; ++x) sum += pixels[x];
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kImageWidth} * kImageHeight);
}
BENCHMARK(BM_VirtualViewRowWalk24MP)->Unit(benchmark::kMillisecond);

void BM_SkinToneCurves(benchmark::State& state) {
  CColorToneMask mask;
  for (auto _ : state) {
    mask.Build(3072, 28672, 40140, 28672, 128);
    benchmark::DoNotOptimize(mask.GetTable(CColorToneMask::kHueTable));
  }
}
BENCHMARK(BM_SkinToneCurves);

}  // namespace
