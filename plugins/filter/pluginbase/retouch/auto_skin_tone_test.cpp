// The skin-tone estimate end to end on synthetic pictures: the region around the largest face, the sampling step
// by coverage, the four pixel formats, the half-size copy and the defaults where nothing can be measured.
#include "retouch/auto_skin_tone.h"

#include <gtest/gtest.h>

#include <memory>

#include "processing/testing/image_fixtures.h"
#include "retouch/measure_skin_tone.h"

namespace {

using namespace VLAPIEX;
using VLAPIEX::testing::Fill;
using VLAPIEX::testing::MakeTiledImage;

struct Rgb8Colour {
  int32_t red, green, blue;
};

// A warm skin colour whose samples all land in one cell (hue bin 15, saturation bin 13, luminance bin 20).
constexpr Rgb8Colour kSkin{200, 150, 120};
// Another skin colour, in another cell.
constexpr Rgb8Colour kTan{230, 140, 80};
constexpr Rgb8Colour kSky{90, 150, 230};

// What one colour alone gives over the whole picture and in a face region.
constexpr AutoSkinToneResult kSkinWhole{112, 48, 73, 40, 62};
constexpr AutoSkinToneResult kSkinFace{112, 48, 73, 60, 100};
constexpr AutoSkinToneResult kDefaults{100, 50, 50, 50, 100};

// A picture of Info: colour left of splitX, other from there on. Its tiles are 256 pixels, so that those of its
// half-size copy start on the 128-pixel grid of the whole-image views.
template <class Info>
std::unique_ptr<CImage> Picture(int32_t width, int32_t height, Rgb8Colour colour, Rgb8Colour other = {},
                                int32_t splitX = 1 << 30, int32_t tileSize = 256) {
  auto image = MakeTiledImage<Info>(width, height, tileSize, tileSize);
  constexpr int kShift = sizeof(typename Info::Sample) == 2 ? 8 : 0;
  Fill<Info>(*image, [&](int32_t x, int32_t, int channel) {
    const Rgb8Colour& c = x < splitX ? colour : other;
    const int32_t value = channel == kRed ? c.red : channel == kGreen ? c.green : channel == kBlue ? c.blue : 255;
    return value << kShift;
  });
  return image;
}

FaceMap OneFace(const FaceRect& rect) {
  FaceFeature face;
  face.rect = rect;
  return {{0, {face}}};
}

TEST(FindFaceRect, TakesTheFaceEntryOfThatFace) {
  FaceFeature eye;
  eye.id = 100;
  eye.kind = kFaceKindEye;
  eye.rect = {1, 2, 3, 4};
  FaceFeature face;
  face.rect = {10, 20, 30, 40};
  const FaceMap faces = {{0, {face, eye}}, {1, {eye, face}}, {2, {eye}}};
  struct Case {
    int64_t index;
    FaceRect rect;
  };
  const Case cases[] = {{0, {10, 20, 30, 40}}, {1, {10, 20, 30, 40}}, {2, {}}, {3, {}}, {-1, {}}};
  for (const Case& c : cases) EXPECT_EQ(FindFaceRect(c.index, faces), c.rect) << c.index;
}

TEST(GrowFaceRegion, GrowsToAThirdOfThePictureOrByATenth) {
  struct Case {
    const char* name;
    FaceRect face;
    int32_t width, height;
    FaceRect region;
  };
  const Case cases[] = {
      // A face of 10 % x 10 %: a third of the picture each way (g = 3.33).
      {"small face", {450, 360, 550, 440}, 1000, 800, {333, 266, 666, 532}},
      // A large face grows by 1.1 about its centre.
      {"large face", {100, 100, 700, 600}, 1000, 800, {70, 75, 730, 625}},
      // A wide picture: the width decides (g = 10) and the region runs off the top.
      {"wide picture", {900, 10, 1000, 110}, 3000, 600, {450, -440, 1450, 560}},
  };
  for (const Case& c : cases) EXPECT_EQ(GrowFaceRegion(c.face, c.width, c.height), c.region) << c.name;
}

TEST(SkinSampleRegion, StepFollowsTheRegionsShareOfThePicture) {
  struct Case {
    int32_t side;  // of a square region in a 1000 x 1000 picture
    int32_t step;
  };
  const Case cases[] = {{333, 1}, {600, 1}, {620, 2}, {790, 2}, {800, 3}, {930, 3}, {940, 4}, {1000, 4}};
  for (const Case& c : cases) {
    const SkinSampleRegion region = FaceSampleRegion({0, 0, c.side, c.side}, 1000, 1000, {});
    EXPECT_EQ(region.step, c.step) << c.side;
    EXPECT_EQ(region.latitudeFloor, 60);
  }
  const SkinSampleRegion clamped = FaceSampleRegion({-50, -40, 150, 1200}, 1000, 1000, {});
  EXPECT_EQ(clamped.rect, (FaceRect{0, 0, 150, 1000}));
  EXPECT_EQ(clamped.centreX, 75);
  EXPECT_EQ(clamped.centreY, 500);
  EXPECT_EQ(clamped.radius, 500);

  const SkinSampleRegion whole = WholePictureRegion(201, 120);
  EXPECT_EQ(whole.rect, (FaceRect{0, 0, 201, 120}));
  EXPECT_EQ(whole.centreX, 100);
  EXPECT_EQ(whole.centreY, 60);
  EXPECT_EQ(whole.radius, 30);
  EXPECT_EQ(whole.step, 4);
  EXPECT_EQ(whole.latitudeFloor, 40);
}

TEST(SampleSkinTone, TakesEveryStepthPixelOfTheRegion) {
  auto image = Picture<RRGGBB8Info>(256, 256, kSkin, {}, 1 << 30, 128);
  std::unique_ptr<CVirtualImage<RRGGBB8Info, 0>> view(image->CreateVirtualRGB8Image());
  ASSERT_NE(view, nullptr);
  constexpr int32_t kSkinCell = 15 * 1024 + 13 * 32 + 20;
  struct Case {
    const char* name;
    SkinSampleRegion region;
    int64_t samples;
  };
  const Case cases[] = {
      {"whole picture, step 4", WholePictureRegion(256, 256), 64 * 64},
      // 85 x 85 of 256 x 256 is 11 %: every pixel.
      {"small face region", FaceSampleRegion({0, 0, 85, 85}, 256, 256, {}), 85 * 85},
      // 160 x 160 is 39 %: every other pixel, across the four tiles.
      {"region across tiles, step 2", FaceSampleRegion({90, 90, 250, 250}, 256, 256, {}), 80 * 80},
      // Clamped to 156 x 156 (37.1 %): every pixel.
      {"region off the picture", FaceSampleRegion({100, 100, 265, 265}, 256, 256, {}), 156 * 156},
  };
  for (const Case& c : cases) {
    CSkinToneHistogram histogram;
    SampleSkinTone<RRGGBB8Info>(*view, c.region, false, histogram);
    EXPECT_EQ(histogram.GetCell(kSkinCell), c.samples * 1000000) << c.name;
  }
}

TEST(MeasureSkinTone, NeedsAViewAndInFaceModeARectangle) {
  auto image = Picture<RRGGBB8Info>(256, 256, kSkin);
  std::unique_ptr<CVirtualImage<RRGGBB8Info, 0>> view(image->CreateVirtualRGB8Image());
  int32_t out[5] = {-1, -1, -1, -1, -1};
  EXPECT_FALSE(MeasureSkinTone<RRGGBB8Info>(false, false, nullptr, {}, {}, out[0], out[1], out[2], out[3], out[4]));
  EXPECT_FALSE(MeasureSkinTone<RRGGBB8Info>(true, false, view.get(), {}, {}, out[0], out[1], out[2], out[3], out[4]));
  for (int32_t value : out) EXPECT_EQ(value, -1);
  EXPECT_TRUE(MeasureSkinTone<RRGGBB8Info>(true, true, view.get(), {10, 10, 50, 50}, {20, 20, 40, 40}, out[0],
                                           out[1], out[2], out[3], out[4]));
  EXPECT_EQ((AutoSkinToneResult{out[0], out[1], out[2], out[3], out[4]}), kSkinFace);
}

TEST(EstimateSkinToneFromFaces, ReadsEveryPixelFormatInItsChannelOrder) {
  struct Case {
    const char* name;
    std::unique_ptr<CImage> image;
  };
  Case cases[] = {
      {"RGB8", Picture<RRGGBB8Info>(256, 256, kSkin)},
      {"RGBA8", Picture<RRGGBBAA8Info>(256, 256, kSkin)},
      {"RGB16", Picture<RRGGBB16Info>(256, 256, kSkin)},
      {"RGBA16", Picture<RRGGBBAA16Info>(256, 256, kSkin)},
  };
  for (Case& c : cases) {
    for (const bool centreWeighted : {false, true}) {
      AutoSkinToneMap results{{3, kDefaults}, {-1, kDefaults}};
      EstimateSkinToneFromFaces(results, c.image.get(), centreWeighted, true, nullptr);
      ASSERT_EQ(results.size(), 1u) << c.name;
      EXPECT_EQ(results.at(-1), kSkinWhole) << c.name;

      const FaceMap faces = OneFace({60, 60, 120, 120});
      EstimateSkinToneFromFaces(results, c.image.get(), centreWeighted, true, &faces);
      EXPECT_EQ(results.at(-1), kSkinFace) << c.name;
    }
  }
}

TEST(EstimateSkinToneFromFaces, SamplesAroundTheLargestFaceHalvedToTheCopy) {
  // Skin on the left half, tan on the right half of a 512 x 256 picture.
  auto image = Picture<RRGGBB8Info>(512, 256, kSkin, kTan, 256);
  // The face (full-size pixels) halves to (40, 40, 80, 80); its region (17 .. 102) stays in the skin half. Unhalved
  // it would reach into the tan half.
  const FaceMap faces = OneFace({80, 80, 160, 160});
  AutoSkinToneMap results;
  EstimateSkinToneFromFaces(results, image.get(), false, true, &faces);
  EXPECT_EQ(results.at(-1), kSkinFace);

  // Whole picture: both colours count (the tan is hue bin 17, saturation bin 23, luminance bin 19).
  EstimateSkinToneFromFaces(results, image.get(), false, true, nullptr);
  EXPECT_EQ(results.at(-1), (AutoSkinToneResult{115, 66, 71, 40, 62}));

  // Without the half-size copy the face is taken as it is.
  const FaceMap halfFaces = OneFace({40, 40, 80, 80});
  auto half = Picture<RRGGBB8Info>(256, 128, kSkin, kTan, 128);
  EstimateSkinToneFromFaces(results, half.get(), false, false, &halfFaces);
  EXPECT_EQ(results.at(-1), kSkinFace);
}

TEST(EstimateSkinToneFromFaces, StoresTheDefaultsWhereNothingCanBeMeasured) {
  auto image = Picture<RRGGBB8Info>(256, 256, kSkin);
  FaceFeature eye;
  eye.kind = kFaceKindEye;
  eye.rect = {10, 10, 50, 50};
  struct Case {
    const char* name;
    FaceMap faces;
  };
  const Case cases[] = {
      {"no face entry", {{0, {eye}}}},
      {"zero rectangle", OneFace({})},
      {"no width", OneFace({10, 10, 10, 50})},
      {"no height", OneFace({10, 50, 60, 50})},
      {"no width once halved", OneFace({10, 10, 11, 50})},
      {"upside down", OneFace({60, 60, 10, 10})},
  };
  for (const Case& c : cases) {
    AutoSkinToneMap results{{-1, kSkinWhole}};
    EstimateSkinToneFromFaces(results, image.get(), true, true, &c.faces);
    ASSERT_EQ(results.size(), 1u) << c.name;
    EXPECT_EQ(results.at(-1), kDefaults) << c.name;
  }
}

TEST(EstimateSkinToneFromFaces, APictureWithoutSkinGivesTheFirstBin) {
  auto image = Picture<RRGGBB16Info>(256, 256, kSky);
  AutoSkinToneMap results;
  EstimateSkinToneFromFaces(results, image.get(), false, true, nullptr);
  EXPECT_EQ(results.at(-1), (AutoSkinToneResult{62, 2, 2, 62, 20}));
}

TEST(EstimateSkinToneFromFaces, LeavesTheResultsWithoutAnImageToMeasure) {
  const AutoSkinToneMap before{{-1, kSkinWhole}, {4, kDefaults}};
  AutoSkinToneMap results = before;
  EstimateSkinToneFromFaces(results, nullptr, false, true, nullptr);
  EXPECT_EQ(results, before);
  // No tiles: no half-size copy, and nothing to read at full size either.
  CImage empty(kImageTypeRgb8, 256, 256, 3, false);
  EstimateSkinToneFromFaces(results, &empty, false, true, nullptr);
  EstimateSkinToneFromFaces(results, &empty, false, false, nullptr);
  EXPECT_EQ(results, before);
}

}  // namespace
