/*
 * Checks that each (type code, channel count) pair picks its traits class or is rejected. It also
 * checks where logical RGB channels lie in 8- and 16-bit pixels and the nominal bit depth of each
 * type code.
 */
#include "image/pixel_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace VLAPIEX {
namespace {

// Visitor that records which traits class it was called with and that class's bytes per pixel.
// When VisitPixelFormat rejects a pair, the visitor is never called and keeps its empty name and
// zero.
struct FormatName {
  std::string name;
  int bytesPerPixel = 0;
  template <class Info>
  void operator()(Info) {
    bytesPerPixel = Info::kBytesPerPixel;
    if constexpr (std::is_same_v<Info, RRGGBB8Info>) name = "RRGGBB8";
    if constexpr (std::is_same_v<Info, RRGGBBAA8Info>) name = "RRGGBBAA8";
    if constexpr (std::is_same_v<Info, RRGGBB16Info>) name = "RRGGBB16";
    if constexpr (std::is_same_v<Info, RRGGBBAA16Info>) name = "RRGGBBAA16";
    if constexpr (std::is_same_v<Info, MERGEDRGB8Info>) name = "MERGEDRGB8";
    if constexpr (std::is_same_v<Info, MERGEDRGBA8Info>) name = "MERGEDRGBA8";
    if constexpr (std::is_same_v<Info, Y_16Info>) name = "Y16";
    if constexpr (std::is_same_v<Info, YCC16Info>) name = "YCC16";
    if constexpr (std::is_same_v<Info, YCCT16Info>) name = "YCCT16";
    if constexpr (std::is_same_v<Info, HSL16Info>) name = "HSL16";
    if constexpr (std::is_same_v<Info, M8_Info>) name = "M8";
    if constexpr (std::is_same_v<Info, M16_Info>) name = "M16";
  }
};

TEST(PixelFormats, TypeCodeAndChannelCountSelectTheTraits) {
  struct Case {
    int typeCode, channels;
    const char* name;  // empty: not a format
    int bytesPerPixel;
  };
  // The last eight rows are pairs VisitPixelFormat rejects. These include HSL with 1 or 4
  // channels, masks with 3 or 4, RGB with 1, YCC with 2, the none code 8 and the unused code 0.
  const Case cases[] = {
      {1, 3, "RRGGBB8", 3},    {1, 4, "RRGGBBAA8", 4},  {2, 3, "RRGGBB16", 6},  {2, 4, "RRGGBBAA16", 8},
      {3, 3, "MERGEDRGB8", 3}, {3, 4, "MERGEDRGBA8", 4}, {4, 1, "Y16", 2},        {4, 3, "YCC16", 12},
      {4, 4, "YCCT16", 16},    {5, 3, "HSL16", 12},      {6, 1, "M8", 1},         {7, 1, "M16", 2},
      {5, 1, "", 0},           {5, 4, "", 0},            {6, 3, "", 0},           {7, 4, "", 0},
      {1, 1, "", 0},           {4, 2, "", 0},            {8, 0, "", 0},           {0, 3, "", 0},
  };
  for (const Case& c : cases) {
    FormatName visitor;
    const bool known = VisitPixelFormat(c.typeCode, c.channels, visitor);
    // Checks that the return value and the visitor agree: true exactly when a name was recorded.
    EXPECT_EQ(known, std::string(c.name) != "") << c.typeCode << "/" << c.channels;
    EXPECT_EQ(visitor.name, c.name) << c.typeCode << "/" << c.channels;
    EXPECT_EQ(visitor.bytesPerPixel, c.bytesPerPixel) << c.typeCode << "/" << c.channels;
  }
}

TEST(PixelFormats, EightBitRgbOrdersDifferBetweenThreeAndFourChannels) {
  // Red 200, green 150, blue 100: BGR bytes 100, 150, 200 in RRGGBB8; RGBA bytes 200, 150, 100, A in RRGGBBAA8.
  uint8_t rgb[3] = {};
  rgb[RRGGBB8Info::ChannelOffset(kRed)] = 200;
  rgb[RRGGBB8Info::ChannelOffset(kGreen)] = 150;
  rgb[RRGGBB8Info::ChannelOffset(kBlue)] = 100;
  // The 3-channel 8-bit layout is BGR, so red's 200 lands in byte 2.
  EXPECT_EQ(rgb[0], 100);
  EXPECT_EQ(rgb[1], 150);
  EXPECT_EQ(rgb[2], 200);
  uint8_t rgba[4] = {};
  rgba[RRGGBBAA8Info::ChannelOffset(kRed)] = 200;
  rgba[RRGGBBAA8Info::ChannelOffset(kGreen)] = 150;
  rgba[RRGGBBAA8Info::ChannelOffset(kBlue)] = 100;
  rgba[RRGGBBAA8Info::ChannelOffset(kAlpha)] = 255;
  // The 4-channel 8-bit layout keeps R, G, B, A in logical order.
  EXPECT_EQ(rgba[0], 200);
  EXPECT_EQ(rgba[1], 150);
  EXPECT_EQ(rgba[2], 100);
  EXPECT_EQ(rgba[3], 255);
  // The merged 3-channel format shares the BGR order, while 16-bit RGB keeps red first.
  EXPECT_EQ(MERGEDRGB8Info::ChannelOffset(kRed), 2);
  EXPECT_EQ(RRGGBB16Info::ChannelOffset(kRed), 0);
}

TEST(PixelFormats, NominalBitsPerChannel) {
  // Indexed by type code 0 to 8; codes 0 and 8 (none) are not formats and give 0.
  const int expected[] = {0, 8, 16, 8, 16, 16, 8, 16, 0};
  for (int code = 0; code <= 8; ++code) EXPECT_EQ(BitsPerChannel(code), expected[code]) << code;
}

}  // namespace
}  // namespace VLAPIEX
