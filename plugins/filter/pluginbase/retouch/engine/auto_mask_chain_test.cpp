// The automatic skin mask from one end to the other on a picture small enough to follow by hand: the face box,
// the region grown around it, the samples and their cells, the settings read from them, the engine units the mask
// is built from, the membership tables and the mask of a cheek pixel and of a grey background pixel.
#include <gtest/gtest.h>

#include <memory>

#include "image/color_tone_mask.h"
#include "processing/scale_down_bilinear_processor.h"
#include "processing/testing/image_fixtures.h"
#include "retouch/auto_skin_tone.h"
#include "retouch/engine/testing/memory_application.h"
#include "retouch/mask/mask_values.h"
#include "retouch/mask/skin_membership.h"
#include "retouch/measure_skin_tone.h"

namespace VLAPIEX {
namespace {

using vl::testing::CMemoryApplication;
using vl::testing::MemoryPicture;

struct Colour {
  uint8_t red, green, blue;
};

// Hue 3640 (bin 14), saturation 39323 (bin 19 of 32), lightness 45056 (bin 22): cell 14 x 1024 + 19 x 32 + 22.
constexpr Colour kSkin{224, 160, 128};
// Hue 5461 (bin 21), saturation 32768 (bin 16), lightness 16384 (bin 8): cell 22024.
constexpr Colour kHair{96, 64, 32};
// No hue and no saturation, lightness 49152 (bin 24): cell 24. Grey is hue 0, red, and so counted as skin-hued.
constexpr Colour kGrey{192, 192, 192};
// A hue beyond the skin range: never counted.
constexpr Colour kBlue{64, 128, 224};

// The picture in units of its half-size copy: hair above y = 52, below it skin between x = 48 and 80, grey left
// of the skin and blue right of it.
const Colour& HandPortraitAt(int32_t x, int32_t y) { return y < 52 ? kHair : x < 48 ? kGrey : x < 80 ? kSkin : kBlue; }

// The half-size copy that the estimate samples (128 x 128).
std::unique_ptr<CImage> HandPortraitHalf() {
  auto image = testing::MakeTiledImage<RRGGBB8Info>(128, 128, 128, 128);
  testing::Fill<RRGGBB8Info>(*image, [](int32_t x, int32_t y, int channel) {
    const Colour& c = HandPortraitAt(x, y);
    return int32_t{channel == kRed ? c.red : channel == kGreen ? c.green : c.blue};
  });
  return image;
}

// The whole picture (256 x 256) for the mask.
MemoryPicture HandPortrait() {
  MemoryPicture picture;
  picture.width = picture.height = 256;
  picture.pixels.resize(256 * 256 * 3);
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 256; ++x) {
      const Colour& c = HandPortraitAt(x / 2, y / 2);
      uint8_t* p = picture.At(x, y);
      p[0] = c.red, p[1] = c.green, p[2] = c.blue;
    }
  }
  return picture;
}

TEST(AutoMaskChainTest, AWorkedExampleFromTheFaceToTheMask) {
  // The face box (full-size pixels) halves to (48, 48, 80, 80) on the 128 x 128 copy. g = max(128 / 96, 128 / 96,
  // 1.1) = 4/3 grows it by 5.33 on each side: (42, 42, 84, 84), 10.8 % of the copy, sampled at step 1. The samples
  // count by their distance d from the face's middle (64, 64): 1 - d / 16, nothing beyond the circle of radius 16.
  const FaceRect face{96, 96, 160, 160};
  const FaceRect region = GrowFaceRegion({48, 48, 80, 80}, 128, 128);
  EXPECT_EQ(region, (FaceRect{42, 42, 84, 84}));
  const SkinSampleRegion sampled = FaceSampleRegion(region, 128, 128, {48, 48, 80, 80});
  EXPECT_EQ(sampled.step, 1);
  EXPECT_EQ(sampled.face.centreX, 64.0);
  EXPECT_EQ(sampled.face.radius, 16.0);

  // Of the 1,764 samples (420 hair, 192 grey, 1,024 skin, 128 blue never counted), 45 hair and 748 skin ones lie
  // inside the circle; the grey ones all lie outside it. Their weights, each trunc((1 - d / 16) x 1,000,000), add
  // up to these cells.
  std::unique_ptr<CImage> half = HandPortraitHalf();
  std::unique_ptr<CVirtualImage<RRGGBB8Info, 0>> view(half->CreateVirtualRGB8Image());
  CSkinToneHistogram histogram;
  SampleSkinTone<RRGGBB8Info>(*view, sampled, false, histogram);
  EXPECT_EQ(histogram.GetCell(14 * 1024 + 19 * 32 + 22), 264060176);
  EXPECT_EQ(histogram.GetCell(21 * 1024 + 16 * 32 + 8), 4021748);
  EXPECT_EQ(histogram.GetCell(24), 0);

  // Reshaped: skin loses 4/256 (259,934,236), hair 25/256 (3,629,000). Means over 263,563,236: hue bin 14.0964,
  // saturation bin 18.9587, luminance bin 21.8072; their bins' centres in the settings' units: hue
  // (14.5964 x 256 + 4608) / 76.8 = 108.65 -> 109, saturation 19.4587 x 2048 / 573.44 = 69.50 -> 69, luminance
  // 22.3072 x 2048 / 573.44 = 79.67 -> 80. The skin cell alone holds half of the weight: no spread, latitude
  // 0 + 100 / 4, raised to the face region's floor of 60. Fuzziness 100 in a face region.
  FaceFeature faceEntry;
  faceEntry.rect = face;
  const FaceMap faces = {{0, {faceEntry}}};
  CMemoryApplication app;
  app.SetPicture(HandPortrait(), 256);
  app.GetPresets()->clear();
  app.Function()->DefineBuiltInPresets(u"Built-in");
  ASSERT_TRUE(app.GetSession()->ApplyPreset(app.GetPresets()->front().GetId()));
  ASSERT_TRUE(app.Function()->AcquireImages(false, true));
  AutoSkinToneMap& results = app.Engine()->autoSkinResults;
  EstimateSkinToneRGB8(view.get(), results, false, &faces, true);
  EXPECT_EQ(results.at(-1), (AutoSkinToneResult{109, 69, 80, 60, 100}));

  // The automatic mask takes them over; in engine units hue 109 x 76.8 - 4608 (the skin pixel's own hue is 3640),
  // the others x 573.44, fuzziness x 1.28.
  app.GetSession()->GetParameters()->FindByKey(FourCC("vlMn"))->SetValue(1);
  app.Function()->ApplyNewMaskMode();
  CSDKValueList definitions = *app.GetSession()->GetParameters();
  CSDKValueDataList values;
  values.AssignFromValues(definitions);
  const int32_t hue = ClampedHueValue(values, definitions);
  const int32_t saturation = ClampedScaledValue(FourCC("vlSs"), values, definitions);
  const int32_t luminance = ClampedScaledValue(FourCC("vlSt"), values, definitions);
  const int32_t latitude = ClampedScaledValue(FourCC("vlSr"), values, definitions);
  const int32_t fuzziness = ClampedScaledValue(FourCC("vlHw"), values, definitions);
  EXPECT_EQ(hue, 3763);
  EXPECT_EQ(saturation, 39567);
  EXPECT_EQ(luminance, 45875);
  EXPECT_EQ(latitude, 34406);
  EXPECT_EQ(fuzziness, 128);

  // Hue half-width latitude / 5 = 6881, saturation half-width 68812, luminance half-width 34406. The skin pixel
  // looks up hue entry 14, saturation 153 and lightness 176; the grey one hue 0, saturation 0, lightness 192. The
  // grey is kept out by its saturation alone.
  CColorToneMask tone;
  tone.Reset();
  tone.Build(hue, saturation, luminance, latitude, fuzziness);
  EXPECT_EQ(CColorToneMask::HueHalfWidth(latitude, fuzziness), 6881);
  struct Entry {
    CColorToneMask::Table table;
    int index;
    int32_t value;
  };
  const Entry entries[] = {
      {CColorToneMask::kHueTable, 14, 65455}, {CColorToneMask::kSaturationTable, 153, 65528},
      {CColorToneMask::kLuminanceTable, 176, 65425}, {CColorToneMask::kHueTable, 0, 38705},
      {CColorToneMask::kSaturationTable, 0, 25450}, {CColorToneMask::kLuminanceTable, 192, 63864}};
  for (const Entry& e : entries) EXPECT_EQ(tone.GetEntry(e.table, e.index), e.value) << e.table << " " << e.index;
  const int32_t cheek = SkinMembership(tone, RgbToHsl16(kSkin.red << 8, kSkin.green << 8, kSkin.blue << 8));
  const int32_t grey = SkinMembership(tone, RgbToHsl16(kGrey.red << 8, kGrey.green << 8, kGrey.blue << 8));
  EXPECT_EQ(cheek, 65425);
  EXPECT_EQ(grey, 25450);

  // The engine's raw mask (8 bits, full opacity) holds the same memberships at a skin and at a grey pixel of its
  // half-size mask source.
  app.SyncEngineValues();
  CImageVLFilterMob& engine = *app.Engine();
  CImage* source = app.Function()->GetSourceImage();
  CImage* destination = app.Function()->GetDestinationImage();
  std::unique_ptr<CImage> maskSource(CreateHalfSizeImage(source));
  ASSERT_TRUE(engine.BuildPipeline(source, destination, maskSource.get(), destination));
  ASSERT_TRUE(engine.CreateMask());
  ASSERT_TRUE(engine.Run());
  engine.GetControllerInUse()->Run(true, CThreadController::kNoKey);
  const MaskLayer* layer = engine.GetMask()->FindLayer(-1);
  ASSERT_NE(layer, nullptr);
  auto maskAt = [&](int32_t x, int32_t y) {
    const auto* tile = static_cast<const CPlainTile<M8_Info>*>(layer->rawMask->GetTile(0));
    return int32_t{*tile->ChannelAddress(x, y, kMask)};
  };
  EXPECT_EQ(maskAt(60, 70), cheek >> 8);
  EXPECT_EQ(maskAt(20, 70), grey >> 8);
  engine.Cancel();
}

}  // namespace
}  // namespace VLAPIEX
