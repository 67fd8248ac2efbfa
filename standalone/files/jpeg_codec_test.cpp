// JPEG files read and written straight by libjpeg must give what FreeImage's path gives: the same pixels, grey
// flag, orientation and profile when read, the same bytes when written, and the same verdict on a damaged file.
#include "platform/codecs/jpeg_codec.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/codecs/testing/tiff_fixture.h"
#include "platform/gfx/test_support.h"
#include "standalone/files/image_file.h"
#include "standalone/files/testing/fast_codec_fixture.h"

namespace jpeg_codec_test {

using vl::testing::FastCodecTest;

// Smooth shading with a grain and a few sharp bars: every transform block has work, and a turn or mirror shows.
int Sample(int x, int y, int c) {
  const int grain = ((x * 7 + y * 13 + c * 5) ^ (x * y)) & 31;
  const int bar = (x / 9 + y / 5) % 3 == 0 ? 90 : 0;
  return (x * 3 + y * 2 + c * 60 + grain + bar) & 255;
}

class FastJpegTest : public FastCodecTest {
 protected:
  struct Photo {
    const char* name;
    int width, height, flags;
    bool grey = false;
    int orientation = 0;  // 0: no Exif block
    bool profile = false;
  };

  std::u16string Make(const Photo& photo) {
    const std::u16string path = Path(photo.name);
    FIBITMAP* bitmap = MakeBitmap(FIT_BITMAP, photo.width, photo.height, photo.grey ? 8 : 24,
                                  [](int x, int line, int c) { return Sample(x, line, c); });
    if (photo.grey) {
      RGBQUAD* palette = FreeImage_GetPalette(bitmap);
      for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }
    if (photo.profile) AttachProfile(bitmap, vl::gfx::testing::WideGamutDisplayProfile());
    SaveBitmap(bitmap, FIF_JPEG, path, photo.flags);
    if (photo.orientation > 0) {
      // No DateTime: the written files must match byte for byte, whenever each was stamped.
      const vl::testing::TiffFixture tiff(photo.orientation % 2 == 0);
      Write(path, vl::testing::WithExifSegment(Read(path),
                                               tiff.Build({tiff.Short(274, uint16_t(photo.orientation))})));
    }
    return path;
  }

  static void ExpectSame(const Loaded& fast, const Loaded& plain, const std::string& name) {
    ASSERT_TRUE(fast.ok && plain.ok) << name;
    ASSERT_EQ(fast.pixels.GetWidth(), plain.pixels.GetWidth()) << name;
    ASSERT_EQ(fast.pixels.GetHeight(), plain.pixels.GetHeight()) << name;
    const size_t rowBytes = static_cast<size_t>(fast.pixels.GetWidth()) * 3;
    for (int row = 0; row < fast.pixels.GetHeight(); ++row)
      ASSERT_EQ(std::memcmp(fast.pixels.ReadRow(row), plain.pixels.ReadRow(row), rowBytes), 0) << name << " row " << row;
    EXPECT_EQ(fast.metadata.IsGrey(), plain.metadata.IsGrey()) << name;
    EXPECT_EQ(fast.metadata.GetOrientation(), plain.metadata.GetOrientation()) << name;
    EXPECT_EQ(fast.metadata.GetProfile(), plain.metadata.GetProfile()) << name;
  }
};

TEST_F(FastJpegTest, ReadsAndWritesWhatFreeImageDoes) {
  const Photo photos[] = {
      {"420.jpg", 61, 37, 95 | JPEG_SUBSAMPLING_420},
      {"444.jpg", 61, 37, 95 | JPEG_SUBSAMPLING_444, false, 1, true},
      {"422.jpg", 40, 33, 90 | JPEG_SUBSAMPLING_422},
      {"411.jpg", 45, 20, 95 | JPEG_SUBSAMPLING_411},
      {"progressive.jpg", 50, 50, 95 | JPEG_PROGRESSIVE},
      {"grey.jpg", 33, 41, 95, true, 6},
      {"turned2.jpg", 29, 35, 95, false, 2},
      {"turned3.jpg", 29, 35, 95, false, 3, true},
      {"turned4.jpg", 29, 35, 95, false, 4},
      {"turned5.jpg", 29, 35, 95 | JPEG_SUBSAMPLING_420, false, 5},
      {"turned6.jpg", 29, 35, 95 | JPEG_SUBSAMPLING_420, false, 6, true},
      {"turned7.jpg", 29, 35, 95, false, 7},
      {"turned8.jpg", 29, 35, 95, false, 8},
  };
  for (const Photo& photo : photos) {
    const std::u16string path = Make(photo);
    const Loaded fast = Load(path, true), plain = Load(path, false);
    ExpectSame(fast, plain, photo.name);
    // The comparison means something only when the fast path took the photo.
    const std::string bytes = Read(path);
    CJpegPicture picture;
    EXPECT_EQ(DecodeJpeg({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, fast.metadata.GetOrientation(),
                         0, kMaxImagePixels, picture),
              JpegDecodeOutcome::kDecoded)
        << photo.name;
    // A preview through the decoder's own scaling.
    ExpectSame(Load(path, true, 16), Load(path, false, 16), std::string(photo.name) + " preview");

    // Both writers from the same pixels, each over a copy of the file: the same bytes.
    const auto [fastBytes, plainBytes] = WrittenBothWays(path, photo.name, fast.pixels);
    EXPECT_EQ(fastBytes, plainBytes) << photo.name;
  }
}

TEST_F(FastJpegTest, ADamagedFileGetsFreeImagesVerdict) {
  const std::u16string path = Make({"whole.jpg", 64, 64, 95 | JPEG_SUBSAMPLING_420});
  const std::string whole = Read(path);
  std::string garbled = whole;
  for (size_t at = garbled.size() / 2; at < garbled.size() / 2 + 40; ++at) garbled[at] = static_cast<char>(0xFF);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut.jpg", whole.substr(0, whole.size() * 2 / 3)},
      {"cut_without_end.jpg", whole.substr(0, whole.size() - 2)},
      {"garbled.jpg", garbled},
      {"header_only.jpg", whole.substr(0, 200)},
  };
  for (const auto& c : cases) {
    const auto [fast, plain] = DamagedLoadedBothWays(c.name, c.bytes);
    if (fast.ok && plain.ok) ExpectSame(fast, plain, c.name);
  }
}

// Bands coded on several threads give the plain encoder's bytes: odd sizes, bands of one block row, a last band
// ending in a partial block row, every chroma sampling, qualities, grey, turned pictures, profiles of one and of
// several markers, flat pictures, whose rows of codes repeat every few bits, and noise at the highest quality, whose
// bands outgrow the memory set aside for them.
TEST(JpegBandsTest, GiveThePlainEncodersBytes) {
  struct Case {
    int width, height, chromaStepX, chromaStepY, quality;
    bool grey;
    uint16_t orientation;
    size_t profileBytes;
    bool flat = false, noise = false;
  };
  const Case cases[] = {
      {61, 37, 2, 2, 95, false, 1, 0},     {1, 1, 2, 2, 95, false, 1, 0},    {9, 17, 2, 2, 95, false, 0, 0},
      {100, 300, 2, 2, 95, false, 1, 0},   {300, 100, 1, 1, 100, false, 1, 0}, {45, 70, 4, 1, 75, false, 1, 0},
      {40, 33, 2, 1, 50, false, 1, 0},     {33, 41, 1, 1, 95, true, 6, 0},   {35, 29, 2, 2, 95, false, 6, 3000},
      {64, 130, 2, 2, 95, false, 3, 70000}, {130, 64, 2, 1, 90, false, 8, 0},
      {200, 90, 1, 1, 95, true, 1, 0, true}, {200, 90, 2, 2, 95, false, 1, 0, true},
      {2000, 1200, 1, 1, 100, false, 1, 0, false, true},
  };
  for (const Case& c : cases) {
    CSharedPixelBuffer pixels(c.width, c.height, 1);
    uint32_t random = 12345;
    for (int y = 0; y < c.height; ++y) {
      uint8_t* row = pixels.WriteRow(y);
      for (int x = 0; x < c.width * 3; ++x) {
        random = random * 1664525u + 1013904223u;
        row[x] = static_cast<uint8_t>(c.flat ? 200 : c.noise ? random >> 24 : Sample(x / 3, y, x % 3));
      }
    }
    std::vector<uint8_t> profile(c.profileBytes);
    for (size_t at = 0; at < profile.size(); ++at) profile[at] = static_cast<uint8_t>(at * 7 + at / 251);
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + " sampling " +
                             std::to_string(c.chromaStepX) + "x" + std::to_string(c.chromaStepY) + " quality " +
                             std::to_string(c.quality) + " orientation " + std::to_string(c.orientation);
    CPixelBytes plain;
    ASSERT_TRUE(EncodeJpeg(pixels, c.orientation, c.grey, c.quality, c.chromaStepX, c.chromaStepY, profile, plain))
        << name;
    for (const int workers : {2, 8}) {
      CPixelBytes banded;
      ASSERT_TRUE(EncodeJpeg(pixels, c.orientation, c.grey, c.quality, c.chromaStepX, c.chromaStepY, profile, banded,
                             workers))
          << name << " on " << workers;
      EXPECT_TRUE(banded == plain) << name << " on " << workers;
    }
  }
}

}  // namespace jpeg_codec_test
