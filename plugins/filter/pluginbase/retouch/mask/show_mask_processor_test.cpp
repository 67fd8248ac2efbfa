/*
 * Checks the show-mask kernels pixel by pixel against their integer formulas, for both mask images
 * and tone masks, for both mattes and for the RGB, RGBA and luminance/chroma sources. It also
 * checks what Prepare refuses and which instantiation the factory returns. The RenderSkinMask
 * entry points are driven through the real filter parameter table. Processors run through
 * RunOnWorkers with an explicit worker count. The threaded render is compared against one worker
 * running the same tone mask.
 */
#include "retouch/mask/show_mask_processor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/values/four_char_code.h"
#include "processing/testing/display_tile.h"
#include "processing/testing/image_fixtures.h"
#include "processing/testing/worker_run.h"
#include "retouch/table/filter_parameter_table.h"

namespace VLAPIEX {
namespace {

using testing::Fill;
using testing::FillRandom;
using testing::MakeImageLike;
using testing::MakeTiledImage;
using testing::Pixel;

template <class Info>
using Plain = CPlainTile<Info>;

template <class SourceInfo, class DestinationInfo>
using Processor = CShowMaskProcessor<Plain<M8_Info>, Plain<SourceInfo>, Plain<DestinationInfo>>;

// Reset comes before Build, in the same order RenderSkinMask uses. The arguments match those in
// the skin-membership test.
CColorToneMask DefaultToneMask() {
  CColorToneMask toneMask;
  toneMask.Reset();
  toneMask.Build(3072, 28672, 40140, 28672, 128);
  return toneMask;
}

// The mask copies the model's tile layout because the kernel looks mask tiles up by source tile
// index and needs them to cover the whole tile.
std::unique_ptr<CImage> ConstantMask(const CImage& model, int32_t value) {
  auto mask = MakeImageLike<M8_Info>(model);
  Fill<M8_Info>(*mask, [=](int32_t, int32_t, int) { return value; });
  return mask;
}

// Mask kernels on 8-bit RGB: each channel v becomes the product with the factors, plus the White complements.
TEST(ShowMaskProcessorTest, MaskKernelsFollowTheirFormulas) {
  struct Case {
    int32_t maskValue;
    int32_t extraValue;  // -1: no extra mask
    int32_t matte;
    int32_t channel;
    int32_t expected;
  };
  // Worked values: 200×128>>8 = 100; the White matte adds (128×255)>>8 = 127, giving 227. With
  // mask 200, extra 100 and value 90, the product is 90×200>>8 = 70, then 70×100>>8 = 27. The
  // complements 55 and 155 bring it to 237.
  const Case cases[] = {
      {128, -1, 2, 200, (200 * 128) >> 8},
      {128, -1, 1, 200, ((200 * 128) >> 8) + (((256 - 128) * 255) >> 8)},
      {0, -1, 2, 255, 0},
      {0, -1, 1, 17, 255},
      {255, 100, 2, 90, (((90 * 255) >> 8) * 100) >> 8},
      {200, 100, 1, 90, std::min(255, ((((90 * 200) >> 8) * 100) >> 8) + (((256 - 200) * 255) >> 8) +
                                          (((256 - 100) * 255) >> 8))},
      // Both masks 0 with the White matte: 255 + 255, clamped.
      {0, 0, 1, 40, 255},
  };
  for (const Case& c : cases) {
    // A 70×50 image in 32×32 tiles gives 3×2 tiles, the last ones partial at 6×18. Checking pixel
    // (69,49) as well as (0,0) covers the corner tile.
    auto source = MakeTiledImage<RRGGBB8Info>(70, 50, 32, 32);
    Fill<RRGGBB8Info>(*source, [&](int32_t, int32_t, int) { return c.channel; });
    auto destination = MakeImageLike<RRGGBB8Info>(*source);
    auto mask = ConstantMask(*source, c.maskValue);
    auto extra = c.extraValue >= 0 ? ConstantMask(*source, c.extraValue) : nullptr;
    ShowMaskParams params;
    params.mask = mask.get();
    params.extraMask = extra.get();
    params.matte = c.matte;
    Processor<RRGGBB8Info, RRGGBB8Info> processor;
    // Two workers, so the tiles are split between threads.
    testing::RunOnWorkers(processor, source.get(), destination.get(), &params, 2);
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_EQ(Pixel<RRGGBB8Info>(*destination, 69, 49, channel), c.expected)
          << "mask " << c.maskValue << " extra " << c.extraValue << " matte " << c.matte;
      EXPECT_EQ(Pixel<RRGGBB8Info>(*destination, 0, 0, channel), c.expected);
    }
  }
}

// Opacity 0 shows the whole picture: a = 255, so v becomes (v x 255) >> 8 with either matte.
TEST(ShowMaskProcessorTest, ToneKernelAtOpacityZeroKeepsNearlyEveryValue) {
  // At opacity 0 the weight is 8388480>>7 = 65535, so the factor is 255 whatever the membership.
  // The White complement is then (1×255)>>8 = 0, so both mattes give (v×255)>>8, for example 255 →
  // 254.
  const CColorToneMask toneMask = DefaultToneMask();
  for (int32_t matte : {1, 2}) {
    auto source = MakeTiledImage<RRGGBB8Info>(64, 64, 64, 64);
    FillRandom<RRGGBB8Info>(*source, 5);
    auto destination = MakeImageLike<RRGGBB8Info>(*source);
    ShowMaskParams params;
    params.toneMask = const_cast<CColorToneMask*>(&toneMask);
    params.matte = matte;
    params.opacity = 0;
    Processor<RRGGBB8Info, RRGGBB8Info> processor;
    testing::RunOnWorkers(processor, source.get(), destination.get(), &params, 1);
    for (int32_t y = 0; y < 64; ++y) {
      for (int32_t x = 0; x < 64; ++x) {
        for (int c = 0; c < 3; ++c) {
          const int32_t v = Pixel<RRGGBB8Info>(*source, x, y, c);
          ASSERT_EQ(Pixel<RRGGBB8Info>(*destination, x, y, c), (v * 255) >> 8);
        }
      }
    }
  }
}

// Full opacity and membership 0 (pure blue is no skin): black on the Black matte, white on the White one.
TEST(ShowMaskProcessorTest, NonSkinAtFullOpacityTakesTheMatteColour) {
  const CColorToneMask toneMask = DefaultToneMask();
  // This asserts the test's precondition. At opacity 128, membership 0 gives a weight of
  // (−65535×128 + 8388480)>>7 = 0, hence factor 0. Black leaves 0, and White adds (256×255)>>8 =
  // 255.
  ASSERT_EQ(SkinMembership(toneMask, RgbToHsl16(0, 0, 255 << 8)), 0);
  for (const auto& [matte, expected] : {std::pair{2, 0}, std::pair{1, 255}}) {
    auto source = MakeTiledImage<RRGGBB8Info>(40, 40, 40, 40);
    Fill<RRGGBB8Info>(*source, [](int32_t, int32_t, int c) { return c == kBlue ? 255 : 0; });
    auto destination = MakeImageLike<RRGGBB8Info>(*source);
    ShowMaskParams params;
    params.toneMask = const_cast<CColorToneMask*>(&toneMask);
    params.matte = matte;
    params.opacity = 128;
    Processor<RRGGBB8Info, RRGGBB8Info> processor;
    testing::RunOnWorkers(processor, source.get(), destination.get(), &params, 1);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Pixel<RRGGBB8Info>(*destination, 7, 9, c), expected);
  }
}

// The mask never changes alpha: an RGBA source's alpha is copied, a transparency T = 65535 gives 255.
TEST(ShowMaskProcessorTest, AlphaIsCarriedOver) {
  {
    auto source = MakeTiledImage<RRGGBBAA8Info>(30, 30, 30, 30);
    // Mask 0 on White: red is 100×0>>8 + 255 = 255, while alpha 17 passes through unchanged.
    Fill<RRGGBBAA8Info>(*source, [](int32_t, int32_t, int c) { return c == kAlpha ? 17 : 100; });
    auto destination = MakeImageLike<RRGGBBAA8Info>(*source);
    auto mask = ConstantMask(*source, 0);
    ShowMaskParams params;
    params.mask = mask.get();
    params.matte = 1;
    Processor<RRGGBBAA8Info, RRGGBBAA8Info> processor;
    testing::RunOnWorkers(processor, source.get(), destination.get(), &params, 1);
    EXPECT_EQ(Pixel<RRGGBBAA8Info>(*destination, 3, 3, kAlpha), 17);
    EXPECT_EQ(Pixel<RRGGBBAA8Info>(*destination, 3, 3, kRed), 255);
  }
  {
    // The transparency sample goes through To8Bit: (65535+127)>>8 = 256, capped to 255.
    auto source = MakeTiledImage<YCCT16Info>(30, 30, 30, 30);
    Fill<YCCT16Info>(*source, [](int32_t, int32_t, int c) { return c == kT ? 65535 : c == kY ? 20000 : 0; });
    auto destination = MakeImageLike<RRGGBBAA8Info>(*source);
    auto mask = ConstantMask(*source, 255);
    ShowMaskParams params;
    params.mask = mask.get();
    Processor<YCCT16Info, RRGGBBAA8Info> processor;
    testing::RunOnWorkers(processor, source.get(), destination.get(), &params, 1);
    EXPECT_EQ(Pixel<RRGGBBAA8Info>(*destination, 3, 3, kAlpha), 255);
  }
}

// Luminance/chroma sources are turned into 8-bit RGB through the inverse working-space conversion.
TEST(ShowMaskProcessorTest, LuminanceChromaSourceIsConvertedToRgb) {
  struct Case {
    int32_t y, cr, cb;
  };
  // Y 43983 shows both clamps. Red comes to 65545 before the clamp to 65535, To8Bit gives 256
  // capped to 255, and mask 255 makes it 254.
  const Case cases[] = {{0, 0, 0}, {43983, 0, 0}, {20000, 22480, -22472}, {30000, -22472, 22480}, {12000, 500, -300}};
  for (const Case& c : cases) {
    auto source = MakeTiledImage<YCC16Info>(24, 24, 24, 24);
    Fill<YCC16Info>(*source, [&](int32_t, int32_t, int channel) {
      return channel == kY ? c.y : channel == kC1 ? c.cr : c.cb;
    });
    auto destination = MakeImageLike<RRGGBB8Info>(*source);
    auto mask = ConstantMask(*source, 255);
    ShowMaskParams params;
    params.mask = mask.get();
    Processor<YCC16Info, RRGGBB8Info> processor;
    testing::RunOnWorkers(processor, source.get(), destination.get(), &params, 1);
    // The expected values restate the conversion independently of the show_mask helpers. The
    // trailing ×255>>8 is the full mask's factor.
    const int32_t red = std::min(255, (std::clamp((1526 * c.y + 2092 * c.cr + 512) >> 10, 0, 65535) + 127) >> 8);
    const int32_t green =
        std::min(255, (std::clamp((1526 * c.y - 1066 * c.cr - 516 * c.cb + 512) >> 10, 0, 65535) + 127) >> 8);
    const int32_t blue = std::min(255, (std::clamp((1526 * c.y + 2644 * c.cb + 512) >> 10, 0, 65535) + 127) >> 8);
    EXPECT_EQ(Pixel<RRGGBB8Info>(*destination, 5, 5, kRed), (red * 255) >> 8) << c.y;
    EXPECT_EQ(Pixel<RRGGBB8Info>(*destination, 5, 5, kGreen), (green * 255) >> 8) << c.y;
    EXPECT_EQ(Pixel<RRGGBB8Info>(*destination, 5, 5, kBlue), (blue * 255) >> 8) << c.y;
  }
}

// Each refused case hits a different check: a missing image, parameters with neither mask, null
// parameters, a 16-bit source or destination, and a colour image passed as the mask, which fails
// IsMask8.
TEST(ShowMaskProcessorTest, PrepareRefusesMissingInputsAndForeignFormats) {
  auto source = MakeTiledImage<RRGGBB8Info>(32, 32, 32, 32);
  auto destination = MakeImageLike<RRGGBB8Info>(*source);
  auto wide = MakeImageLike<RRGGBB16Info>(*source);
  auto mask = ConstantMask(*source, 9);
  const CColorToneMask toneMask = DefaultToneMask();
  ShowMaskParams withMask;
  withMask.mask = mask.get();
  ShowMaskParams empty;
  ShowMaskParams colourImageAsMask;
  colourImageAsMask.mask = destination.get();
  Processor<RRGGBB8Info, RRGGBB8Info> processor;
  struct Case {
    CImage* source;
    CImage* destination;
    const ShowMaskParams* params;
  };
  const Case refused[] = {{nullptr, destination.get(), &withMask}, {source.get(), nullptr, &withMask},
                          {source.get(), destination.get(), &empty}, {source.get(), destination.get(), nullptr},
                          {wide.get(), destination.get(), &withMask}, {source.get(), wide.get(), &withMask},
                          {source.get(), destination.get(), &colourImageAsMask}};
  for (const Case& c : refused) EXPECT_EQ(processor.Prepare(c.source, c.destination, c.params), nullptr);
  void* context = processor.Prepare(source.get(), destination.get(), &withMask);
  ASSERT_NE(context, nullptr);
  processor.FreeContext(context);
  // A null context or a set stop flag leaves the destination untouched.
  Fill<RRGGBB8Info>(*destination, [](int32_t, int32_t, int) { return 77; });
  Fill<RRGGBB8Info>(*source, [](int32_t, int32_t, int) { return 200; });
  // A null context is rejected before either tile is read.
  EXPECT_FALSE(processor.ProcessTile(source->GetTile(0), destination->GetTile(0), nullptr, nullptr));
  context = processor.Prepare(source.get(), destination.get(), &withMask);
  // The stop flag is checked before the first row, so nothing is written.
  CancelFlag stop{1};
  EXPECT_FALSE(processor.ProcessTile(source->GetTile(0), destination->GetTile(0), context, &stop));
  processor.FreeContext(context);
  EXPECT_EQ(Pixel<RRGGBB8Info>(*destination, 0, 0, kRed), 77);
}

// A non-null context proves the instantiation accepts those formats, since Prepare returns null
// for any mismatch. The luminance/chroma cases pair their source with an 8-bit RGB destination.
TEST(ShowMaskProcessorTest, FactoryPicksTheInstantiationByTypeAndAlpha) {
  struct Case {
    int32_t typeCode;
    bool alpha;
    int32_t sourceType, sourceChannels, destinationChannels;
  };
  const Case cases[] = {{kImageTypeRgb8, false, kImageTypeRgb8, 3, 3}, {kImageTypeRgb8, true, kImageTypeRgb8, 4, 4},
                        {kImageTypeYcc, false, kImageTypeYcc, 3, 3}, {kImageTypeYcc, true, kImageTypeYcc, 4, 4}};
  for (const Case& c : cases) {
    std::unique_ptr<CImageProcessor> processor(CreateShowMaskProcessor(c.typeCode, c.alpha));
    ASSERT_NE(processor, nullptr);
    CImage source(c.sourceType, 64, 64, c.sourceChannels, false);
    CImage destination(kImageTypeRgb8, 64, 64, c.destinationChannels, false);
    CImage mask(kImageTypeMask8, 64, 64, 1, false);
    ShowMaskParams params;
    params.mask = &mask;
    void* context = processor->Prepare(&source, &destination, &params);
    EXPECT_NE(context, nullptr) << c.typeCode << " " << c.alpha;
    processor->FreeContext(context);
  }
}

// The definitions come from the filter parameter table, and the values are initialised from them.
class RenderSkinMaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DefineFilterParameterTable(definitions_);
    values_.AssignFromValues(definitions_);
  }
  // Each setting is written to both lists so the render reads the same value whichever list it
  // consults. The array reference takes a four-letter literal plus its terminator.
  void SetValue(const char (&code)[5], int32_t value) {
    values_.FindByKey(FourCC(code))->SetValue(value);
    definitions_.FindByKey(FourCC(code))->SetValue(value);
  }
  CSDKValueList definitions_;
  CSDKValueDataList values_;
};

// Matte 0 refuses the render. With matte 1, a missing source, value list or definition list
// refuses it too, and the image keeps its zeros.
TEST_F(RenderSkinMaskTest, NoneMatteOrMissingInputsPaintNothing) {
  auto image = MakeTiledImage<RRGGBB8Info>(64, 64, 32, 32);
  Fill<RRGGBB8Info>(*image, [](int32_t, int32_t, int) { return 0; });
  SetValue("vlSa", 0);
  EXPECT_FALSE(RenderSkinMaskRGB(image.get(), image.get(), &values_, &definitions_, nullptr, nullptr));
  SetValue("vlSa", 1);
  EXPECT_FALSE(RenderSkinMaskRGB(nullptr, image.get(), &values_, &definitions_, nullptr, nullptr));
  EXPECT_FALSE(RenderSkinMaskRGB(image.get(), image.get(), nullptr, &definitions_, nullptr, nullptr));
  EXPECT_FALSE(RenderSkinMaskRGB(image.get(), image.get(), &values_, nullptr, nullptr, nullptr));
  EXPECT_EQ(Pixel<RRGGBB8Info>(*image, 10, 10, kRed), 0);
}

// Only the listed tile of a 12-tile display image changes; the painting works in place.
TEST_F(RenderSkinMaskTest, TileListLimitsThePaintedTiles) {
  using DisplayImage = testing::CDisplayImage<RRGGBB8Info>;
  // 128×96 in 32×32 tiles gives 4×3 = 12 tiles.
  DisplayImage image;
  image.SetFormat(kImageTypeRgb8, 3, 24);
  image.SetSize(128, 96);
  ASSERT_TRUE(image.BuildTileLayout(32, 32, false));
  ASSERT_EQ(image.GetTileCount(), 12);
  Fill<RRGGBB8Info>(image, [](int32_t, int32_t, int c) { return c == kBlue ? 255 : 0; });
  // Blue is no skin, so on the White matte red becomes 255 in the painted tile only.
  SetValue("vlSa", 1);  // White: non-skin blue turns white
  const std::vector<int32_t> tiles = {3};
  ASSERT_TRUE(RenderSkinMaskRGB(&image, &image, &values_, &definitions_, &tiles, nullptr));
  for (int32_t i = 0; i < image.GetTileCount(); ++i) {
    const CImageTile* tile = image.GetTile(i);
    const int32_t red = Pixel<RRGGBB8Info>(image, tile->GetX0() + 1, tile->GetY0() + 1, kRed);
    EXPECT_EQ(red, i == 3 ? 255 : 0) << "tile " << i;
  }
  // An empty list paints nothing but still counts as success.
  const std::vector<int32_t> none;
  Fill<RRGGBB8Info>(image, [](int32_t, int32_t, int) { return 0; });
  ASSERT_TRUE(RenderSkinMaskRGB(&image, &image, &values_, &definitions_, &none, nullptr));
  EXPECT_EQ(Pixel<RRGGBB8Info>(image, 40, 40, kRed), 0);
}

// The threaded render over every tile equals the processor run on one worker with the same tone mask.
TEST_F(RenderSkinMaskTest, RgbaRenderMatchesTheSingleWorkerProcessor) {
  // 150×90 in 64×32 tiles gives 3×3 = 9 tiles, so the render takes the threaded path, not the
  // inline one.
  auto source = MakeTiledImage<RRGGBBAA8Info>(150, 90, 64, 32);
  FillRandom<RRGGBBAA8Info>(*source, 21);
  auto rendered = MakeImageLike<RRGGBBAA8Info>(*source);
  SetValue("vlSa", 2);
  SetValue("vlSo", 60);
  ASSERT_TRUE(RenderSkinMaskRGBA(source.get(), rendered.get(), &values_, &definitions_, nullptr, nullptr));

  CColorToneMask toneMask;
  toneMask.Reset();
  toneMask.Build(GetScaledHueValue(*values_.FindByKey(FourCC("vlSh")), *definitions_.FindByKey(FourCC("vlSh")), -1),
                 definitions_.GetScaledValueAt(-1, FourCC("vlSs")), definitions_.GetScaledValueAt(-1, FourCC("vlSt")),
                 definitions_.GetScaledValueAt(-1, FourCC("vlSr")), definitions_.GetScaledValueAt(-1, FourCC("vlHw")));
  ShowMaskParams params;
  params.toneMask = &toneMask;
  params.matte = 2;
  // 60×128/100 = 76 with integer division; the render must scale vlSo 60 to the same 76 for the
  // images to match.
  params.opacity = 60 * 128 / 100;
  auto expected = MakeImageLike<RRGGBBAA8Info>(*source);
  Processor<RRGGBBAA8Info, RRGGBBAA8Info> processor;
  testing::RunOnWorkers(processor, source.get(), expected.get(), &params, 1);
  for (int32_t y = 0; y < 90; ++y) {
    for (int32_t x = 0; x < 150; ++x) {
      for (int c = 0; c < 4; ++c) {
        // Alpha is compared too, so a wrong copy of the alpha channel also fails.
        ASSERT_EQ(Pixel<RRGGBBAA8Info>(*rendered, x, y, c), Pixel<RRGGBBAA8Info>(*expected, x, y, c));
      }
    }
  }
}

}  // namespace
}  // namespace VLAPIEX
