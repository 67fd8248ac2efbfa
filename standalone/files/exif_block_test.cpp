#include "standalone/files/exif_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "standalone/files/testing/tiff_fixture.h"

namespace {

using vl::testing::TiffFixture;

const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0\x00\x04JF\xFF\xDA\x00\x02scan\xFF\xD9", 18);

std::vector<uint8_t> CameraPayload(bool littleEndian) {
  const TiffFixture tiff(littleEndian);
  return tiff.Build({tiff.Short(274, 6), TiffFixture::Ascii(306, "2020:01:02 03:04:05")},
                    {TiffFixture::Ascii(36867, "2019:05:06 07:08:09"),
                     TiffFixture::Undefined(37500, std::vector<uint8_t>(40, 0xAB))});
}

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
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
    EXPECT_EQ(tags, (std::vector<uint16_t>{274, 306, 34665, 36867, 37500})) << little;
    EXPECT_EQ(block.Entries()[0].value, little ? 6u : 6u << 16);
  }
}

TEST(ExifBlock, ComposeReplacesTheSegmentAndRenewsOnlyDateTime) {
  CExifBlock block;
  block.Parse(CameraPayload(true));
  const std::string withOld = vl::testing::WithExifSegment(kJpeg, CameraPayload(false));
  block.StampDateTime();
  const std::optional<std::string> composed = block.Compose(Bytes(withOld));
  ASSERT_TRUE(composed);
  // One Exif segment, right behind the start of image, and the rest of the file as it was.
  EXPECT_EQ(composed->substr(0, 4), std::string("\xFF\xD8\xFF\xE1", 4));
  EXPECT_EQ(composed->substr(composed->size() - (kJpeg.size() - 2)), kJpeg.substr(2));
  EXPECT_EQ(composed->size(), kJpeg.size() + 10 + block.Payload().size());
  EXPECT_FALSE(Contains(*composed, "2020:01:02 03:04:05"));
  EXPECT_TRUE(Contains(*composed, CurrentExifDateTime().substr(0, 10)));
  EXPECT_TRUE(Contains(*composed, "2019:05:06 07:08:09"));
  EXPECT_TRUE(Contains(*composed, std::string(40, '\xAB')));
  CExifBlock reread;
  const auto segment = CExifBlock::FindExifSegment(Bytes(*composed));
  ASSERT_TRUE(segment);
  reread.Parse(std::vector<uint8_t>(composed->begin() + segment->payloadOffset,
                                    composed->begin() + segment->payloadOffset + segment->payloadSize));
  EXPECT_EQ(reread.Entries().size(), block.Entries().size());
}

TEST(ExifBlock, FindsOnlyAnExifSegmentThatIsFirstAndWhole) {
  const std::vector<uint8_t> payload = CameraPayload(true);
  const std::string good = vl::testing::WithExifSegment(kJpeg, payload);
  std::string xmpFirst = good;
  xmpFirst.insert(2, std::string("\xFF\xE1\x00\x0Ahttp://x", 12));
  std::string cut = good.substr(0, 30);
  std::string shortLength = good;
  shortLength[5] = 1;
  shortLength[4] = 0;
  const struct {
    const char* name;
    std::string file;
    bool found;
  } cases[] = {
      {"exif", good, true},
      {"no exif", kJpeg, false},
      {"xmp first", xmpFirst, false},
      {"cut short", cut, false},
      {"length below 2", shortLength, false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    const auto segment = CExifBlock::FindExifSegment(Bytes(c.file));
    EXPECT_EQ(segment.has_value(), c.found) << c.name;
    if (segment) {
      EXPECT_EQ(segment->payloadOffset, 12u);
      EXPECT_EQ(segment->payloadSize, payload.size());
    }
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

TEST(ExifBlock, RefusesWhatCannotBeWrittenSafely) {
  CExifBlock block;
  // Over the largest segment.
  const TiffFixture tiff(true);
  block.Parse(tiff.Build({TiffFixture::Undefined(37500, std::vector<uint8_t>(CExifBlock::kMaxPayloadSize, 1))}));
  ASSERT_TRUE(block.HasEntries());
  EXPECT_FALSE(block.Compose(Bytes(kJpeg)));
  // Not a JPEG.
  block.Parse(CameraPayload(true));
  EXPECT_FALSE(block.Compose(Bytes(std::string("PNG file"))));
  // A DateTime too short to take the time, or held in its entry: nothing else may be overwritten.
  for (const auto& text : {std::string("2020"), std::string("2020:01:02 03:04")}) {
    block.Parse(tiff.Build({TiffFixture::Ascii(306, text), TiffFixture::Undefined(37500, std::vector<uint8_t>(30, 7))}));
    const std::vector<uint8_t> before = block.Payload();
    block.StampDateTime();
    EXPECT_EQ(block.Payload(), before) << text;
  }
}

}  // namespace
