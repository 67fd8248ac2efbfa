/*
 * Builds small TIFF files with the fixture, reads their tags with CTiffTagCopier, merges them into
 * a second, freshly built file, and reads that file back to check which tags came through. Each
 * test writes its bytes under one temporary folder, opens them as a stream for Read or Merge, and
 * closes the stream before checking the copier's maps. Read copies every entry's data, so closing
 * the source early loses nothing. The cases cover byte-order conversion, Exif blocks, damaged
 * sources and the several-pages check.
 */
#include "platform/codecs/tiff_tag_copier.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <fstream>

#include "platform/codecs/exif_date_time.h"
#include "platform/codecs/testing/tiff_fixture.h"
#include "platform/codecs/tiff_codec.h"

namespace {

using vl::testing::FixtureTag;
using vl::testing::TiffFixture;

class TiffTagCopierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running at the same time from sharing a
    // folder; TearDown removes it with everything in it.
    folder_ = std::filesystem::temp_directory_path() / ("vl_tiff_tags_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path Write(const char* name, const std::vector<uint8_t>& bytes) {
    const auto path = folder_ / name;
    // The temporary stream is destroyed at the end of this statement, so the bytes are on disk
    // before the path is returned; reusing a name replaces the earlier file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  static void ReadTags(CTiffTagCopier& copier, const std::filesystem::path& path) {
    // A void helper, because gtest's fatal ASSERT macros can only return from functions that
    // return nothing.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    copier.Read(file);
    std::fclose(file);
  }
  static bool MergeInto(const CTiffTagCopier& copier, const std::filesystem::path& path) {
    // Opened for reading and writing: Merge reads the existing directory, appends after the end
    // and rewrites the header's first-directory offset.
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (!file) return false;
    const bool merged = copier.Merge(file);
    return std::fclose(file) == 0 && merged;
  }

  // A 2 x 2 RGB image with one strip at offset 8 and the layout tags every TIFF has.
  static std::vector<FixtureTag> Layout(const TiffFixture& tiff) {
    // Three SHORTs make six bytes, more than the four value bytes, so the value goes in a block.
    // It is written in the fixture's own byte order, found from a SHORT of 1, whose first byte is
    // 1 only when little-endian.
    FixtureTag bitsPerSample{258, 3, 3, std::vector<uint8_t>(6)};
    const bool little = tiff.Short(1, 1).data[0] == 1;
    for (int i = 0; i < 3; ++i) WriteUInt16(bitsPerSample.data.data() + 2 * i, 8, little);
    return {tiff.Long(256, 2), tiff.Long(257, 2), bitsPerSample, tiff.Short(259, 1), tiff.Short(262, 2),
            tiff.Long(273, 8), tiff.Short(277, 3), tiff.Long(278, 2), tiff.Long(279, 12)};
  }

  std::filesystem::path folder_;
};

TEST_F(TiffTagCopierTest, MergesTheSourceTagsIntoTheWrittenFileInItsByteOrder) {
  const std::vector<uint8_t> sourcePixels(12, 0x11);
  const std::vector<uint8_t> writtenPixels = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  // The written file is always little-endian, so the big-endian pass checks that ConvertByteOrder
  // swaps SHORTs and rationals element by element.
  for (const bool sourceLittle : {true, false}) {
    const TiffFixture source(sourceLittle);
    std::vector<FixtureTag> first = Layout(source);
    first.push_back(source.Rational(282, 300, 1));
    first.push_back(source.Rational(283, 300, 1));
    first.push_back(source.Short(296, 2));
    first.push_back(TiffFixture::Ascii(306, "2020:01:02 03:04:05"));
    first.push_back(TiffFixture::Ascii(315, "Ann Example"));
    first.push_back(source.Short(317, 2));
    first.push_back(TiffFixture::Undefined(34377, std::vector<uint8_t>(10, 1)));
    first.push_back(source.Short(33432, 5));
    const std::vector<FixtureTag> exif = {TiffFixture::Ascii(36867, "2019:05:06 07:08:09"),
                                          source.Long(40965, 12345), source.Rational(33434, 1, 250)};
    const auto sourcePath = Write("source.tif", source.Build(first, exif, sourcePixels));

    const TiffFixture written(true);
    std::vector<FixtureTag> writtenTags = Layout(written);
    writtenTags.push_back(written.Rational(282, 72, 1));
    writtenTags.push_back(written.Short(33432, 9));
    const auto writtenPath = Write("written.tif", written.Build(writtenTags, {}, writtenPixels));

    CTiffTagCopier copier;
    ReadTags(copier, sourcePath);
    ASSERT_TRUE(copier.HasFirstDirectoryTags());
    EXPECT_FALSE(copier.HasMoreDirectories());
    ASSERT_TRUE(MergeInto(copier, writtenPath));

    CTiffTagCopier merged;
    ReadTags(merged, writtenPath);
    const CTiffTagCopier::Directory& tags = merged.FirstDirectory();
    // 300 is 0x012C, so little-endian bytes 44, 1, 0, 0, then the denominator 1. The source's
    // value wins over the written 72 because resolution is one of the tags Merge always takes from
    // the source.
    EXPECT_EQ(tags.at(282).data, (std::vector<uint8_t>{44, 1, 0, 0, 1, 0, 0, 0})) << "resolution from the source";
    EXPECT_EQ(tags.at(296).value, 2u);
    EXPECT_EQ(std::string(tags.at(315).data.begin(), tags.at(315).data.end() - 1), "Ann Example");
    // Today's date (the time of day may have moved on since the merge).
    EXPECT_EQ(std::string(tags.at(306).data.begin(), tags.at(306).data.begin() + 10),
              CurrentExifDateTime().substr(0, 10));
    // 33432 is not among the source-first tags, so the entry already in the written file is kept
    // over the source's 5.
    EXPECT_EQ(tags.at(33432).value, 9u) << "the written file's own tag stays";
    EXPECT_EQ(tags.at(273).value, 8u);
    // Predictor and image resources are layout tags, which Merge never copies.
    EXPECT_FALSE(tags.count(317));
    EXPECT_FALSE(tags.count(34377));
    ASSERT_TRUE(merged.SubDirectories().count(34665));
    const CTiffTagCopier::Directory& exifTags = merged.SubDirectories().at(34665);
    EXPECT_EQ(std::string(exifTags.at(36867).data.begin(), exifTags.at(36867).data.end() - 1), "2019:05:06 07:08:09");
    // The Exif rational 1/250 converted to little-endian: the numerator 1, then 250, as two 32-bit
    // numbers.
    EXPECT_EQ(exifTags.at(33434).data, (std::vector<uint8_t>{1, 0, 0, 0, 250, 0, 0, 0}));
    // 40965 is a sub-directory pointer; inside a sub-directory, ReadDirectory skips such tags, so
    // nothing can chain onward.
    EXPECT_FALSE(exifTags.count(40965)) << "an offset into the source";

    // The merged file still holds the written pixels.
    std::FILE* mergedFile = std::fopen(writtenPath.c_str(), "rb");
    ASSERT_NE(mergedFile, nullptr);
    CTiffPicture picture;
    const TiffDecodeOutcome outcome = DecodeTiff(mergedFile, 1, 1 << 20, picture);
    std::fclose(mergedFile);
    ASSERT_EQ(outcome, TiffDecodeOutcome::kDecoded);
    const CSharedPixelBuffer& pixels = picture.pixels;
    ASSERT_EQ(pixels.GetWidth(), 2);
    EXPECT_EQ(pixels.ReadRow(0)[0], 30) << "blue of the first pixel";
    EXPECT_EQ(pixels.ReadRow(1)[5], 100);
  }
}

// The tags of an Exif block, for a TIFF written of another format, in either byte order, with or without the block's
// "Exif\0\0" name: the written file's resolution stays, the thumbnail's directory is no further page, every
// orientation says upright once marked, and bytes kept beside them (IPTC records) go in too.
TEST_F(TiffTagCopierTest, AnExifBlockGivesItsTagsUprightWithoutItsResolution) {
  const std::vector<uint8_t> iptc = {0x1C, 2, 25, 0, 5, 'f', 'a', 'c', 'e', 's', 0, 0};
  for (const bool little : {true, false}) {
    for (const bool named : {false, true}) {
      SCOPED_TRACE(std::string(little ? "little" : "big") + (named ? ", named" : ""));
      const TiffFixture exif(little);
      // The nonzero last argument gives the block a further directory, which ReadExifBlock still
      // reports as no further page.
      std::vector<uint8_t> block = exif.Build(
          {exif.Short(274, 6), TiffFixture::Ascii(315, "Ann Example"), exif.Rational(282, 300, 1), exif.Short(296, 2)},
          {exif.Short(274, 8), TiffFixture::Ascii(36867, "2019:05:06 07:08:09")}, {}, 1000);
      if (named) block.insert(block.begin(), {'E', 'x', 'i', 'f', 0, 0});
      CTiffTagCopier copier;
      copier.ReadExifBlock(block);
      EXPECT_FALSE(copier.HasMoreDirectories());
      // 6 comes from the first directory; the Exif sub-directory holds 8, and MarkUpright rewrites
      // both to 1.
      EXPECT_EQ(copier.GetOrientation(), 6);
      copier.MarkUpright();
      copier.KeepBytes(33723, iptc);
      EXPECT_EQ(copier.GetOrientation(), 1);
      ASSERT_TRUE(copier.SubDirectories().count(34665));
      // MarkUpright stores the SHORT in the block's byte order, so it is read back with `little`,
      // not with the written file's order.
      EXPECT_EQ(ReadUInt16(copier.SubDirectories().at(34665).at(274).valueBytes, little), 1);

      const TiffFixture written(true);
      std::vector<FixtureTag> writtenTags = Layout(written);
      writtenTags.push_back(written.Rational(282, 72, 1));
      const auto writtenPath = Write("from-exif.tif", written.Build(writtenTags, {}, std::vector<uint8_t>(12, 7)));
      ASSERT_TRUE(MergeInto(copier, writtenPath));
      CTiffTagCopier merged;
      ReadTags(merged, writtenPath);
      const CTiffTagCopier::Directory& tags = merged.FirstDirectory();
      // ReadExifBlock drops 282, 283 and 296, so the written file's 72/1 stays and no unit is
      // added.
      EXPECT_EQ(tags.at(282).data, (std::vector<uint8_t>{72, 0, 0, 0, 1, 0, 0, 0})) << "the written file's own";
      EXPECT_FALSE(tags.count(296));
      EXPECT_EQ(merged.GetOrientation(), 1);
      EXPECT_EQ(std::string(tags.at(315).data.begin(), tags.at(315).data.end() - 1), "Ann Example");
      EXPECT_EQ(tags.at(33723).data, iptc);
      ASSERT_TRUE(merged.SubDirectories().count(34665));
      EXPECT_EQ(merged.SubDirectories().at(34665).at(274).value, 1u);
    }
  }
}

TEST_F(TiffTagCopierTest, DamagedSourcesGiveNothingToMerge) {
  const TiffFixture tiff(true);
  std::vector<uint8_t> good = tiff.Build({TiffFixture::Ascii(315, "Ann Example"), tiff.Short(274, 1)});
  std::vector<uint8_t> outOfRange = good;
  // The header's first-directory offset points past the end of the file, so ReadDirectory fails
  // and nothing is kept.
  WriteUInt32(outOfRange.data() + 4, 100000, true);
  std::vector<uint8_t> hugeCount = good;
  // 60000 entries of 12 bytes reach past the end of the file, which fails the whole directory.
  WriteUInt16(hugeCount.data() + 8, 60000, true);
  std::vector<uint8_t> blockOutside = good;
  // The Artist text's offset points past the end of the file: that entry alone is dropped.
  WriteUInt32(blockOutside.data() + 8 + 2 + 12 + 8, 0xFFFFFFF0u, true);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t tags;
  } cases[] = {
      {"good", good, 2},
      {"short", std::vector<uint8_t>(good.begin(), good.begin() + 7), 0},
      {"directory out of range", outOfRange, 0},
      {"count past the end", hugeCount, 0},
      {"block outside", blockOutside, 1},
  };
  for (const auto& c : cases) {
    CTiffTagCopier copier;
    ReadTags(copier, Write("damaged.tif", c.bytes));
    EXPECT_EQ(copier.FirstDirectory().size(), c.tags) << c.name;
  }
  CTiffTagCopier empty;
  // Merge refuses a copier with an empty first directory before touching the file.
  EXPECT_FALSE(MergeInto(empty, Write("target.tif", good)));
}

TEST_F(TiffTagCopierTest, AFurtherDirectoryMeansSeveralPages) {
  const TiffFixture tiff(true);
  CTiffTagCopier copier;
  // 8 + 6 + 24 is the offset just past a two-entry directory at offset 8: 2 count bytes, 24 bytes
  // of entries and 4 next-offset bytes.
  ReadTags(copier, Write("pages.tif", tiff.Build({tiff.Short(274, 1), tiff.Short(275, 1)}, {}, {}, 8 + 6 + 24)));
  EXPECT_TRUE(copier.HasMoreDirectories());
  // A next offset equal to the first directory's own is treated as a loop, not as a further page.
  ReadTags(copier, Write("looping.tif", tiff.Build({tiff.Short(274, 1)}, {}, {}, 8)));
  EXPECT_FALSE(copier.HasMoreDirectories());
}

}  // namespace
