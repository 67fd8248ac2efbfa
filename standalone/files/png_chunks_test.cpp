/*
 * Builds PNG files byte by byte in memory with correct CRCs, reads them through a stream and
 * checks CPngChunks against them. The tests cover source metadata surviving with the encoder's
 * pixels and coding chunks in the stated order, a profile moving only between files of the same
 * colour model, and files whose chunks do not hold together being refused by Read and by Compose.
 */
#include "standalone/files/png_chunks.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/codecs/byte_order.h"
#include "platform/codecs/testing/tiff_fixture.h"

namespace png_chunks_test {

using vl::testing::TiffFixture;

const std::string kSignature = "\x89PNG\r\n\x1A\n";

// Frames `data` as length, type, data and a CRC over type and data, the 12 framing bytes Read
// strips; 9 data bytes make a 21-byte chunk.
std::string Chunk(const std::string& type, const std::string& data) {
  uint8_t field[4];
  WriteUInt32(field, static_cast<uint32_t>(data.size()), false);
  std::string chunk(reinterpret_cast<const char*>(field), 4);
  chunk += type + data;
  const std::string covered = type + data;
  WriteUInt32(field, PngCrc({reinterpret_cast<const uint8_t*>(covered.data()), covered.size()}), false);
  return chunk + std::string(reinterpret_cast<const char*>(field), 4);
}

std::string Header(int colourType) {
  // IHDR data: width 16, height 16, bit depth 8, the colour type, and three zero bytes, 13 in all,
  // so the chunk is the 25 bytes Read and Compose demand.
  return Chunk("IHDR", std::string("\0\0\0\x10\0\0\0\x10\x08", 9) + static_cast<char>(colourType) + std::string(3, '\0'));
}

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Reads the file through a stream, as the loader does.
bool ReadChunks(CPngChunks& chunks, const std::string& file, CExifBlock& exif, bool headersOnly = false) {
  // fmemopen wraps the string in a FILE* so Read's seeks and reads work without a file on disk;
  // the const_cast is only for its signature, as mode "rb" never writes.
  std::FILE* stream = ::fmemopen(const_cast<char*>(file.data()), file.size(), "rb");
  if (!stream) return false;
  const bool read = chunks.Read(stream, exif, headersOnly);
  std::fclose(stream);
  return read;
}

// Every chunk's CRC holds and the chunk names in order.
std::vector<std::string> CheckedTypes(const std::string& file) {
  std::vector<std::string> types;
  // Starts after the 8-byte signature and stops when fewer than 12 bytes, one empty chunk's
  // framing, remain.
  for (size_t offset = 8; offset + 12 <= file.size();) {
    const uint32_t length = ReadUInt32(reinterpret_cast<const uint8_t*>(file.data()) + offset, false);
    const std::string covered = file.substr(offset + 4, length + 4);
    const uint32_t crc = ReadUInt32(reinterpret_cast<const uint8_t*>(file.data()) + offset + 8 + length, false);
    EXPECT_EQ(crc, PngCrc({reinterpret_cast<const uint8_t*>(covered.data()), covered.size()})) << covered.substr(0, 4);
    types.push_back(covered.substr(0, 4));
    offset += length + 12;
  }
  return types;
}

TEST(PngChunks, TheWrittenFileCarriesTheSourceMetadataWithTheEncodersPixels) {
  const TiffFixture tiff(false);
  // Exif carrying tag 274 with value 6, checked through GetOrientation, and tag 306 with a text
  // the composed file must no longer hold.
  const std::vector<uint8_t> exifPayload =
      tiff.Build({tiff.Short(274, 6), TiffFixture::Ascii(306, "2020:01:02 03:04:05")});
  const std::string profile = Chunk("iCCP", std::string("sRGB\0\0profile", 13));
  const std::string srgb = Chunk("sRGB", std::string(1, '\0'));
  const std::string gamma = Chunk("gAMA", std::string("\0\0\xB1\x8F", 4));
  const std::string chromaticities = Chunk("cHRM", std::string(32, '\x01'));
  const std::string density = Chunk("pHYs", std::string("\0\0\x2E\x23\0\0\x2E\x23\x01", 9));
  const std::string text = Chunk("tEXt", std::string("Author\0Anna", 11));
  const std::string international = Chunk("iTXt", std::string("XML:com.adobe.xmp\0\0\0\0\0<x:xmpmeta/>", 35));
  const std::string exif = Chunk("eXIf", std::string(exifPayload.begin(), exifPayload.end()));
  const std::string time = Chunk("tIME", std::string("\x07\xD0\x01\x01\0\0\0", 7));
  const std::string safePrivate = Chunk("prVt", "kept by any editor");
  const std::string unsafePrivate = Chunk("prVT", "tied to the pixels");
  // sBIT and bKGD are coding chunks to be dropped, prVT unsafe to copy, and iTXt and tIME come
  // after IDAT so their move ahead of the pixels is checked.
  const std::string source = kSignature + Header(2) + profile + srgb + gamma + chromaticities + density +
                             Chunk("sBIT", "\x05\x06\x05") + Chunk("bKGD", std::string(6, '\0')) + text + exif +
                             safePrivate + unsafePrivate + Chunk("IDAT", "source pixels") + international + time +
                             Chunk("IEND", "");
  CExifBlock block;
  CPngChunks chunks;
  ASSERT_TRUE(ReadChunks(chunks, source, block));
  EXPECT_EQ(block.GetOrientation(), 6);

  // The encoder's iCCP, pHYs and tEXt are all carried types and must give way; its tRNS is coding
  // and must stay.
  const std::string encoded = kSignature + Header(2) + Chunk("iCCP", std::string("ICC\0\0encoder's", 14)) +
                              Chunk("pHYs", std::string("\0\0\x0B\x13\0\0\x0B\x13\x01", 9)) +
                              Chunk("tEXt", std::string("Software\0FreeImage", 18)) + Chunk("tRNS", "\0\x01\0\x02\0\x03") +
                              Chunk("IDAT", "new pixels") + Chunk("IEND", "");
  // The Exif block is changed after Read, so the composed eXIf must hold the block's current
  // payload, not the source's chunk bytes.
  block.StampDateTime();
  const std::optional<std::string> composed = chunks.Compose(Bytes(encoded), block);
  ASSERT_TRUE(composed);
  EXPECT_EQ(CheckedTypes(*composed), (std::vector<std::string>{"IHDR", "iCCP", "sRGB", "gAMA", "cHRM", "pHYs", "tEXt",
                                                               "eXIf", "prVt", "iTXt", "tIME", "tRNS", "IDAT", "IEND"}));
  for (const std::string& kept : {profile, srgb, gamma, chromaticities, density, text, safePrivate, international})
    EXPECT_NE(composed->find(kept), std::string::npos);
  EXPECT_EQ(composed->find("encoder's"), std::string::npos);
  EXPECT_EQ(composed->find("FreeImage"), std::string::npos);
  EXPECT_NE(composed->find("new pixels"), std::string::npos);
  // The tIME chunk is rebuilt from the clock, so the source's exact chunk bytes cannot appear.
  EXPECT_EQ(composed->find(time), std::string::npos) << "the time of the change is renewed";
  EXPECT_EQ(composed->find("2020:01:02 03:04:05"), std::string::npos) << "DateTime is renewed";
  EXPECT_NE(composed->find(std::string(block.Payload().begin(), block.Payload().end())), std::string::npos);
}

// A grey picture's grey profile does not describe the colour file it became, nor a colour profile a grey file.
TEST(PngChunks, AProfileGoesOnlyIntoAFileOfItsColourModel) {
  const std::string profile = Chunk("iCCP", std::string("grey\0\0profile", 13));
  // Six pairings; the profile survives exactly when both types are grey (0) or both are not: 0
  // into 0 kept, 0 into 2 dropped, 2 into 6 kept.
  for (const int sourceType : {0, 2}) {
    for (const int writtenType : {0, 2, 6}) {
      CExifBlock block;
      CPngChunks chunks;
      ASSERT_TRUE(ReadChunks(chunks, kSignature + Header(sourceType) + profile + Chunk("IDAT", "x") + Chunk("IEND", ""),
                             block));
      const auto composed = chunks.Compose(Bytes(kSignature + Header(writtenType) + Chunk("IDAT", "y") + Chunk("IEND", "")),
                                           block);
      ASSERT_TRUE(composed);
      EXPECT_EQ(composed->find(profile) != std::string::npos, (sourceType == 0) == (writtenType == 0))
          << sourceType << " into " << writtenType;
    }
  }
}

TEST(PngChunks, FilesWhoseChunksDoNotHoldTogetherAreRefused) {
  const std::string whole = kSignature + Header(2) + Chunk("tEXt", std::string("a\0b", 3)) + Chunk("IDAT", "x") +
                            Chunk("IEND", "");
  std::string tooLong = whole;
  // The signature (8) and IHDR (25) put the tEXt length field at offset 33; its last byte set to
  // 100 makes the chunk claim more bytes than the file holds.
  tooLong[8 + 25 + 3] = 100;
  const struct {
    const char* name;
    std::string file;
    bool read;
  } cases[] = {{"whole", whole, true},
               {"no IEND", whole.substr(0, whole.size() - 12), false},
               {"chunk past the end", tooLong, false},
               {"not a PNG", "GIF89a", false},
               {"empty", "", false}};
  for (const auto& c : cases) {
    CExifBlock block;
    CPngChunks chunks;
    EXPECT_EQ(ReadChunks(chunks, c.file, block), c.read) << c.name;
  }
  CExifBlock block;
  CPngChunks chunks;
  ASSERT_TRUE(ReadChunks(chunks, whole, block));
  // Compose walks the encoded bytes the same way, so an encoded file without IEND yields no
  // result.
  EXPECT_FALSE(chunks.Compose(Bytes(whole.substr(0, whole.size() - 12)), block));
}

}  // namespace png_chunks_test
