#include "smoothing/image_smooth_processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "processing/ycc_image_pyramid.h"
#include "smoothing/testing/smoothing_fixtures.h"

namespace VLAPIEX {
namespace {

using testing::BlockValues;
using testing::CTestMask;

TEST(CreateImageSmoothProcessor, PicksTheInstantiation) {
  struct Case {
    int32_t type;
    bool alpha;
    int32_t shift;
    bool (*is)(CImageProcessor*);
  };
  auto is = []<class T>(T*) { return +[](CImageProcessor* p) { return dynamic_cast<T*>(p) != nullptr; }; };
  const Case cases[] = {
      {kImageTypeRgb16, false, 0, is(static_cast<CSmoothProcessorRgb16*>(nullptr))},
      {kImageTypeRgb16, false, 2, is(static_cast<CSmoothProcessorRgb16*>(nullptr))},
      {kImageTypeRgb16, true, 1, is(static_cast<CSmoothProcessorRgba16*>(nullptr))},
      {kImageTypeRgb8, false, 0, is(static_cast<CSmoothProcessorRgb8*>(nullptr))},
      {kImageTypeRgb8, true, 0, is(static_cast<CSmoothProcessorRgba8*>(nullptr))},
      {kImageTypeYcc, false, 1, is(static_cast<CSmoothProcessorYccHalf*>(nullptr))},
      {kImageTypeYcc, false, 2, is(static_cast<CSmoothProcessorYccQuarter*>(nullptr))},
      {kImageTypeYcc, false, 7, is(static_cast<CSmoothProcessorYccQuarter*>(nullptr))},
      {kImageTypeYcc, true, 1, is(static_cast<CSmoothProcessorYcctHalf*>(nullptr))},
      {kImageTypeYcc, true, 2, is(static_cast<CSmoothProcessorYcctQuarter*>(nullptr))},
      {kImageTypeRgb8, false, 1, is(static_cast<CSmoothProcessorYccHalf*>(nullptr))},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CImageProcessor> processor(CreateImageSmoothProcessor(c.type, c.alpha, c.shift));
    ASSERT_NE(processor, nullptr);
    EXPECT_TRUE(c.is(processor.get())) << c.type << " " << c.alpha << " " << c.shift;
  }
}

// A smoothing run over a source of the given format: the base image with its pyramid, the source at the scale
// shift (the base, or pyramid level 1 or 2), the block image over it, the processor, a mask over the last
// combined level and the parameter block of the built-in defaults.
struct SmoothingRun {
  std::unique_ptr<CImage> base;
  std::unique_ptr<CYCCImagePyramid> pyramid;
  CImage* source = nullptr;
  std::unique_ptr<CImage> block;
  std::unique_ptr<CImageProcessor> processor;
  std::unique_ptr<CTestMask> mask;
  CProcessingParams params;
  bool alpha = false;

  SmoothingRun(int32_t type, int32_t channels, int32_t shift,
               const std::function<void(int32_t, int32_t, int32_t*)>& fill,
               const std::function<int32_t(int32_t, int32_t)>& maskValue = nullptr, int32_t width = 768,
               int32_t height = 512, int32_t tileSize = 256, int levels = 7)
      : alpha(channels == 4) {
    base = testing::MakeRgbImage(type, width, height, tileSize, fill, channels);
    pyramid = std::make_unique<CYCCImagePyramid>();
    pyramid->Build(base.get(), levels, true, false);
    source = pyramid->GetPyramid()->GetLevel(shift);
    block = testing::MakeBlockImage(*source, alpha, shift);
    EXPECT_EQ(block->GetTileCount(), source->GetTileCount());
    processor.reset(CreateImageSmoothProcessor(source->GetTypeCode(), alpha, shift));
    params = testing::DefaultProcessingParams(source->GetWidth(), source->GetHeight(), shift);
    if (maskValue) {
      const bool sixteen = shift == 0 && type == kImageTypeRgb16;
      const CImage& model = shift == 0 ? *pyramid->GetPyramid()->GetLevel(1) : *source;
      mask = std::make_unique<CTestMask>(model, sixteen, maskValue);
      params.skinMask = mask.get();
    }
  }

  void Smooth(int workers = 1, bool lastTileFirst = false) {
    testing::RunOnWorkers(*processor, *source, *block, params, workers, lastTileFirst);
  }

  std::vector<uint16_t> Values() const {
    if (alpha) {
      return block->GetTypeCode() == kImageTypeYcc && dynamic_cast<CBlockImage<YCCT16Info, 64>*>(block.get())
                 ? BlockValues<YCCT16Info, 64>(*block)
                 : BlockValues<YCCT16Info, 128>(*block);
    }
    return dynamic_cast<CBlockImage<YCC16Info, 64>*>(block.get()) ? BlockValues<YCC16Info, 64>(*block)
                                                                  : BlockValues<YCC16Info, 128>(*block);
  }

  // Working-space value of the source at image pixel (x, y).
  int32_t SourceValue(int32_t x, int32_t y, int c) const {
    if (source == base.get()) {
      int32_t values[4];
      testing::RgbPixelToYcc(*base, x, y, values);
      return values[c];
    }
    return SourceValueOf(*source, x, y, c);
  }

  // The value of a pyramid level at its pixel (x, y), read tile by tile.
  static int32_t SourceValueOf(const CImage& level, int32_t x, int32_t y, int c) {
    for (int32_t i = 0; i < level.GetTileCount(); ++i) {
      CImageTile* tile = level.GetTile(i);
      if (x >= tile->GetX0() && x < tile->GetX1() && y >= tile->GetY0() && y < tile->GetY1()) {
        const int channels = level.GetChannelCount();
        const int32_t stride =
            channels == 4 ? static_cast<CImageTileInfo<YCCT16Info, CImageTileBuffer<YCCT16Info>>*>(tile)->GetRowStride()
                          : static_cast<CImageTileInfo<YCC16Info, CImageTileBuffer<YCC16Info>>*>(tile)->GetRowStride();
        const auto* row = reinterpret_cast<const int32_t*>(tile->GetData() + int64_t{y - tile->GetY0()} * stride);
        return row[(x - tile->GetX0()) * channels + c];
      }
    }
    return 0;
  }
};

void Noise(int32_t x, int32_t y, int32_t* rgb) {
  // A deterministic texture: a diagonal edge, soft gradients and pixel noise.
  const uint32_t hash = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
  const int32_t noise = static_cast<int32_t>(hash % 2001) - 1000;
  const int32_t edge = x + y > 600 ? 20000 : 0;
  rgb[0] = std::clamp(30000 + edge + noise + 10 * x, 0, 65535);
  rgb[1] = std::clamp(22000 + edge / 2 + noise / 2 + 5 * y, 0, 65535);
  rgb[2] = std::clamp(18000 + noise - x, 0, 65535);
  rgb[3] = x < 100 ? 0 : 65535;
}

void Noise8(int32_t x, int32_t y, int32_t* rgb) {
  Noise(x, y, rgb);
  for (int c = 0; c < 3; ++c) rgb[c] >>= 8;
  rgb[3] = x < 100 ? 0 : 255;
}

TEST(ImageSmoothProcessor, PrepareFromParamsRefusesBadInput) {
  SmoothingRun run(kImageTypeRgb16, 3, 0, Noise);
  auto prepare = [&](CImage* source, CImage* block, const CProcessingParams* params) {
    void* context =
        run.processor->PrepareFromParams(source, block, &run.params.values, &run.params.definitions, params, 0);
    const bool made = context != nullptr;
    run.processor->FreeContext(context);
    return made;
  };
  EXPECT_TRUE(prepare(run.source, run.block.get(), &run.params));
  EXPECT_FALSE(prepare(run.source, run.block.get(), nullptr));
  CProcessingParams stamped = run.params;
  stamped.recordSize = CProcessingParams::kRecordSize - 1;
  EXPECT_FALSE(prepare(run.source, run.block.get(), &stamped));
  EXPECT_FALSE(prepare(nullptr, run.block.get(), &run.params));
  EXPECT_FALSE(prepare(run.source, nullptr, &run.params));
  CImage empty;
  EXPECT_FALSE(prepare(&empty, run.block.get(), &run.params));
  EXPECT_FALSE(prepare(run.source, &empty, &run.params));
}

TEST(ImageSmoothProcessor, PreparedBlockFollowsTheRecord) {
  SmoothingRun run(kImageTypeRgb16, 3, 1, Noise, [](int32_t, int32_t) { return 255; });
  run.params.smoothing = 100;
  run.params.blendThroughSkinMask = 0;
  run.params.combineBlendDivisor = 48;
  auto* context = static_cast<SmoothContext<YCC16Info>*>(run.processor->PrepareFromParams(
      run.source, run.block.get(), &run.params.values, &run.params.definitions, &run.params, 0));
  ASSERT_NE(context, nullptr);
  const SmoothFilterParams& p = context->params;
  EXPECT_EQ(p.smoothingAmount, 128);
  EXPECT_EQ(p.scaleShift, 1);
  EXPECT_EQ(p.recursionScaleShift, 1);
  EXPECT_EQ(p.skinMask, run.mask.get());
  EXPECT_EQ(p.blendThroughSkinMask, 0);
  EXPECT_EQ(p.combineBlendDivisor, 48);
  EXPECT_EQ(p.portraitSize, 2);  // the engine always writes class 2
  EXPECT_GT(p.thresholds[3][10][0], 0);
  EXPECT_EQ(p.maskLayer, -1);
  run.processor->FreeContext(context);
  EXPECT_EQ(SmoothingAmountFromPercent(25), 64);
  EXPECT_EQ(SmoothingAmountFromPercent(50), 90);
}

TEST(ImageSmoothProcessor, FlatImagesStayFlat) {
  struct Case {
    int32_t type, channels, shift;
  };
  for (const Case c : {Case{kImageTypeRgb16, 3, 0}, Case{kImageTypeRgb8, 3, 0}, Case{kImageTypeRgb16, 4, 0},
                       Case{kImageTypeRgb8, 3, 1}, Case{kImageTypeRgb8, 3, 2}, Case{kImageTypeRgb8, 4, 2}}) {
    const bool eight = c.type == kImageTypeRgb8;
    SmoothingRun run(
        c.type, c.channels, c.shift,
        [&](int32_t, int32_t, int32_t* rgb) {
          // Positive chroma: the pyramid levels of a flat image then hold exactly its value.
          rgb[0] = eight ? 200 : 51234, rgb[1] = eight ? 100 : 25000, rgb[2] = eight ? 200 : 50000;
          rgb[3] = eight ? 255 : 65535;
        },
        [](int32_t x, int32_t) { return x % 256; });
    run.Smooth();
    const std::vector<uint16_t> values = run.Values();
    const size_t stride = static_cast<size_t>(c.channels);
    for (size_t i = 0; i < values.size(); i += stride) {
      ASSERT_EQ(values[i], run.SourceValue(0, 0, 0)) << c.type << " " << c.shift;
      ASSERT_EQ(static_cast<int16_t>(values[i + 1]), run.SourceValue(0, 0, 1)) << c.type << " " << c.shift;
      ASSERT_EQ(static_cast<int16_t>(values[i + 2]), run.SourceValue(0, 0, 2)) << c.type << " " << c.shift;
    }
  }
}

TEST(ImageSmoothProcessor, SameResultOnAnyNumberOfThreads) {
  struct Case {
    int32_t type, channels, shift;
  };
  for (const Case c : {Case{kImageTypeRgb16, 3, 0}, Case{kImageTypeRgb8, 4, 0}, Case{kImageTypeRgb8, 3, 1},
                       Case{kImageTypeRgb8, 3, 2}}) {
    auto fill = c.type == kImageTypeRgb8 ? Noise8 : Noise;
    auto mask = [](int32_t x, int32_t y) { return (x * 7 + y * 3) % 256; };
    SmoothingRun single(c.type, c.channels, c.shift, fill, mask);
    single.Smooth(1);
    const std::vector<uint16_t> expected = single.Values();
    for (int workers : {4, 8}) {
      SmoothingRun threaded(c.type, c.channels, c.shift, fill, mask);
      threaded.Smooth(workers);
      ASSERT_EQ(threaded.Values(), expected) << c.type << " shift " << c.shift << " workers " << workers;
    }
  }
}

// The blend divisor is the run's own: a run with another one, before or beside it, changes nothing of its result.
TEST(ImageSmoothProcessor, EachRunBlendsWithTheDivisorOfItsRecord) {
  auto smoothed = [](int32_t divisor) {
    SmoothingRun run(kImageTypeRgb8, 3, 0, Noise8, nullptr, 512, 384, 256);
    run.params.combineBlendDivisor = divisor;
    run.Smooth(2);
    return run.Values();
  };
  const std::vector<uint16_t> usual = smoothed(64);
  EXPECT_NE(smoothed(32), usual);
  EXPECT_EQ(smoothed(64), usual);
}

// A context keeps its buffers from tile to tile and, in the engine, from image to image: a context made for a
// larger image, dirtied by its tiles, then given the tiles of a smaller image in reverse order, and again after its
// memory was released between stages, writes exactly what fresh contexts write.
TEST(ImageSmoothProcessor, ReusedAndReleasedContextsGiveTheFreshResult) {
  for (const int32_t shift : {0, 1}) {
    SmoothingRun fresh(kImageTypeRgb8, 3, shift, Noise8, nullptr, 512, 384, 256);
    fresh.Smooth(1);
    const std::vector<uint16_t> expected = fresh.Values();
    SmoothingRun large(kImageTypeRgb8, 3, shift, Noise8, nullptr, 1024, 768, 512);
    void* context = fresh.processor->PrepareFromParams(large.source, large.block.get(), &fresh.params.values,
                                                       &fresh.params.definitions, &fresh.params, 0);
    ASSERT_NE(context, nullptr);
    for (int32_t i = 0; i < large.source->GetTileCount(); ++i) {
      fresh.processor->ProcessTile(large.source->GetTile(i), large.block->GetTile(i), context, nullptr);
    }
    for (const bool released : {false, true}) {
      if (released) fresh.processor->ReleaseContextMemory(context);
      SmoothingRun reused(kImageTypeRgb8, 3, shift, Noise8, nullptr, 512, 384, 256);
      for (int32_t i = reused.source->GetTileCount() - 1; i >= 0; --i) {
        fresh.processor->ProcessTile(reused.source->GetTile(i), reused.block->GetTile(i), context, nullptr);
      }
      EXPECT_EQ(reused.Values(), expected) << "shift " << shift << (released ? ", released" : "");
    }
    fresh.processor->FreeContext(context);
  }
}

// What fresh contexts write for the 512 x 384 noise picture in 256-pixel tiles at the scale shift.
std::vector<uint16_t> FreshSmoothedNoise(int32_t shift) {
  SmoothingRun fresh(kImageTypeRgb8, 3, shift, Noise8, nullptr, 512, 384, 256);
  fresh.Smooth(1);
  return fresh.Values();
}

// A freed context is kept and handed out again, dirty, to the next preparation over a source of the same level
// sizes (a preview's next pass, a batch's next photo), which then writes what a fresh context writes; a source of
// other tile sizes gets a context made for it.
TEST(ImageSmoothProcessor, KeptContextServesTheNextRunOfTheSameSizes) {
  for (const int32_t shift : {0, 1}) {
    const std::vector<uint16_t> expected = FreshSmoothedNoise(shift);
    SmoothingRun run(kImageTypeRgb8, 3, shift, Noise8, nullptr, 512, 384, 256);
    CImageProcessor& processor = *run.processor;
    const auto prepare = [&](SmoothingRun& target) {
      return processor.PrepareFromParams(target.source, target.block.get(), &run.params.values,
                                         &run.params.definitions, &run.params, 0);
    };
    void* first = prepare(run);
    ASSERT_NE(first, nullptr);
    for (int32_t i = 0; i < run.source->GetTileCount(); ++i) {
      processor.ProcessTile(run.source->GetTile(i), run.block->GetTile(i), first, nullptr);
    }
    processor.FreeContext(first);
    void* again = prepare(run);
    EXPECT_EQ(again, first) << "shift " << shift;
    SmoothingRun next(kImageTypeRgb8, 3, shift, Noise8, nullptr, 512, 384, 256);
    for (int32_t i = next.source->GetTileCount() - 1; i >= 0; --i) {
      processor.ProcessTile(next.source->GetTile(i), next.block->GetTile(i), again, nullptr);
    }
    EXPECT_EQ(next.Values(), expected) << "shift " << shift;
    processor.FreeContext(again);
    SmoothingRun other(kImageTypeRgb8, 3, shift, Noise8, nullptr, 1024, 768, 512);
    auto* otherContext = static_cast<SmoothContext<YCC16Info>*>(prepare(other));
    ASSERT_NE(otherContext, nullptr);
    EXPECT_EQ(otherContext->levels[0].width, LevelBufferSide<YCC16Info>(other.source->GetMaxTileWidth(), 0));
    processor.FreeContext(otherContext);
  }
}

TEST(ImageSmoothProcessor, SmoothingLowersNoiseAndKeepsEdges) {
  // At full size the two finest levels keep most of their own detail (skin texture); the kernel smooths from the
  // quarter-size band down, so differences are measured between means of 4 x 4 full-size pixels (2 x 2 at half
  // scale, single pixels at quarter scale).
  for (int32_t shift : {0, 1, 2}) {
    SmoothingRun run(kImageTypeRgb8, 3, shift, Noise8, [](int32_t, int32_t) { return 255; });
    run.Smooth(4);
    auto* block = run.block.get();
    auto smoothedY = [&](int32_t x, int32_t y) -> int32_t {
      if (auto* b = dynamic_cast<CBlockImage<YCC16Info, 128>*>(block)) return b->GetPixel(x, y)[0];
      return dynamic_cast<CBlockImage<YCC16Info, 64>*>(block)->GetPixel(x, y)[0];
    };
    auto sourceY = [&](int32_t x, int32_t y) { return run.SourceValue(x, y, 0); };
    const int32_t box = 4 >> shift;
    auto energy = [&](const auto& value) {
      auto mean = [&](int32_t x, int32_t y) {
        int64_t sum = 0;
        for (int32_t dy = 0; dy < box; ++dy) {
          for (int32_t dx = 0; dx < box; ++dx) sum += value(x + dx, y + dy);
        }
        return static_cast<double>(sum) / (box * box);
      };
      double total = 0;
      const int32_t scale = 1 << shift;
      for (int32_t y = 20 / scale; y < 200 / scale; y += box) {
        for (int32_t x = 150 / scale; x < 300 / scale; x += box) total += std::abs(mean(x + box, y) - mean(x, y));
      }
      return total;
    };
    // At full size the finer bands that leak into the 4 x 4 means keep most of their detail.
    EXPECT_LT(energy(smoothedY), (shift == 0 ? 0.85 : 0.6) * energy(sourceY)) << shift;
    // The diagonal edge keeps its height.
    const int32_t scale = 1 << shift;
    const int32_t y = 450 / scale, x = 600 / scale - y;
    const int32_t stepBefore = sourceY(x + 12 / scale, y) - sourceY(x - 12 / scale, y);
    const int32_t stepAfter = smoothedY(x + 12 / scale, y) - smoothedY(x - 12 / scale, y);
    EXPECT_NEAR(stepAfter, stepBefore, std::abs(stepBefore) * 0.05) << shift;
  }
}

TEST(ImageSmoothProcessor, MaskedOutPixelsKeepTheirValue) {
  // A 16-bit mask of 0 weighs 0: the level-1 residual is 0 or -1, and so is its linear doubling.
  for (int32_t shift : {0}) {
    SmoothingRun run(kImageTypeRgb16, 3, shift, Noise, [](int32_t, int32_t) { return 0; });
    run.Smooth(2);
    const std::vector<uint16_t> values = run.Values();
    const auto& block = *run.block;
    for (int32_t y = 0; y < block.GetHeight(); y += 7) {
      for (int32_t x = 0; x < block.GetWidth(); x += 5) {
        const size_t i = (static_cast<size_t>(y) * block.GetWidth() + x) * 3;
        EXPECT_LE(std::abs(values[i] - run.SourceValue(x, y, 0)), 1) << x << "," << y;
        EXPECT_LE(std::abs(static_cast<int16_t>(values[i + 1]) - run.SourceValue(x, y, 1)), 1) << x << "," << y;
      }
    }
  }
}

TEST(ImageSmoothProcessor, ShallowPyramidsLeaveThePlainConversion) {
  // With two or three levels at full size, or two from the source at half scale, level 1 (full size) or level 0
  // (half scale) is never recombined: the tile must be the plain conversion of the source, whatever the context
  // held from an earlier tile.
  struct Case {
    int32_t shift;
    int levels;
  };
  for (const Case c : {Case{0, 2}, Case{0, 3}, Case{1, 3}}) {
    SmoothingRun run(
        kImageTypeRgb16, 3, c.shift, Noise, [](int32_t, int32_t) { return 65535; }, 768, 512, 256, c.levels);
    void* context = run.processor->PrepareFromParams(run.source, run.block.get(), &run.params.values,
                                                     &run.params.definitions, &run.params, 0);
    // Whatever the buffers hold must not reach the tile. The doubled buffers, and level 1's result at full size,
    // hold a band of rows, not the whole level.
    auto* smoothContext = static_cast<SmoothContext<YCC16Info>*>(context);
    for (size_t i = 0; i < smoothContext->levels.size(); ++i) {
      auto& entry = smoothContext->levels[i];
      const size_t rowValues = static_cast<size_t>(entry.width) * 3;
      const int32_t resultRows = HoldsDoubledBands(static_cast<int32_t>(i), smoothContext->params)
                                     ? std::min(entry.height, kLevelOneResultRows)
                                     : entry.height;
      if (entry.levelResult != nullptr) std::fill_n(entry.levelResult, rowValues * resultRows, 12345);
      for (int32_t* buffer : {entry.upsampledResult, entry.upsampledSource}) {
        if (buffer != nullptr) std::fill_n(buffer, rowValues * entry.doubling.height, 12345);
      }
    }
    for (int32_t i = 0; i < run.source->GetTileCount(); ++i) {
      run.processor->ProcessTile(run.source->GetTile(i), run.block->GetTile(i), context, nullptr);
    }
    run.processor->FreeContext(context);
    const auto& blocks = static_cast<const CBlockImage<YCC16Info, 128>&>(*run.block);
    for (int32_t y = 0; y < blocks.GetHeight(); y += 3) {
      for (int32_t x = 0; x < blocks.GetWidth(); x += 3) {
        for (int ch = 0; ch < 3; ++ch) {
          const int32_t value = ch == 0 ? blocks.GetPixel(x, y)[0] : static_cast<int16_t>(blocks.GetPixel(x, y)[ch]);
          ASSERT_EQ(value, run.SourceValue(x, y, ch)) << c.shift << " " << c.levels << " " << x << "," << y;
        }
      }
    }
  }
}

TEST(ImageSmoothProcessor, MaskIsReadAsTheFormatOfItsImage) {
  // The half-scale instantiation expects 8-bit masks. A 16-bit mask of 4095 weighs 4095 >> 4 = 255, as an 8-bit
  // mask of 15 does (16 x 15 + 15); read as 8 bits, its bytes 0xFF and 0x0F would weigh every other pixel 4095.
  std::vector<uint16_t> results[2];
  for (int sixteen = 0; sixteen < 2; ++sixteen) {
    SmoothingRun run(kImageTypeRgb8, 3, 1, Noise8);
    CTestMask mask(*run.source, sixteen == 1, [&](int32_t, int32_t) { return sixteen ? 4095 : 15; });
    run.params.skinMask = &mask;
    run.Smooth(2);
    results[sixteen] = run.Values();
  }
  EXPECT_EQ(results[0], results[1]);
}

TEST(ImageSmoothProcessor, AbortLeavesTheTileUntouched) {
  for (int32_t shift : {0, 2}) {
    SmoothingRun run(kImageTypeRgb8, 3, shift, Noise8);
    auto* blocks = run.block.get();
    for (int32_t y = 0; y < blocks->GetHeight(); ++y) {
      for (int32_t x = 0; x < blocks->GetWidth(); ++x) {
        uint16_t* pixel = shift == 0 ? static_cast<CBlockImage<YCC16Info, 128>*>(blocks)->GetPixel(x, y)
                                     : static_cast<CBlockImage<YCC16Info, 64>*>(blocks)->GetPixel(x, y);
        pixel[0] = pixel[1] = pixel[2] = 0xBEEF;
      }
    }
    const std::vector<uint16_t> before = run.Values();
    void* context = run.processor->PrepareFromParams(run.source, blocks, &run.params.values, &run.params.definitions,
                                                     &run.params, 0);
    CancelFlag cancel{1};
    for (int32_t i = 0; i < run.source->GetTileCount(); ++i) {
      EXPECT_FALSE(run.processor->ProcessTile(run.source->GetTile(i), blocks->GetTile(i), context, &cancel));
    }
    run.processor->FreeContext(context);
    EXPECT_EQ(run.Values(), before) << shift;
  }
}

TEST(ImageSmoothProcessor, TilesNarrowerThanTheMargins) {
  // 128-pixel tiles are a single pixel wide seven levels down, far narrower than the margins of the passes; every
  // read stays on a tile and the result does not depend on the workers.
  SmoothingRun single(
      kImageTypeRgb16, 3, 0, Noise, [](int32_t, int32_t) { return 65535; }, 512, 384, 128, 8);
  single.Smooth(1);
  SmoothingRun threaded(
      kImageTypeRgb16, 3, 0, Noise, [](int32_t, int32_t) { return 65535; }, 512, 384, 128, 8);
  threaded.Smooth(8);
  EXPECT_EQ(single.Values(), threaded.Values());
}

// A final render's smoothing gives pyramid levels 1 and 2 back behind its tiles, rows after rows, and each worker's
// scratch of levels 2 and below while it makes a tile's bands: it writes what a smoothing that keeps both writes,
// on any number of workers, with the tiles in either order, over pictures of odd sizes, and the levels read as zero
// afterwards.
TEST(ImageSmoothProcessor, GivingLevelsBackChangesNoPixel) {
  struct Case {
    int32_t type, channels, width, height;
  };
  for (const Case c : {Case{kImageTypeRgb16, 3, 1101, 1099}, Case{kImageTypeRgb8, 4, 1100, 1101}}) {
    auto fill = c.type == kImageTypeRgb8 ? Noise8 : Noise;
    auto mask = [](int32_t x, int32_t y) { return (x * 7 + y * 3) % 256; };
    SmoothingRun kept(c.type, c.channels, 0, fill, mask, c.width, c.height, 384);
    kept.Smooth(1);
    const std::vector<uint16_t> expected = kept.Values();
    for (const int workers : {1, 3, 8}) {
      for (const bool lastTileFirst : {false, true}) {
        SmoothingRun given(c.type, c.channels, 0, fill, mask, c.width, c.height, 384);
        auto& filter = dynamic_cast<CImageSmoothFilter&>(*given.processor);
        filter.SetGivesLevelRowsBack(true);
        filter.SetReleasesContextMemory(true);
        given.Smooth(workers, lastTileFirst);
        EXPECT_EQ(given.Values(), expected) << c.width << " on " << workers << (lastTileFirst ? ", last first" : "");
        for (const int levelIndex : {1, 2}) {
          CImage* level = given.pyramid->GetPyramid()->GetLevel(levelIndex);
          for (int32_t i = 0; i < level->GetTileCount(); ++i) {
            const CImageTile* tile = level->GetTile(i);
            const int32_t y = tile->GetY0() + tile->GetHeight() / 2;
            EXPECT_EQ(given.SourceValueOf(*level, tile->GetX0() + 8, y, 0), 0)
                << "level " << levelIndex << " tile " << i;
          }
        }
      }
    }
  }
}

TEST(ImageSmoothProcessor, WorkingSpaceInstantiationIgnoresRgbTiles) {
  SmoothingRun run(kImageTypeRgb8, 3, 0, Noise8);
  CSmoothProcessorYccHalf ycc;
  for (int32_t y = 0; y < 4; ++y) static_cast<CBlockImage<YCC16Info, 128>&>(*run.block).GetPixel(0, y)[0] = 4321;
  void* context = ycc.Prepare(run.source, run.block.get(), nullptr);
  ycc.ProcessTile(run.source->GetTile(0), run.block->GetTile(0), context, nullptr);
  ycc.FreeContext(context);
  auto& blocks = static_cast<CBlockImage<YCC16Info, 128>&>(*run.block);
  EXPECT_EQ(blocks.GetPixel(0, 0)[0], 4321);
}

}  // namespace
}  // namespace VLAPIEX
