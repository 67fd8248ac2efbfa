#include "platform/codecs/associated_alpha.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace associated_alpha_test {

// Every 8-bit pair, and at 16 bits every alpha with a spread of colours: straight colour is the stored colour
// divided by alpha to the nearest level, and multiplying it again gives the stored colour back exactly.
template <typename Sample>
void ExpectExactRoundTrip(int alphaStep, int colourStep) {
  constexpr int kMax = sizeof(Sample) == 1 ? 255 : 65535;
  for (int alpha = 1; alpha <= kMax; alpha += alphaStep) {
    const auto a = static_cast<Sample>(alpha);
    for (int colour = 0; colour <= alpha; colour += std::min(colourStep, std::max(1, alpha - colour))) {
      const auto c = static_cast<Sample>(colour);
      const Sample straight = StraightSample(c, a);
      ASSERT_EQ(straight, static_cast<Sample>(std::floor(double(colour) * kMax / alpha + 0.5)))
          << colour << " / " << alpha;
      ASSERT_EQ(MultipliedSample(straight, a), c) << colour << " / " << alpha;
    }
  }
}

TEST(AssociatedAlphaTest, StraightColourMultipliesBackToTheStoredColour) {
  ExpectExactRoundTrip<uint8_t>(1, 1);
  ExpectExactRoundTrip<uint16_t>(7, 251);
}

TEST(AssociatedAlphaTest, TransparentAndInvalidColourStayInRange) {
  EXPECT_EQ(StraightSample<uint8_t>(0, 0), 0);
  EXPECT_EQ(StraightSample<uint8_t>(200, 0), 0);
  EXPECT_EQ(StraightSample<uint16_t>(65535, 0), 0);
  // Colour above its alpha cannot be stored multiplied: it is taken as the brightest the pixel shows.
  EXPECT_EQ(StraightSample<uint8_t>(200, 100), 255);
  EXPECT_EQ(MultipliedSample<uint8_t>(255, 100), 100);
  EXPECT_EQ(StraightSample<uint16_t>(65535, 1), 65535);
}

TEST(AssociatedAlphaTest, BuffersAreStraightenedPixelByPixel) {
  // Taller than one band of rows, so that several threads share the work.
  for (const int bytes : {1, 2}) {
    const int width = 3, height = 150;
    CSharedPixelBuffer pixels(width, height, bytes), alpha(width, height, bytes, 1);
    const int max = bytes == 1 ? 255 : 65535;
    auto put = [bytes](uint8_t* at, int value) {
      if (bytes == 1) {
        *at = static_cast<uint8_t>(value);
      } else {
        const auto sample = static_cast<uint16_t>(value);
        std::memcpy(at, &sample, 2);
      }
    };
    auto get = [bytes](const uint8_t* at) {
      if (bytes == 1) return int{*at};
      uint16_t sample;
      std::memcpy(&sample, at, 2);
      return int{sample};
    };
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int a = (y * width + x) * max / (width * height);
        put(alpha.WriteRow(y) + x * bytes, a);
        for (int c = 0; c < 3; ++c) put(pixels.WriteRow(y) + (3 * x + c) * bytes, a * c / 2);
      }
    EXPECT_FALSE(IsFullyOpaque(alpha));
    StraightenColours(pixels, alpha);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int a = get(alpha.ReadRow(y) + x * bytes);
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(get(pixels.ReadRow(y) + (3 * x + c) * bytes),
                    a == 0 ? 0 : static_cast<int>(std::floor(double(a * c / 2) * max / a + 0.5)))
              << bytes << " bytes, pixel " << x << "," << y << " channel " << c;
      }
  }
}

TEST(AssociatedAlphaTest, OpaqueIsEveryAlphaAtItsMaximum) {
  for (const int bytes : {1, 2}) {
    CSharedPixelBuffer alpha(5, 4, bytes, 1);
    for (int y = 0; y < 4; ++y) std::memset(alpha.WriteRow(y), 0xFF, 5 * bytes);
    EXPECT_TRUE(IsFullyOpaque(alpha)) << bytes;
    // One sample one level below: at 16 bits, only its low byte differs.
    alpha.WriteRow(3)[4 * bytes] = 0xFE;
    EXPECT_FALSE(IsFullyOpaque(alpha)) << bytes;
  }
}

}  // namespace associated_alpha_test
