#include "platform/gfx/color_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/gfx/test_support.h"

namespace vl::gfx {
namespace {

TEST(ColorTransformTest, SrgbToSrgbKeepsPixels) {
  ColorProfile srgb = ColorProfile::Srgb();
  ColorTransform transform = ColorTransform::SrgbToDisplay(srgb);
  ASSERT_TRUE(transform.IsValid());
  std::vector<std::uint8_t> pixels = {0, 0, 0, 128, 128, 128, 255, 255, 255, 10, 200, 90};
  std::vector<std::uint8_t> out(pixels.size());
  transform.TransformBgrRows(pixels.data(), out.data(), 4, 1, 12);
  for (size_t i = 0; i < pixels.size(); ++i) EXPECT_NEAR(out[i], pixels[i], 1) << i;
}

TEST(ColorTransformTest, DisplayProfileChangesMidTonesAndRowPaddingIsLeftAlone) {
  ColorProfile display = ColorProfile::FromMemory(testing::LinearDisplayProfile());
  ASSERT_TRUE(display.IsValid());
  ColorTransform transform = ColorTransform::SrgbToDisplay(display);
  ASSERT_TRUE(transform.IsValid());
  // Two rows of one grey pixel, each padded to 4 bytes; the transform runs in place.
  std::vector<std::uint8_t> rows = {128, 128, 128, 0xAB, 255, 255, 255, 0xCD};
  transform.TransformBgrRows(rows.data(), rows.data(), 1, 2, 4);
  // sRGB 128 is about 21.6 % linear light: a linear display needs about 55.
  EXPECT_NEAR(rows[0], 55, 2);
  EXPECT_EQ(rows[0], rows[1]);
  EXPECT_EQ(rows[3], 0xAB);
  EXPECT_NEAR(rows[4], 255, 1);
  EXPECT_EQ(rows[7], 0xCD);

  ColorTransform back = ColorTransform::ToSrgb(display);
  ASSERT_TRUE(back.IsValid());
  std::vector<std::uint8_t> linear = {55, 55, 55};
  back.TransformBgrRows(linear.data(), linear.data(), 1, 1, 3);
  EXPECT_NEAR(linear[0], 128, 2);
}

TEST(ColorTransformTest, OnlyRgbProfilesAreRgb) {
  EXPECT_TRUE(ColorProfile::Srgb().IsRgb());
  EXPECT_TRUE(ColorProfile::FromMemory(testing::WideGamutDisplayProfile()).IsRgb());
  const ColorProfile gray = ColorProfile::FromMemory(testing::GrayProfile());
  ASSERT_TRUE(gray.IsValid());
  EXPECT_FALSE(gray.IsRgb());
  EXPECT_FALSE(ColorProfile().IsRgb());
}

// A grey picture's grey profile as an RGB one: a pixel of three equal channels shows the grey's tone, whether the
// profile gives its tones by a gamma, a tabulated tone curve or a lookup table alone. The grey's linear light is its
// level to the power of the profile's gamma; sRGB codes that light by its own curve.
TEST(ColorTransformTest, AGreyProfileAsRgbGivesEqualChannelsTheGreysTones) {
  const auto srgbLevel = [](double light) {
    const double coded = light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
    return 255 * coded;
  };
  using testing::GreyTones;
  const struct {
    double gamma;
    GreyTones tones;
  } cases[] = {{1.0, GreyTones::kParametric},  {1.8, GreyTones::kParametric}, {2.2, GreyTones::kParametric},
               {1.8, GreyTones::kTabulated},   {2.2, GreyTones::kTabulated},  {1.0, GreyTones::kLookupTable},
               {1.8, GreyTones::kLookupTable}, {2.2, GreyTones::kLookupTable}};
  for (const auto& c : cases) {
    const double gamma = c.gamma;
    SCOPED_TRACE(::testing::Message() << gamma << " tones " << static_cast<int>(c.tones));
    const ColorProfile grey = ColorProfile::FromMemory(testing::GrayProfile(gamma, c.tones));
    ASSERT_TRUE(grey.IsGrey());
    const ColorProfile rgb = ColorProfile::FromMemory(grey.RgbProfileOfGrey());
    ASSERT_TRUE(rgb.IsRgb());
    EXPECT_EQ(rgb.Description(), grey.Description());
    const ColorTransform toSrgb = ColorTransform::ToSrgb(rgb);
    ASSERT_TRUE(toSrgb.IsValid());
    for (int level = 0; level < 256; level += 15) {
      std::uint8_t pixel[3] = {std::uint8_t(level), std::uint8_t(level), std::uint8_t(level)};
      toSrgb.TransformBgrRows(pixel, pixel, 1, 1, 3);
      const double expected = srgbLevel(std::pow(level / 255.0, gamma));
      for (const std::uint8_t channel : pixel) EXPECT_NEAR(channel, expected, 1.5) << level;
    }
  }
  EXPECT_TRUE(ColorProfile::FromMemory(testing::GrayProfile(1.0, GreyTones::kNone)).RgbProfileOfGrey().empty());
  EXPECT_TRUE(ColorProfile::Srgb().RgbProfileOfGrey().empty());
  EXPECT_TRUE(ColorProfile().RgbProfileOfGrey().empty());
}

TEST(ColorTransformTest, BrokenProfilesGiveNoTransform) {
  std::vector<std::uint8_t> garbage(200, 0x41);
  ColorProfile broken = ColorProfile::FromMemory(garbage);
  EXPECT_FALSE(broken.IsValid());
  EXPECT_FALSE(ColorProfile::FromMemory({}).IsValid());
  EXPECT_FALSE(ColorProfile::FromFile("/nonexistent/display.icc").IsValid());
  EXPECT_FALSE(ColorTransform::SrgbToDisplay(broken).IsValid());
  // An invalid transform leaves the pixels alone.
  std::vector<std::uint8_t> pixels = {1, 2, 3};
  ColorTransform().TransformBgrRows(pixels.data(), pixels.data(), 1, 1, 3);
  EXPECT_EQ(pixels, (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace vl::gfx
