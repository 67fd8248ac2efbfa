// The skin-tone histogram: the cell and weight a sample adds, and the five settings read from the cells, on
// samples whose statistics can be worked out by hand.
#include "retouch/skin_tone_histogram.h"

#include <gtest/gtest.h>

namespace {

struct Rgb {
  int32_t red, green, blue;
};

// 8-bit colours as 16-bit samples.
Rgb Rgb8(int32_t red, int32_t green, int32_t blue) { return {red << 8, green << 8, blue << 8}; }

// A warm skin colour: hue 4095 (bin 15), saturation 27307 (bin 13 of 32), lightness 40960 (bin 20 of 32).
const Rgb kSkin = Rgb8(200, 150, 120);
constexpr int32_t kSkinCell = 15 * 1024 + 13 * 32 + 20;

TEST(SkinToneHistogram, SamplesAddTheirWeightToTheirCell) {
  // A bright skin sample in luminance bin 31 (hue bin 28) and one in hue bin 31, both at full saturation.
  const Rgb bright{65535, 64000, 61000};
  constexpr int32_t kBrightCell = 28 * 1024 + 31 * 32 + 31;
  const Rgb yellowish{65535, 64300, 61000};
  constexpr int32_t kYellowishCell = 31 * 1024 + 31 * 32 + 31;
  struct Case {
    const char* name;
    bool centreWeighted;
    Rgb rgb;
    int32_t x, y;
    int32_t cell;
    int64_t weight;
  };
  // Centre (100, 100), radius 40.
  const Case cases[] = {
      {"unweighted", false, kSkin, 3, 7, kSkinCell, 1000000},
      {"unweighted bright", false, bright, 100, 100, kBrightCell, 1000000},
      // (31/32)^2 x 1,000,000 at the centre, a third of it at the radius and beyond.
      {"at the centre", true, bright, 100, 100, kBrightCell, 938476},
      {"at the radius", true, bright, 124, 132, kBrightCell, 312825},
      {"beyond the radius", true, bright, 0, 0, kBrightCell, 312825},
      // Half-way: 1 - 2 x 20 / 120 = 2/3.
      {"half-way", true, bright, 100, 120, kBrightCell, 625651},
      // Hue bin 31 weighs (32 - 31) / 30 as much.
      {"last hue bin", true, yellowish, 100, 100, kYellowishCell, 31282},
      {"last hue bin unweighted", false, yellowish, 100, 100, kYellowishCell, 1000000},
      // Luminance bin 20: (20/32)^2.
      {"skin at the centre", true, kSkin, 100, 100, kSkinCell, 390625},
  };
  for (const Case& c : cases) {
    CSkinToneHistogram histogram;
    histogram.Start(c.centreWeighted, 100, 100, 40);
    EXPECT_TRUE(histogram.AddSample(c.rgb.red, c.rgb.green, c.rgb.blue, c.x, c.y)) << c.name;
    EXPECT_EQ(histogram.GetCell(c.cell), c.weight) << c.name;
    EXPECT_TRUE(histogram.AddSample(c.rgb.red, c.rgb.green, c.rgb.blue, c.x, c.y)) << c.name;
    EXPECT_EQ(histogram.GetCell(c.cell), 2 * c.weight) << c.name;
  }
}

TEST(SkinToneHistogram, AroundAFaceSamplesWeighByTheirDistanceFromItsMiddle) {
  // The face's middle at (100, 100), radius 40.
  struct Case {
    int32_t x, y;
    bool centreWeighted;
    int64_t weight;
  };
  const Case cases[] = {
      {100, 100, false, 1000000}, {100, 110, false, 750000}, {124, 132, false, 0}, {0, 0, false, 0},
      // With centre weighting as well (region centre and radius the same): (20/32)^2 x 2/3 x 1/2 of the sample.
      {100, 120, true, 130208},
  };
  for (const Case& c : cases) {
    CSkinToneHistogram histogram;
    histogram.Start(c.centreWeighted, 100, 100, 40, FaceFalloff{100.0, 100.0, 40.0});
    EXPECT_TRUE(histogram.AddSample(kSkin.red, kSkin.green, kSkin.blue, c.x, c.y));
    EXPECT_EQ(histogram.GetCell(kSkinCell), c.weight) << c.x << ", " << c.y;
  }
}

TEST(SkinToneHistogram, HuesBeyondOrangeAreNotCounted) {
  const Rgb others[] = {Rgb8(40, 90, 200), Rgb8(30, 200, 40), Rgb8(200, 200, 20), Rgb8(200, 20, 120)};
  for (const Rgb& rgb : others) {
    CSkinToneHistogram histogram;
    histogram.Start(false, 0, 0, 0);
    EXPECT_FALSE(histogram.AddSample(rgb.red, rgb.green, rgb.blue, 0, 0)) << rgb.red << " " << rgb.green;
    for (int32_t cell = 0; cell < CSkinToneHistogram::kCells; ++cell) ASSERT_EQ(histogram.GetCell(cell), 0);
  }
}

TEST(SkinToneHistogram, WithoutRadiusEverySampleIsAtTheCentre) {
  CSkinToneHistogram histogram;
  histogram.Start(true, 0, 0, 0);
  ASSERT_TRUE(histogram.AddSample(kSkin.red, kSkin.green, kSkin.blue, 5, 5));
  EXPECT_EQ(histogram.GetCell(kSkinCell), 390625);
}

TEST(SkinToneHistogram, StartEmptiesTheCells) {
  CSkinToneHistogram histogram;
  histogram.Start(false, 0, 0, 0);
  histogram.AddSample(kSkin.red, kSkin.green, kSkin.blue, 0, 0);
  histogram.Start(false, 0, 0, 0);
  EXPECT_EQ(histogram.GetCell(kSkinCell), 0);
}

TEST(SkinToneHistogram, SettingsComeFromTheHeaviestCells) {
  // Fewer than 5,000 cells have weight, so empty cells enter the spreads too: first those inside the bins the
  // samples span, then the nearest ones outside (a hue bin counting 4/3, a saturation bin 1/2, a luminance bin 1).
  const Rgb darkSkin = Rgb8(85, 75, 74);  // hue bin 3, saturation bin 2, luminance bin 10
  const Rgb yellowish = Rgb8(255, 186, 0);  // hue bin 31, saturation bin 31, luminance bin 16
  const Rgb sky = Rgb8(90, 150, 230);
  const Rgb grey = Rgb8(150, 150, 150);  // hue bin 0, saturation bin 0, luminance bin 18
  struct Case {
    const char* name;
    std::vector<std::pair<Rgb, int>> samples;
    bool faceRegion;
    int32_t floor;
    AutoSkinToneResult expected;
  };
  const Case cases[] = {
      // One cell: its bins are the means. The 4,999 nearest empty cells reach hue bins 9..20 (spread 14),
      // saturation 0..28 (14) and luminance 12..28 (16): 2 x 16 = 32, below the floor of 40; fuzziness from the hue
      // spread, (14 - 4) x 100 / (20 - 4).
      {"one colour", {{kSkin, 4}}, false, 40, {112, 48, 73, 40, 62}},
      // In a face region the spreads come from the cells holding half the weight, here the one cell: latitude
      // 0 + 100 / 4, below that floor of 60; the fuzziness is 100.
      {"one colour in a face", {{kSkin, 4}}, true, 60, {112, 48, 73, 60, 100}},
      {"a floor above the spread", {{kSkin, 4}}, false, 80, {112, 48, 73, 80, 20}},
      // Nothing skin-coloured: all cells weigh 0 and the means are bin 0's centre. The empty cells come in index
      // order (hue bins 0..4, every saturation and luminance bin); around a face no cell holds any weight.
      {"sky", {{sky, 10}}, false, 40, {62, 2, 2, 62, 20}},
      {"no samples in a face", {}, true, 60, {62, 2, 2, 60, 100}},
      // The far end of the range: hue bin 31 is 165, saturation bin 31 beyond the setting's 100.
      {"last hue bin", {{yellowish, 1}}, false, 40, {165, 100, 59, 48, 40}},
      // Hue bin 3 is reshaped towards its dark share and then loses (16 - 3)^2 / 256 of it: 326,569 against
      // 996,094 for the skin cell. The two span hue bins 3..15 (spread 16) before any empty cell widens them.
      {"two colours", {{darkSkin, 1}, {kSkin, 1}}, false, 40, {102, 39, 64, 42, 100}},
      {"two colours three to one", {{darkSkin, 3}, {kSkin, 1}}, false, 40, {92, 29, 56, 42, 100}},
      // Around a face the skin cell holds more than half of the weight: the dark cell moves the means but not the
      // spreads.
      {"two colours in a face", {{darkSkin, 1}, {kSkin, 1}}, true, 60, {102, 39, 64, 60, 100}},
      // Greys (hue bin 0) outweigh the skin by count but weigh nothing as counted: the means never see them, and
      // around a face the spreads do not either; over the whole picture they stretch the hue spread to bins 0..15.
      {"greys in a face", {{grey, 10}, {kSkin, 1}}, true, 60, {112, 48, 73, 60, 100}},
      {"greys in the whole picture", {{grey, 10}, {kSkin, 1}}, false, 40, {112, 48, 73, 48, 100}},
  };
  for (const Case& c : cases) {
    CSkinToneHistogram histogram;
    histogram.Start(false, 0, 0, 0);
    for (const auto& [rgb, count] : c.samples) {
      for (int i = 0; i < count; ++i) histogram.AddSample(rgb.red, rgb.green, rgb.blue, 0, 0);
    }
    const AutoSkinToneResult result = histogram.Evaluate(c.faceRegion, c.floor);
    EXPECT_EQ(result, c.expected) << c.name << ": " << result.hue << ", " << result.saturation << ", "
                                  << result.luminance << ", " << result.latitude << ", " << result.fuzziness;
  }
}

}  // namespace
