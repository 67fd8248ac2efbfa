/*
 * Checks the colour-to-mask processor against a floating-point reference. The cases are every
 * pixel of multi-tile 8- and 16-bit RGB and RGBA sources over several opacities and worker counts,
 * the two ends of the opacity range, the byte order of 8-bit pixels, limiting by the ellipse mask,
 * tiles refused without any write, contexts that own a copy of the tone mask with the opacity
 * clamped, and reading the opacity from vlSo. Expected16 recomputes the membership with
 * SkinMembership and fades it in floating point, so the processor's integer fade is checked
 * independently.
 */
#include "retouch/mask/mask_image_processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "processing/testing/image_fixtures.h"
#include "processing/testing/worker_run.h"
#include "retouch/params/engine_parameter_table.h"

namespace VLAPIEX {
namespace {

using testing::Fill;
using testing::FillRandom;
using testing::MakeImageLike;
using testing::MakeTiledImage;
using testing::Pixel;

// Returned by value, so each test holds its own tone mask and can hand out its address in a
// record.
CColorToneMask DefaultToneMask() {
  CColorToneMask toneMask;
  toneMask.Reset();
  toneMask.Build(3072, 28672, 40140, 28672, 128);
  return toneMask;
}

// The membership of a 16-bit (or 8-bit x 256) pixel under the tone mask, faded by the opacity, on 0..65535.
int32_t Expected16(const CColorToneMask& toneMask, int32_t r, int32_t g, int32_t b, int32_t opacity) {
  const int32_t m = SkinMembership(toneMask, RgbToHsl16(r, g, b));
  // Matches the processor's integer fade: for m = 0 and opacity 64 this gives floor(65535 -
  // 32767.5) = 32767, and ((0 - 65535) x 64 + 8388480) >> 7 = 4194240 >> 7 = 32767 as well.
  return static_cast<int32_t>(std::floor(65535.0 - opacity * (65535.0 - m) / 128.0));
}

template <class SourceInfo, class MaskInfo>
using Processor = CMaskImageProcessor<CPlainTile<SourceInfo>, CPlainTile<MaskInfo>>;

// Renders source into a mask image laid out like it, with the record's settings, on the given workers.
template <class SourceInfo, class MaskInfo>
std::unique_ptr<CImage> Render(CImage& source, MaskContext record, int workers = 1) {
  auto mask = MakeImageLike<MaskInfo>(source);
  // Prefilling with 7 means a pixel the processor never writes keeps 7, and it fails the
  // comparison unless 7 happens to be its expected value.
  Fill<MaskInfo>(*mask, [](int32_t, int32_t, int) { return 7; });
  Processor<SourceInfo, MaskInfo> processor;
  testing::RunOnWorkers(processor, &source, mask.get(), &record, workers);
  return mask;
}

template <class SourceInfo, class MaskInfo>
void ExpectEveryPixelFollowsTheCurves(int32_t opacity) {
  const CColorToneMask toneMask = DefaultToneMask();
  // The 64 x 48 tiles do not divide 150 x 100, so the right and bottom tiles are partial and the
  // tile bounds in Render are exercised.
  auto source = MakeTiledImage<SourceInfo>(150, 100, 64, 48);
  FillRandom<SourceInfo>(*source, 11);
  MaskContext record;
  record.toneMask = const_cast<CColorToneMask*>(&toneMask);
  record.opacity = opacity;
  const auto mask = Render<SourceInfo, MaskInfo>(*source, record, 4);
  // As in the processor, 8-bit samples are multiplied by 256 to reach the 16-bit range, and an
  // 8-bit mask keeps the top byte of the 16-bit result.
  constexpr int32_t scale = kIs8BitFormat<SourceInfo> ? 256 : 1;
  constexpr int shift = kIs8BitFormat<MaskInfo> ? 8 : 0;
  for (int32_t y = 0; y < 100; ++y) {
    for (int32_t x = 0; x < 150; ++x) {
      const int32_t expected =
          Expected16(toneMask, Pixel<SourceInfo>(*source, x, y, kRed) * scale,
                     Pixel<SourceInfo>(*source, x, y, kGreen) * scale, Pixel<SourceInfo>(*source, x, y, kBlue) * scale,
                     opacity) >> shift;
      ASSERT_EQ(Pixel<MaskInfo>(*mask, x, y, 0), expected) << x << "," << y << " opacity " << opacity;
    }
  }
}

TEST(MaskImageProcessor, EveryPixelOfEveryTileFollowsTheCurvesAndTheOpacity) {
  // Both ends of the range, their neighbours and the midpoint.
  for (int32_t opacity : {0, 1, 64, 127, 128}) {
    ExpectEveryPixelFollowsTheCurves<RRGGBB8Info, M8_Info>(opacity);
    ExpectEveryPixelFollowsTheCurves<RRGGBBAA8Info, M8_Info>(opacity);
    ExpectEveryPixelFollowsTheCurves<RRGGBB16Info, M16_Info>(opacity);
    ExpectEveryPixelFollowsTheCurves<RRGGBBAA16Info, M16_Info>(opacity);
  }
}

// Opacity 0 gives (0 + 8388480) >> 7 = 65535 whatever the membership; opacity 128 gives ((m -
// 65535) x 128 + 8388480) >> 7 = m.
TEST(MaskImageProcessor, OpacityZeroGivesFullScaleAndFullOpacityKeepsTheMembership) {
  const CColorToneMask toneMask = DefaultToneMask();
  auto source = MakeTiledImage<RRGGBB16Info>(80, 70, 80, 70);
  FillRandom<RRGGBB16Info>(*source, 3);
  MaskContext record;
  record.toneMask = const_cast<CColorToneMask*>(&toneMask);
  record.opacity = 0;
  const auto off = Render<RRGGBB16Info, M16_Info>(*source, record);
  record.opacity = 128;
  const auto full = Render<RRGGBB16Info, M16_Info>(*source, record);
  for (int32_t y = 0; y < 70; ++y) {
    for (int32_t x = 0; x < 80; ++x) {
      ASSERT_EQ(Pixel<M16_Info>(*off, x, y, 0), 65535);
      const int32_t membership = SkinMembership(
          toneMask, RgbToHsl16(Pixel<RRGGBB16Info>(*source, x, y, kRed), Pixel<RRGGBB16Info>(*source, x, y, kGreen),
                               Pixel<RRGGBB16Info>(*source, x, y, kBlue)));
      ASSERT_EQ(Pixel<M16_Info>(*full, x, y, 0), membership);
    }
  }
}

// The 8-bit formats are read in their memory order: RGB as blue, green, red; RGBA as red, green, blue, alpha.
TEST(MaskImageProcessor, EightBitPixelsAreReadInTheirByteOrder) {
  const CColorToneMask toneMask = DefaultToneMask();
  const int32_t skin = Expected16(toneMask, 200 * 256, 20 * 256, 10 * 256, 128) >> 8;
  const int32_t swapped = Expected16(toneMask, 10 * 256, 20 * 256, 200 * 256, 128) >> 8;
  // The two colours must give different results, otherwise a swapped byte order would go
  // unnoticed.
  ASSERT_NE(skin, swapped);
  MaskContext record;
  record.toneMask = const_cast<CColorToneMask*>(&toneMask);
  record.opacity = 128;

  auto rgb = MakeTiledImage<RRGGBB8Info>(64, 64, 64, 64);
  auto* rgbTile = static_cast<CPlainTile<RRGGBB8Info>*>(rgb->GetTile(0));
  auto rgba = MakeTiledImage<RRGGBBAA8Info>(64, 64, 64, 64);
  auto* rgbaTile = static_cast<CPlainTile<RRGGBBAA8Info>*>(rgba->GetTile(0));
  for (int32_t y = 0; y < 64; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      uint8_t* p = rgbTile->RowAddress(y) + x * 3;
      // In an RGB tile the bytes 10, 20, 200 mean blue 10, green 20, red 200.
      p[0] = 10, p[1] = 20, p[2] = 200;
      uint8_t* q = rgbaTile->RowAddress(y) + x * 4;
      q[0] = 200, q[1] = 20, q[2] = 10, q[3] = 255;
    }
  }
  const auto rgbMask = Render<RRGGBB8Info, M8_Info>(*rgb, record);
  const auto rgbaMask = Render<RRGGBBAA8Info, M8_Info>(*rgba, record);
  // Both formats hold red 200, green 20, blue 10, so both must give the skin value.
  EXPECT_EQ(Pixel<M8_Info>(*rgbMask, 5, 9, 0), skin);
  EXPECT_EQ(Pixel<M8_Info>(*rgbaMask, 5, 9, 0), skin);
}

TEST(MaskImageProcessor, TheEllipseMaskLimitsTheResult) {
  const CColorToneMask toneMask = DefaultToneMask();
  struct Case {
    bool sixteenBit;
    bool emptyEllipse;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    auto run = [&](auto sourceInfo, auto maskInfo) {
      using SourceInfo = decltype(sourceInfo);
      using MaskInfo = decltype(maskInfo);
      const int32_t full = kIs8BitFormat<MaskInfo> ? 255 : 65535;
      auto source = MakeTiledImage<SourceInfo>(90, 70, 64, 64);
      FillRandom<SourceInfo>(*source, 5);
      auto limit = MakeImageLike<MaskInfo>(*source);
      // The limit's values vary over the whole mask range, so some pixels are clipped by it and
      // others are not.
      Fill<MaskInfo>(*limit, [&](int32_t x, int32_t y, int) { return (x * 7 + y * 3) % (full + 1); });
      MaskContext record;
      record.toneMask = const_cast<CColorToneMask*>(&toneMask);
      record.opacity = 100;
      // A default ellipse counts as empty; a nonzero radiusX makes it count, so the limit is
      // applied. In the empty case the ellipse mask is set but ignored.
      if (!c.emptyEllipse) record.ellipse.radiusX = 10.0f;
      record.ellipseMask = limit.get();
      const auto mask = Render<SourceInfo, MaskInfo>(*source, record, 2);
      const int32_t scale = kIs8BitFormat<SourceInfo> ? 256 : 1;
      for (int32_t y = 0; y < 70; ++y) {
        for (int32_t x = 0; x < 90; ++x) {
          int32_t expected = Expected16(toneMask, Pixel<SourceInfo>(*source, x, y, kRed) * scale,
                                        Pixel<SourceInfo>(*source, x, y, kGreen) * scale,
                                        Pixel<SourceInfo>(*source, x, y, kBlue) * scale, 100);
          if (kIs8BitFormat<MaskInfo>) expected >>= 8;
          // With an ellipse, each result is the smaller of the faded membership and the ellipse
          // mask's pixel.
          if (!c.emptyEllipse) expected = std::min<int32_t>(expected, Pixel<MaskInfo>(*limit, x, y, 0));
          ASSERT_EQ(Pixel<MaskInfo>(*mask, x, y, 0), expected) << x << "," << y;
        }
      }
    };
    if (c.sixteenBit) {
      run(RRGGBB16Info{}, M16_Info{});
    } else {
      run(RRGGBB8Info{}, M8_Info{});
    }
  }
}

// Each case must make ProcessTile return false with the mask still holding its fill. The stop flag
// is checked before any write, a two-channel mask fails the channel check, a 16-bit source tile
// and a null source both fail the tile cast, and a null context is refused.
TEST(MaskImageProcessor, TilesItMustNotWriteStayUntouched) {
  const CColorToneMask toneMask = DefaultToneMask();
  MaskContext record;
  record.toneMask = const_cast<CColorToneMask*>(&toneMask);
  record.opacity = 128;
  Processor<RRGGBB8Info, M8_Info> processor;
  auto source = MakeTiledImage<RRGGBB8Info>(64, 64, 64, 64);
  FillRandom<RRGGBB8Info>(*source, 1);
  auto mask = MakeImageLike<M8_Info>(*source);
  auto sixteen = MakeTiledImage<RRGGBB16Info>(64, 64, 64, 64);
  auto moreChannels = MakeImageLike<M8_Info>(*source);
  moreChannels->SetChannelCount(2);
  CancelFlag stop{1};
  struct Case {
    const char* name;
    CImageTile* source;
    CImageTile* mask;
    const CancelFlag* stop;
    bool withContext;
  };
  const Case cases[] = {
      {"stop set before the call", source->GetTile(0), mask->GetTile(0), &stop, true},
      {"mask image with two channels", source->GetTile(0), moreChannels->GetTile(0), nullptr, true},
      {"source tile of another format", sixteen->GetTile(0), mask->GetTile(0), nullptr, true},
      {"no context", source->GetTile(0), mask->GetTile(0), nullptr, false},
      {"no source tile", nullptr, mask->GetTile(0), nullptr, true},
  };
  for (const Case& c : cases) {
    // Both masks are refilled for every case, so a write from an earlier case cannot mask a later
    // one.
    Fill<M8_Info>(*mask, [](int32_t, int32_t, int) { return 99; });
    Fill<M8_Info>(*moreChannels, [](int32_t, int32_t, int) { return 99; });
    void* context = c.withContext ? processor.Prepare(source.get(), mask.get(), &record) : nullptr;
    EXPECT_FALSE(processor.ProcessTile(c.source, c.mask, context, c.stop)) << c.name;
    // In the no-context case this frees null, which FreeContext ignores.
    processor.FreeContext(context);
    const CImage& written = *c.mask->GetOwner();
    for (int32_t y = 0; y < 64; ++y) {
      for (int32_t x = 0; x < 64; ++x) ASSERT_EQ(Pixel<M8_Info>(written, x, y, 0), 99) << c.name;
    }
  }
}

TEST(MaskImageProcessor, ContextsOwnACopyOfTheToneMaskAndALimitedOpacity) {
  auto source = MakeTiledImage<RRGGBB16Info>(64, 64, 64, 64);
  FillRandom<RRGGBB16Info>(*source, 8);
  auto mask = MakeImageLike<M16_Info>(*source);
  Processor<RRGGBB16Info, M16_Info> processor;
  auto toneMask = std::make_unique<CColorToneMask>(DefaultToneMask());
  const CColorToneMask reference = DefaultToneMask();
  MaskContext record;
  record.toneMask = toneMask.get();
  // Out of range on purpose: Prepare clamps it to 128.
  record.opacity = 500;
  void* context = processor.Prepare(source.get(), mask.get(), &record);
  ASSERT_NE(context, nullptr);
  // The context renders from its own copy, so the results below must still match the reference
  // tone mask.
  toneMask.reset();  // the caller may free its tone mask at once
  EXPECT_EQ(static_cast<MaskContext*>(context)->opacity, 128);
  processor.ProcessTile(source->GetTile(0), mask->GetTile(0), context, nullptr);
  processor.FreeContext(context);
  processor.FreeContext(nullptr);
  // A sampled grid of every seventh row and fifth column.
  for (int32_t y = 0; y < 64; y += 7) {
    for (int32_t x = 0; x < 64; x += 5) {
      EXPECT_EQ(Pixel<M16_Info>(*mask, x, y, 0),
                Expected16(reference, Pixel<RRGGBB16Info>(*source, x, y, kRed),
                           Pixel<RRGGBB16Info>(*source, x, y, kGreen), Pixel<RRGGBB16Info>(*source, x, y, kBlue), 128));
    }
  }
  MaskContext noToneMask;
  // A record without a tone mask, or no record at all, gives no context.
  EXPECT_EQ(processor.Prepare(source.get(), mask.get(), &noToneMask), nullptr);
  EXPECT_EQ(processor.Prepare(source.get(), mask.get(), nullptr), nullptr);
}

// The opacity comes from vlSo (0..100, scale 128), limited to its range.
TEST(MaskImageProcessor, PrepareMaskReadsTheOpacityFromTheValues) {
  auto source = MakeTiledImage<RRGGBB8Info>(64, 64, 64, 64);
  auto mask = MakeImageLike<M8_Info>(*source);
  const CColorToneMask toneMask = DefaultToneMask();
  Processor<RRGGBB8Info, M8_Info> processor;
  struct Case {
    int32_t value, opacity;
  };
  // vlSo runs 0..100 and scales to 0..128, so 50 gives 64; 1000 and -20 are clamped to 128 and 0.
  for (const Case c : {Case{0, 0}, Case{50, 64}, Case{100, 128}, Case{1000, 128}, Case{-20, 0}}) {
    CSDKValueList definitions;
    CSDKValueDataList values;
    DefineEngineParameters(definitions, values);
    values.FindByKey(FourCC("vlSo"))->SetValue(c.value);
    // The call goes through the base class, so the override that treats the record as the tone
    // mask is the one reached.
    CImageProcessor& base = processor;
    void* context = base.PrepareFromValues(source.get(), mask.get(), &values, &definitions, &toneMask);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(static_cast<MaskContext*>(context)->opacity, c.opacity) << c.value;
    base.FreeContext(context);
  }
  // A missing source or a missing tone mask gives a null context before any value is read.
  EXPECT_EQ(processor.PrepareMask(nullptr, mask.get(), nullptr, nullptr, &toneMask), nullptr);
  EXPECT_EQ(processor.PrepareMask(source.get(), mask.get(), nullptr, nullptr, nullptr), nullptr);
}

}  // namespace
}  // namespace VLAPIEX
