/*
 * Checks CExifBlock on payloads built by TiffFixture in both byte orders. Parse must walk the
 * first directory chain and the Exif sub-directory that tag 34665 leads to, and stop on directory
 * loops. StampDateTime must touch only the first DateTime's text, and GetOrientation must accept
 * only a SHORT 274 from 1 to 8.
 */
#include "standalone/files/exif_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/codecs/testing/tiff_fixture.h"

namespace {

using vl::testing::TiffFixture;

// The first directory holds orientation 6 and DateTime 306. The sub-directory holds a second date
// under 36867 and 40 bytes under 37500, so the two dates can be told apart after stamping.
std::vector<uint8_t> CameraPayload(bool littleEndian) {
  const TiffFixture tiff(littleEndian);
  return tiff.Build({tiff.Short(274, 6), TiffFixture::Ascii(306, "2020:01:02 03:04:05")},
                    {TiffFixture::Ascii(36867, "2019:05:06 07:08:09"),
                     TiffFixture::Undefined(37500, std::vector<uint8_t>(40, 0xAB))});
}

bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

TEST(ExifBlock, ParsesBothDirectoryChainsInEitherByteOrder) {
  for (const bool little : {true, false}) {
    CExifBlock block;
    block.Parse(CameraPayload(little));
    ASSERT_TRUE(block.HasEntries());
    std::vector<uint16_t> tags;
    for (const CExifEntry& entry : block.Entries()) tags.push_back(entry.tag);
    // 34665 is the Exif pointer the fixture adds; it sits between the two chains' entries.
    EXPECT_EQ(tags, (std::vector<uint16_t>{274, 306, 34665, 36867, 37500})) << little;
    // The value field is decoded as four bytes, and a big-endian SHORT 6 fills its first two, so
    // it reads 6 << 16 = 393216.
    EXPECT_EQ(block.Entries()[0].value, little ? 6u : 6u << 16);
  }
}

TEST(ExifBlock, DirectoryLoopsEnd) {
  const TiffFixture tiff(true);
  // The first directory names itself as the next one; the Exif pointer leads back to it too.
  std::vector<uint8_t> payload = tiff.Build({tiff.Short(274, 1)}, {}, {}, 8);
  CExifBlock block;
  block.Parse(payload);
  EXPECT_EQ(block.Entries().size(), 1u);
  payload = tiff.Build({tiff.Long(34665, 8)});
  block.Parse(payload);
  EXPECT_EQ(block.Entries().size(), 1u);
}

TEST(ExifBlock, DateTimeIsRenewedOnlyWhereItsTextHoldsTheTime) {
  CExifBlock block;
  block.Parse(CameraPayload(true));
  block.StampDateTime();
  const std::string stamped(block.Payload().begin(), block.Payload().end());
  EXPECT_FALSE(Contains(stamped, "2020:01:02 03:04:05"));
  // The first ten characters are the date, which the stamp shares with a time read a moment later.
  EXPECT_TRUE(Contains(stamped, CurrentExifDateTime().substr(0, 10)));
  // The sub-directory's date is not entry 306 and keeps its text.
  EXPECT_TRUE(Contains(stamped, "2019:05:06 07:08:09"));
  // A DateTime too short to take the time, or held in its entry: nothing else may be overwritten.
  const TiffFixture tiff(true);
  for (const auto& text : {std::string("2020"), std::string("2020:01:02 03:04")}) {
    block.Parse(tiff.Build({TiffFixture::Ascii(306, text), TiffFixture::Undefined(37500, std::vector<uint8_t>(30, 7))}));
    const std::vector<uint8_t> before = block.Payload();
    block.StampDateTime();
    // The payload is compared byte for byte, so a write beyond the text into the 30 bytes under
    // 37500 would show.
    EXPECT_EQ(block.Payload(), before) << text;
  }
}

TEST(ExifBlock, OrientationIsAShortFromOneToEight) {
  for (const bool little : {true, false}) {
    const TiffFixture tiff(little);
    // A LONG 274 and a SHORT 275 give none too, so both the tag and the type are checked.
    const struct {
      vl::testing::FixtureTag tag;
      std::optional<uint16_t> orientation;
    } cases[] = {{tiff.Short(274, 6), 6}, {tiff.Short(274, 8), 8}, {tiff.Short(274, 0), std::nullopt},
                 {tiff.Short(274, 9), std::nullopt}, {tiff.Long(274, 6), std::nullopt},
                 {tiff.Short(275, 6), std::nullopt}};
    for (const auto& c : cases) {
      CExifBlock block;
      block.Parse(tiff.Build({c.tag}));
      EXPECT_EQ(block.GetOrientation(), c.orientation) << c.tag.tag << " " << c.tag.type << " " << little;
    }
  }
}

}  // namespace
