/*
 * Exercises the image decoders on inputs built in memory and on files. Bitmaps come from MakeBmp,
 * which writes the headers, palette and given rows with Put16 and Put32, and some are then patched
 * byte by byte to break them. PNG chunk layouts come from Chunk, Header and Png, and a real PNG
 * comes from writing a drawn Surface to a temporary file. The file-based cases read from the
 * folder named by the VL_TESTDATA environment variable, which must be set for them.
 */
#include "platform/gfx/image_decode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/gfx/device_context.h"

namespace vl::gfx {
namespace {

// A file that cannot be opened yields an empty vector.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Checked writes: a fixture offset past the end throws instead of scribbling, and the visible bound keeps GCC 12
// at -O3 from reporting a write into a copied vector as an overflow (-Wstringop-overflow, a false positive).
void Put16(std::vector<std::uint8_t>& bytes, size_t offset, unsigned value) {
  // at() throws std::out_of_range for an offset past the end.
  bytes.at(offset) = value & 0xFF;
  bytes.at(offset + 1) = value >> 8 & 0xFF;
}
void Put32(std::vector<std::uint8_t>& bytes, size_t offset, std::uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes.at(offset + i) = value >> (8 * i) & 0xFF;
}

// A bitmap file: file header, 40-byte info header, palette, rows as given (already padded).
std::vector<std::uint8_t> MakeBmp(int width, int height, int bitsPerPixel, const std::vector<std::uint32_t>& palette,
                                  const std::vector<std::uint8_t>& rows, bool withFileHeader = true) {
  size_t header = withFileHeader ? 14 : 0;
  // Sized for headers and palette only; the rows are appended at the end.
  std::vector<std::uint8_t> bytes(header + 40 + palette.size() * 4);
  if (withFileHeader) {
    bytes[0] = 'B';
    bytes[1] = 'M';
    // File size at byte 2, and at byte 10 the pixel offset, right after headers and palette.
    Put32(bytes, 2, static_cast<std::uint32_t>(bytes.size() + rows.size()));
    Put32(bytes, 10, static_cast<std::uint32_t>(bytes.size()));
  }
  Put32(bytes, header, 40);
  Put32(bytes, header + 4, static_cast<std::uint32_t>(width));
  Put32(bytes, header + 8, static_cast<std::uint32_t>(height));
  // Planes, always 1; bits per pixel follows at byte 14.
  Put16(bytes, header + 12, 1);
  Put16(bytes, header + 14, bitsPerPixel);
  // Colours used: an empty palette writes 0, which DecodeBmp reads as the full table for paletted
  // depths.
  Put32(bytes, header + 32, static_cast<std::uint32_t>(palette.size()));
  // Each palette word is little-endian, so 0x00FF8000 lands as bytes 00 80 FF 00: blue 0, green
  // 128, red 255.
  for (size_t i = 0; i < palette.size(); ++i) Put32(bytes, header + 40 + 4 * i, palette[i]);
  bytes.insert(bytes.end(), rows.begin(), rows.end());
  return bytes;
}

TEST(ImageDecodeTest, TwentyFourBitBitmapsInBothRowOrders) {
  // Two rows of two pixels, padded to 8 bytes: red, green / blue, white (bottom-up: the blue row is on top).
  std::vector<std::uint8_t> rows = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
  struct Case {
    int height;
    bool fileHeader;
    Color topLeft;
  } cases[] = {{2, true, MakeRgb(0, 0, 255)}, {-2, true, MakeRgb(255, 0, 0)}, {2, false, MakeRgb(0, 0, 255)}};
  for (const Case& c : cases) {
    DecodedBitmap bitmap = DecodeBmp(MakeBmp(2, c.height, 24, {}, rows, c.fileHeader));
    ASSERT_TRUE(bitmap.surface.IsValid());
    EXPECT_EQ(bitmap.bitsPerPixel, 24);
    EXPECT_EQ(bitmap.surface.Format(), PixelFormat::kRgb24);
    EXPECT_EQ(bitmap.surface.Width(), 2);
    EXPECT_EQ(bitmap.surface.Height(), 2);
    EXPECT_EQ(bitmap.surface.ColorAt(0, 0), c.topLeft);
  }
}

TEST(ImageDecodeTest, PalettedAndThirtyTwoBitBitmaps) {
  // Indices 1 then 0, padded to a 4-byte row.
  std::vector<std::uint8_t> rows8 = {1, 0, 0, 0};
  DecodedBitmap paletted = DecodeBmp(MakeBmp(2, 1, 8, {0x000000, 0x00FF8000}, rows8));
  ASSERT_TRUE(paletted.surface.IsValid());
  EXPECT_EQ(paletted.surface.ColorAt(0, 0), MakeRgb(255, 128, 0));
  EXPECT_EQ(paletted.surface.ColorAt(1, 0), MakeRgb(0, 0, 0));

  // Only the top bit is set: pixel 0 takes entry 1 (white), pixels 1 and 2 entry 0.
  std::vector<std::uint8_t> rows1 = {0x80, 0, 0, 0};
  DecodedBitmap mono = DecodeBmp(MakeBmp(3, 1, 1, {0x000000, 0xFFFFFF}, rows1));
  ASSERT_TRUE(mono.surface.IsValid());
  EXPECT_EQ(mono.surface.ColorAt(0, 0), MakeRgb(255, 255, 255));
  EXPECT_EQ(mono.surface.ColorAt(1, 0), MakeRgb(0, 0, 0));

  // 32 bits: the bytes stay as they are (not premultiplied), for the caller to premultiply.
  std::vector<std::uint8_t> rows32 = {10, 20, 30, 40};
  DecodedBitmap alpha = DecodeBmp(MakeBmp(1, 1, 32, {}, rows32));
  ASSERT_TRUE(alpha.surface.IsValid());
  EXPECT_EQ(alpha.bitsPerPixel, 32);
  // Bytes 10, 20, 30, 40 read little-endian as 0x281E140A: alpha 40 is kept beside channels that
  // were not scaled.
  EXPECT_EQ(alpha.surface.PixelAt(0, 0), 0x281E140Au);
}

TEST(ImageDecodeTest, BrokenBitmapsAreRefused) {
  std::vector<std::uint8_t> rows = {0, 0, 255, 0};
  std::vector<std::uint8_t> good = MakeBmp(1, 1, 24, {}, rows);
  ASSERT_TRUE(DecodeBmp(good).surface.IsValid());
  std::vector<std::vector<std::uint8_t>> broken;
  // One byte short of the 4-byte row, so no full row fits.
  broken.push_back(std::vector<std::uint8_t>(good.begin(), good.end() - 1));  // truncated pixels
  // 30 bytes pass the 16-byte minimum but not the 54 that a 40-byte header after the file header
  // needs.
  broken.push_back(std::vector<std::uint8_t>(good.begin(), good.begin() + 30));  // truncated header
  broken.push_back(MakeBmp(0, 1, 24, {}, rows));                              // no width
  broken.push_back(MakeBmp(100000, 1, 24, {}, rows));                         // absurd width
  broken.push_back(MakeBmp(1, 1, 16, {}, rows));                              // unsupported depth
  std::vector<std::uint8_t> rle = good;
  // The compression field sits 16 bytes into the info header, which starts after the 14-byte file
  // header.
  Put32(rle, 14 + 16, 1);  // run-length compression
  broken.push_back(rle);
  std::vector<std::uint8_t> offset = good;
  Put32(offset, 10, 0xFFFFFFF0u);  // pixel offset beyond the data
  broken.push_back(offset);
  // Empty input: no file header and fewer than 16 bytes.
  broken.push_back({});
  // Streaming i names the failing case.
  for (size_t i = 0; i < broken.size(); ++i) EXPECT_FALSE(DecodeBmp(broken[i]).surface.IsValid()) << i;
}

TEST(ImageDecodeTest, PngRoundTripKeepsPixelsAndTransparency) {
  // A transparent 5 by 3 surface whose left two columns are then filled opaque.
  Surface surface(5, 3);
  {
    DeviceContext dc(&surface);
    dc.FillRect({0, 0, 2, 3}, MakeRgb(200, 100, 50));
  }
  // Written to and read back from a temporary file, which is then removed.
  std::filesystem::path path = std::filesystem::temp_directory_path() / "vl_gfx_decode_test.png";
  ASSERT_TRUE(surface.WritePng(path.string()));
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  Surface decoded = DecodePng(bytes);
  ASSERT_TRUE(decoded.IsValid());
  EXPECT_EQ(decoded.Width(), 5);
  EXPECT_EQ(decoded.Height(), 3);
  EXPECT_EQ(decoded.ColorAt(1, 2), MakeRgb(200, 100, 50));
  // An unfilled pixel keeps alpha 0 through the PNG round trip.
  EXPECT_EQ(decoded.PixelAt(4, 0) >> 24, 0u);

  // Half a file has no end chunk, and the three bytes below are shorter than the signature.
  EXPECT_FALSE(DecodePng(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2)).IsValid());
  EXPECT_FALSE(DecodePng(std::vector<std::uint8_t>{1, 2, 3}).IsValid());
  EXPECT_TRUE(CheckPngChunks(bytes));
  // portrait.png from the test data folder must also pass the chunk walk.
  EXPECT_TRUE(CheckPngChunks(ReadBytes(std::filesystem::path(std::getenv("VL_TESTDATA")) / "portrait.png")));
}

// Builds one chunk: the big-endian length of data, the four type characters, data, and a zero CRC.
std::vector<std::uint8_t> Chunk(const char (&type)[5], const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> chunk;
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<std::uint8_t>(data.size() >> shift));
  for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<std::uint8_t>(type[i]));
  for (std::uint8_t byte : data) chunk.push_back(byte);
  for (int i = 0; i < 4; ++i) chunk.push_back(0);  // the CRC: the chunk walk does not look at it
  return chunk;
}

// IHDR data: big-endian width and height, then bit depth 8, colour type 6 and zero compression,
// filter and interlace methods; the chunk walk checks only the length and the sides.
std::vector<std::uint8_t> Header(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> data;
  for (std::uint32_t side : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<std::uint8_t>(side >> shift));
  }
  for (std::uint8_t byte : {8, 6, 0, 0, 0}) data.push_back(byte);
  return Chunk("IHDR", data);
}

// The signature, then the chunks back to back.
std::vector<std::uint8_t> Png(std::initializer_list<std::vector<std::uint8_t>> chunks) {
  std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const auto& chunk : chunks) {
    for (std::uint8_t byte : chunk) bytes.push_back(byte);
  }
  return bytes;
}

TEST(ImageDecodeTest, PngChunksMustLieInsideTheDataAndTheImageWithinTheSideLimit) {
  const std::vector<std::uint8_t> data = {1, 2, 3};
  std::vector<std::uint8_t> lengthPastEnd = Chunk("tEXt", data);
  // Raises the length from 3 to 4, so the walk jumps one byte into the next chunk; only 11 bytes
  // remain there, too few for a chunk, and IEND is never found.
  lengthPastEnd[3] = 4;
  std::vector<std::uint8_t> hugeLength = Chunk("zTXt", data);
  // Sets the top byte, giving length 0x80000003, over the 2^31 - 1 limit.
  hugeLength[0] = 0x80;
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool accepted;
  } cases[] = {
      {"smallest", Png({Header(1, 1), Chunk("IDAT", data), Chunk("IEND", {})}), true},
      {"largest", Png({Header(16384, 16384), Chunk("IEND", {})}), true},
      {"trailing bytes", Png({Header(1, 1), Chunk("IEND", {}), {0, 0, 0}}), true},
      {"too wide", Png({Header(16385, 1), Chunk("IEND", {})}), false},
      {"too tall", Png({Header(1, 16385), Chunk("IEND", {})}), false},
      {"no width", Png({Header(0, 1), Chunk("IEND", {})}), false},
      {"side above 2^31", Png({Header(0x80000001u, 1), Chunk("IEND", {})}), false},
      {"length one past the end", Png({Header(1, 1), lengthPastEnd, Chunk("IEND", {})}), false},
      {"length of 2^31", Png({Header(1, 1), hugeLength, Chunk("IEND", {})}), false},
      {"no end chunk", Png({Header(1, 1), Chunk("IDAT", data)}), false},
      {"header not first", Png({Chunk("tEXt", data), Header(1, 1), Chunk("IEND", {})}), false},
      {"short header", Png({Chunk("IHDR", data), Chunk("IEND", {})}), false},
      {"signature only", Png({}), false},
  };
  // c.what names the failing case.
  for (const auto& c : cases) EXPECT_EQ(CheckPngChunks(c.bytes), c.accepted) << c.what;
}

// Each of these once made the decoder allocate gigabytes or return an image past the side limit.
TEST(ImageDecodeTest, RegressionPngsAreRefused) {
  const std::filesystem::path folder = std::filesystem::path(std::getenv("VL_TESTDATA")) / "regressions" / "png";
  int files = 0;
  // directory_iterator throws if the folder is missing, which fails the test.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::vector<std::uint8_t> bytes = ReadBytes(entry.path());
    // Both the chunk walk and the full decoder must refuse each file.
    EXPECT_FALSE(CheckPngChunks(bytes)) << entry.path();
    EXPECT_FALSE(DecodePng(bytes).IsValid()) << entry.path();
    ++files;
  }
  // At least five files must have been checked, so a folder with fewer cannot pass.
  EXPECT_GE(files, 5);
}

}  // namespace
}  // namespace vl::gfx
