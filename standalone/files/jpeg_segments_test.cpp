/*
 * Builds small JPEGs from byte strings (segments, a frame header with chosen sampling, a minimal
 * coded body, Exif from a TIFF fixture) and checks CJpegSegments end to end. Read is checked for
 * the segments, Exif, chroma steps, completeness and trailing data it finds. ComposeParts is
 * checked for recombining a source's metadata with an encoder's output, moving MPF offsets and
 * refusing inputs it cannot write.
 */
#include "standalone/files/jpeg_segments.h"

#include <gtest/gtest.h>

#include "platform/codecs/byte_order.h"
#include "platform/codecs/testing/tiff_fixture.h"

namespace jpeg_segments_test {

// The composed file's parts one after the other, as they are written.
std::optional<std::string> Composed(const CJpegSegments& segments, std::span<const uint8_t> encoded,
                                    const CExifBlock& exif) {
  const std::optional<CJpegSegments::Parts> parts = segments.ComposeParts(encoded, exif);
  if (!parts) return std::nullopt;
  // Joined in the order the three parts are written.
  return parts->head + std::string(reinterpret_cast<const char*>(parts->picture.data()), parts->picture.size()) +
         std::string(parts->tail);
}

using vl::testing::TiffFixture;

std::string Segment(uint8_t marker, const std::string& payload) {
  // The length counts the payload and its own two bytes, high byte first.
  const size_t length = payload.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)} +
         payload;
}

// A frame header of three components (or one) whose chroma planes are sampled `x` by `y` times less than luminance.
std::string Frame(int x, int y, int components = 3) {
  // Precision 8, height 16 and width 16 as two bytes each, then the component count.
  std::string payload = {8, 0, 16, 0, 16, static_cast<char>(components)};
  for (int component = 0; component < components; ++component) {
    // Only luminance takes x and y, with chroma at 1 by 1, so the expected steps are x and y
    // themselves.
    const int factors = component == 0 ? (x << 4 | y) : 0x11;
    payload += {static_cast<char>(component + 1), static_cast<char>(factors), 0};
  }
  return Segment(0xC0, payload);
}

// Tables, a frame, a scan whose data holds a stuffed 0xFF and a restart marker, and the end of image.
std::string Coded(const std::string& frame) {
  // The entropy data holds 0xFF 0x00 and the restart 0xFF 0xD0, which the scan skipping must pass.
  // With a three-component frame the pieces are 69, 19, 14, 7 and 2 bytes long.
  return Segment(0xDB, std::string(65, '\x01')) + frame + Segment(0xDA, std::string(10, '\x02')) +
         std::string("\x12\xFF\x00\x34\xFF\xD0\x56", 7) + "\xFF\xD9";
}

const std::string kSoi = "\xFF\xD8";

std::span<const uint8_t> Bytes(const std::string& text) {
  // A view of the string, which must outlive it.
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::vector<uint8_t> CameraPayload(bool littleEndian) {
  const TiffFixture tiff(littleEndian);
  // Orientation (tag 274) is 6, the value the first test expects to read back.
  return tiff.Build({tiff.Short(274, 6), TiffFixture::Ascii(306, "2020:01:02 03:04:05")},
                    {TiffFixture::Ascii(36867, "2019:05:06 07:08:09")});
}

std::string ExifSegment(const std::vector<uint8_t>& payload) {
  return Segment(0xE1, std::string("Exif\0\0", 6) + std::string(payload.begin(), payload.end()));
}

TEST(JpegSegments, TheWrittenFileCarriesTheSourceSegmentsInOrderWithTheEncodersPixels) {
  // Density 0x012C, 300, across and down; the encoder's JFIF below says 72 (0x0048).
  const std::string jfif300 = Segment(0xE0, std::string("JFIF\0\x01\x02\x01\x01\x2C\x01\x2C\0\0", 14));
  const std::string xmp = Segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 42));
  const std::string exif = ExifSegment(CameraPayload(false));
  // A colour profile is a coding segment, so the source's one is dropped and the encoder's kept.
  const std::string sourceProfile = Segment(0xE2, std::string("ICC_PROFILE\0\x01\x01source", 20));
  const std::string iptc = Segment(0xED, std::string("Photoshop 3.0\0" "8BIM\x04\x04", 20));
  const std::string comment = Segment(0xFE, "a comment");
  const std::string adobe = Segment(0xEE, std::string("Adobe\0\x64\0\0\0\0\x01", 12));
  const std::string trailing = "motion photo video";
  const std::string source = kSoi + jfif300 + xmp + exif + sourceProfile + iptc + comment + adobe +
                             Coded(Frame(1, 1)) + trailing;
  CExifBlock block;
  CJpegSegments segments;
  ASSERT_TRUE(segments.Read(Bytes(source), block));
  // Only the APP1 that starts with the Exif identifier is parsed, though an XMP APP1 comes first.
  ASSERT_TRUE(block.HasEntries()) << "the Exif segment behind an XMP segment";
  EXPECT_EQ(block.GetOrientation(), 6);
  EXPECT_TRUE(segments.IsComplete());
  EXPECT_EQ(segments.GetTrailingData(), trailing);

  const std::string jfif72 = Segment(0xE0, std::string("JFIF\0\x01\x01\x01\0\x48\0\x48\0\0", 14));
  const std::string encoderProfile = Segment(0xE2, std::string("ICC_PROFILE\0\x01\x01written", 21));
  // The encoder's JFIF and comment give way to the source's; its profile stays.
  const std::string encoded = kSoi + jfif72 + encoderProfile + Segment(0xFE, "encoder") + Coded(Frame(1, 1));
  // Stamping changes the payload, so the composed Exif segment differs from the source's.
  block.StampDateTime();
  const std::optional<std::string> composed = Composed(segments, Bytes(encoded), block);
  ASSERT_TRUE(composed);
  const std::string stampedExif = ExifSegment(block.Payload());
  EXPECT_NE(stampedExif, exif);
  EXPECT_EQ(*composed, kSoi + jfif300 + xmp + stampedExif + iptc + comment + encoderProfile + Coded(Frame(1, 1)) +
                           trailing);
}

TEST(JpegSegments, ReadsTheChromaSamplingAndWhetherTheFileIsWhole) {
  // With a SOI the file is 113 bytes and its scan data starts at 104. A cut at 108 lands inside
  // the scan (read, not complete); a cut at 60 lands inside the tables, whose length runs past the
  // file, so no scan is found.
  const struct {
    const char* name;
    std::string file;
    bool read;
    bool complete;
    int components, stepX, stepY;
  } cases[] = {
      {"4:4:4", kSoi + Coded(Frame(1, 1)), true, true, 3, 1, 1},
      {"4:2:2", kSoi + Coded(Frame(2, 1)), true, true, 3, 2, 1},
      {"4:2:0", kSoi + Coded(Frame(2, 2)), true, true, 3, 2, 2},
      {"4:1:1", kSoi + Coded(Frame(4, 1)), true, true, 3, 4, 1},
      {"4:4:0", kSoi + Coded(Frame(1, 2)), true, true, 3, 1, 2},
      {"grey", kSoi + Coded(Frame(1, 1, 1)), true, true, 1, 1, 1},
      {"cut in the scan", (kSoi + Coded(Frame(2, 2))).substr(0, 108), true, false, 3, 2, 2},
      {"cut before the scan", (kSoi + Coded(Frame(2, 2))).substr(0, 60), false, false, 0, 1, 1},
      {"broken chain", kSoi + "junk" + Coded(Frame(1, 1)), false, false, 0, 1, 1},
      {"not a JPEG", "\x89PNG\r\n\x1A\n", false, false, 0, 1, 1},
  };
  for (const auto& c : cases) {
    CExifBlock block;
    CJpegSegments segments;
    EXPECT_EQ(segments.Read(Bytes(c.file), block), c.read) << c.name;
    EXPECT_EQ(segments.IsComplete(), c.complete) << c.name;
    EXPECT_EQ(segments.GetComponentCount(), c.components) << c.name;
    EXPECT_EQ(segments.GetChromaStepX(), c.stepX) << c.name;
    EXPECT_EQ(segments.GetChromaStepY(), c.stepY) << c.name;
  }
}

// A phone's further pictures behind the main one are found through the Multi-Picture index: its offsets follow the
// main picture's new size.
TEST(JpegSegments, TheIndexOfFurtherPicturesFollowsThemBehindTheNewMainPicture) {
  auto index = [](uint32_t mainSize, uint32_t secondSize, uint32_t secondOffset) {
    std::string header = std::string("MPF\0", 4);
    // Little-endian TIFF header with its directory at 8, holding one entry.
    std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0};  // header, one entry
    std::vector<uint8_t> entry(12), pictures(32, 0);
    WriteUInt16(entry.data(), 0xB002, true);
    WriteUInt16(entry.data() + 2, 7, true);
    WriteUInt32(entry.data() + 4, 32, true);
    // 8 for the TIFF header, 2 for the count, 12 for the entry and 4 for the next-offset give 26.
    WriteUInt32(entry.data() + 8, 26, true);  // behind the directory and its next-offset
    WriteUInt32(pictures.data() + 4, mainSize, true);
    WriteUInt32(pictures.data() + 16 + 4, secondSize, true);
    WriteUInt32(pictures.data() + 16 + 8, secondOffset, true);
    tiff.insert(tiff.end(), entry.begin(), entry.end());
    tiff.insert(tiff.end(), 4, 0);
    tiff.insert(tiff.end(), pictures.begin(), pictures.end());
    return Segment(0xE2, header + std::string(tiff.begin(), tiff.end()));
  };
  const std::string second = kSoi + Coded(Frame(2, 2));
  const std::string mainBody = Coded(Frame(2, 2));
  // The index's size does not depend on its values, so this is where the second picture starts.
  const size_t sourceMainSize = 2 + index(0, 0, 0).size() + mainBody.size();
  // Offsets count from the index's header, 8 bytes into its segment that starts behind the start of image.
  const std::string source = kSoi + index(static_cast<uint32_t>(sourceMainSize), static_cast<uint32_t>(second.size()),
                                          static_cast<uint32_t>(sourceMainSize - 10)) +
                             mainBody + second;
  CExifBlock block;
  CJpegSegments segments;
  ASSERT_TRUE(segments.Read(Bytes(source), block));
  // An extra 134-byte table segment makes the new main picture 134 bytes longer.
  const std::string encoded = kSoi + Segment(0xDB, std::string(130, '\x03')) + Coded(Frame(2, 2));
  const std::optional<std::string> composed = Composed(segments, Bytes(encoded), block);
  ASSERT_TRUE(composed);
  const size_t newMainSize = composed->size() - second.size();
  ASSERT_NE(newMainSize, sourceMainSize);
  EXPECT_EQ(composed->substr(newMainSize), second);
  // The index is the only kept segment, so it stays right behind the start of image.
  EXPECT_EQ(composed->substr(2, index(0, 0, 0).size()),
            index(static_cast<uint32_t>(newMainSize), static_cast<uint32_t>(second.size()),
                  static_cast<uint32_t>(newMainSize - 10)));
}

TEST(JpegSegments, RefusesWhatCannotBeWritten) {
  CExifBlock block;
  CJpegSegments segments;
  ASSERT_TRUE(segments.Read(Bytes(kSoi + ExifSegment(CameraPayload(true)) + Coded(Frame(1, 1))), block));
  // An encoder's output that is no whole JPEG.
  EXPECT_FALSE(Composed(segments, Bytes(std::string("PNG file")), block));
  // Cut inside the scan header, so no scan is found.
  EXPECT_FALSE(Composed(segments, Bytes((kSoi + Coded(Frame(1, 1))).substr(0, 100)), block));
  // An Exif block over the largest segment.
  const TiffFixture tiff(true);
  // One value of kMaxPayloadSize bytes puts the payload above the largest segment, so composing
  // fails.
  block.Parse(tiff.Build({TiffFixture::Undefined(37500, std::vector<uint8_t>(CExifBlock::kMaxPayloadSize, 1))}));
  ASSERT_TRUE(block.HasEntries());
  EXPECT_FALSE(Composed(segments, Bytes(kSoi + Coded(Frame(1, 1))), block));
}

}  // namespace jpeg_segments_test
