// Photos keep their channels and depth: alpha (opaque or not), 16-bit samples and greyscale go back into the file as
// they came, since the retouch changes colour only and never colours a grey photo.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/codecs/png_codec.h"
#include "platform/codecs/png_profile.h"
#include "platform/gfx/test_support.h"
#include "standalone/files/image_file.h"
#include "standalone/files/testing/image_file_fixture.h"

namespace image_file_channels_test {

using vl::testing::ImageFileTest;
using vl::testing::PixelBytes;

TEST_F(ImageFileTest, AlphaDepthAndGreyComeBackAsTheyWent) {
  auto varied = [](int x, int line, int c) { return (x * 37 + line * 11 + c * 71) * 131; };
  const struct {
    const char* name;
    FREE_IMAGE_FORMAT format;
    FREE_IMAGE_TYPE type;
    int bitsPerPixel;
    int bytesPerSample;
    bool alpha;
  } cases[] = {
      {"rgba8.png", FIF_PNG, FIT_BITMAP, 32, 1, true},    {"rgba16.png", FIF_PNG, FIT_RGBA16, 64, 2, true},
      {"grey8.png", FIF_PNG, FIT_BITMAP, 8, 1, false},    {"grey16.png", FIF_PNG, FIT_UINT16, 16, 2, false},
      {"rgb16.png", FIF_PNG, FIT_RGB16, 48, 2, false},    {"rgba16.tif", FIF_TIFF, FIT_RGBA16, 64, 2, true},
      {"grey16.tif", FIF_TIFF, FIT_UINT16, 16, 2, false}, {"grey8.tif", FIF_TIFF, FIT_BITMAP, 8, 1, false},
  };
  for (const auto& c : cases) {
    const std::u16string path = Path(c.name);
    FIBITMAP* source = FreeImage_AllocateT(c.type, 24, 10, c.bitsPerPixel);
    for (int line = 0; line < 10; ++line) {
      uint8_t* bits = FreeImage_GetScanLine(source, line);
      const int samples = 24 * c.bitsPerPixel / (8 * c.bytesPerSample);
      for (int i = 0; i < samples; ++i) {
        const int value = varied(i, line, 0);
        if (c.bytesPerSample == 2) {
          reinterpret_cast<uint16_t*>(bits)[i] = static_cast<uint16_t>(value);
        } else {
          bits[i] = static_cast<uint8_t>(value >> 8);
        }
      }
    }
    if (c.bitsPerPixel == 8) {
      RGBQUAD* palette = FreeImage_GetPalette(source);
      for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }
    const std::string sourcePixels = PixelBytes(source);
    SaveBitmap(source, c.format, path);

    CImageFileMetadata metadata;
    CSharedPixelBuffer full;
    ASSERT_TRUE(LoadImageFile(path, metadata, full, false, 0)) << c.name;
    EXPECT_EQ(full.GetBytesPerSample(), c.bytesPerSample) << c.name;
    EXPECT_EQ(full.GetChannels(), 3) << c.name;
    EXPECT_EQ(metadata.GetAlpha().IsEmpty(), !c.alpha) << c.name;
    std::u16string failure;
    ASSERT_TRUE(SaveImageFile(path, metadata, full, &failure)) << c.name << ": " << vl::text::Utf16ToUtf8(failure);

    FIBITMAP* written = FreeImage_Load(c.format, vl::text::Utf16ToUtf8(path).c_str(), 0);
    ASSERT_NE(written, nullptr) << c.name;
    EXPECT_EQ(FreeImage_GetImageType(written), c.type) << c.name;
    EXPECT_EQ(static_cast<int>(FreeImage_GetBPP(written)), c.bitsPerPixel) << c.name;
    EXPECT_TRUE(PixelBytes(written) == sourcePixels) << c.name;
    FreeImage_Unload(written);
  }
}

// A palette's transparency becomes an alpha channel.
TEST_F(ImageFileTest, ATransparentPaletteBecomesAnAlphaChannel) {
  const std::u16string palettePath = Path("palette.png");
  FIBITMAP* indexed = FreeImage_Allocate(8, 4, 8);
  RGBQUAD* palette = FreeImage_GetPalette(indexed);
  for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{uint8_t(i), uint8_t(255 - i), 40, 0};
  for (int line = 0; line < 4; ++line)
    for (int x = 0; x < 8; ++x) FreeImage_GetScanLine(indexed, line)[x] = static_cast<uint8_t>(x * 30);
  BYTE table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<BYTE>(i);
  FreeImage_SetTransparencyTable(indexed, table, 256);
  SaveBitmap(indexed, FIF_PNG, palettePath);
  CImageFileMetadata metadata;
  CSharedPixelBuffer full;
  ASSERT_TRUE(LoadImageFile(palettePath, metadata, full, false, 0));
  ASSERT_FALSE(metadata.GetAlpha().IsEmpty());
  EXPECT_EQ(metadata.GetAlpha().ReadRow(0)[3], 90);
  ASSERT_TRUE(SaveImageFile(palettePath, metadata, full));
  FIBITMAP* written = FreeImage_Load(FIF_PNG, vl::text::Utf16ToUtf8(palettePath).c_str(), 0);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(FreeImage_GetBPP(written), 32u);
  EXPECT_EQ(FreeImage_GetScanLine(written, 0)[4 * 3 + FI_RGBA_ALPHA], 90);
  FreeImage_Unload(written);
}

// The retouch leaves a grey photo's channels a level or so apart here and there: the photo still comes back grey,
// in its own depth, each pixel as the luminance of its three channels (not any one of them), with its grey profile.
TEST_F(ImageFileTest, AGreyPhotoComesBackGreyAsItsLuminance) {
  const struct {
    const char* name;
    FREE_IMAGE_FORMAT format;
    FREE_IMAGE_TYPE type;
    int bitsPerPixel;
  } cases[] = {{"grey.jpg", FIF_JPEG, FIT_BITMAP, 8},     {"grey.png", FIF_PNG, FIT_BITMAP, 8},
               {"grey16.png", FIF_PNG, FIT_UINT16, 16},   {"grey.tif", FIF_TIFF, FIT_BITMAP, 8},
               {"grey16.tif", FIF_TIFF, FIT_UINT16, 16}};
  // (A profile made anew carries the time it was made.)
  const std::vector<uint8_t> greyProfile = vl::gfx::testing::GrayProfile();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = Path(c.name);
    const bool sixteen = c.bitsPerPixel == 16;
    FIBITMAP* source = FreeImage_AllocateT(c.type, 16, 8, c.bitsPerPixel);
    if (!sixteen) {
      RGBQUAD* palette = FreeImage_GetPalette(source);
      for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }
    // A flat 100 (25700 in 16 bits).
    for (int line = 0; line < 8; ++line)
      for (int x = 0; x < 16; ++x) {
        if (sixteen) reinterpret_cast<uint16_t*>(FreeImage_GetScanLine(source, line))[x] = 25700;
        else FreeImage_GetScanLine(source, line)[x] = 100;
      }
    AttachProfile(source, greyProfile);
    SaveBitmap(source, c.format, path);
    CImageFileMetadata metadata;
    CSharedPixelBuffer full;
    ASSERT_TRUE(LoadImageFile(path, metadata, full, false, 0));
    ASSERT_TRUE(metadata.IsGrey());
    // Channels apart as the retouch leaves them, blue 3 above in the left half (8-bit pixels are blue-green-red,
    // 16-bit ones red-green-blue) and green 2 above in the right half: the first channel alone would give 103
    // there. Whole halves, so that the JPEG's blocks stay flat.
    const int step = sixteen ? 257 : 1;
    const auto raise = [&](int row, int x, int channel, int by) {
      uint8_t* pixel = full.WriteRow(row) + 3 * x * (sixteen ? 2 : 1);
      if (sixteen) {
        uint16_t samples[3];
        std::memcpy(samples, pixel, sizeof(samples));
        samples[2 - channel] = static_cast<uint16_t>(samples[2 - channel] + by * step);
        std::memcpy(pixel, samples, sizeof(samples));
      } else {
        pixel[channel] = static_cast<uint8_t>(pixel[channel] + by);
      }
    };
    for (int row = 0; row < 8; ++row)
      for (int x = 0; x < 16; ++x) raise(row, x, x < 8 ? 0 : 1, x < 8 ? 3 : 2);
    std::u16string failure;
    ASSERT_TRUE(SaveImageFile(path, metadata, full, &failure)) << vl::text::Utf16ToUtf8(failure);

    FIBITMAP* written = FreeImage_Load(c.format, vl::text::Utf16ToUtf8(path).c_str(), 0);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(FreeImage_GetImageType(written), c.type);
    EXPECT_EQ(static_cast<int>(FreeImage_GetBPP(written)), c.bitsPerPixel);
    const auto at = [&](int x) {
      const uint8_t* top = FreeImage_GetScanLine(written, 7);
      return sixteen ? reinterpret_cast<const uint16_t*>(top)[x] / 257 : top[x];
    };
    // (627 x 3) / 5498 rounds to 0, (3226 x 2) / 5498 to 1; a JPEG within a level.
    const int tolerance = c.format == FIF_JPEG ? 1 : 0;
    EXPECT_NEAR(at(0), 100, tolerance);
    EXPECT_NEAR(at(15), 101, tolerance);
    FreeImage_Unload(written);
    // FreeImage leaves a PNG's profile unread.
    std::vector<uint8_t> profile = ProfileOf(path);
    if (std::FILE* file = c.format == FIF_PNG ? std::fopen(vl::text::Utf16ToUtf8(path).c_str(), "rb") : nullptr) {
      profile = ReadPngProfile(file);
      std::fclose(file);
    }
    EXPECT_EQ(profile, greyProfile);
  }
}

// A profile describes the pixels of its own class only: a grey photo that carries an RGB one is written back grey
// without it, and the save says so; its own grey profile goes back without a word.
TEST_F(ImageFileTest, AGreyPhotoSavedWithoutItsRgbProfileSaysSo) {
  const std::vector<uint8_t> rgbProfile = vl::gfx::testing::WideGamutDisplayProfile();
  const std::vector<uint8_t> greyProfile = vl::gfx::testing::GrayProfile();
  const struct {
    const char* name;
    FREE_IMAGE_FORMAT format;
    const std::vector<uint8_t>* profile;
    bool saidLeftOut;
  } cases[] = {{"rgb.jpg", FIF_JPEG, &rgbProfile, true},
               {"rgb.tif", FIF_TIFF, &rgbProfile, true},
               {"grey.jpg", FIF_JPEG, &greyProfile, false},
               {"grey.tif", FIF_TIFF, &greyProfile, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = Path(c.name);
    FIBITMAP* source = MakeBitmap(FIT_BITMAP, 16, 8, 8, [](int x, int, int) { return 40 + x; });
    RGBQUAD* palette = FreeImage_GetPalette(source);
    for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    AttachProfile(source, *c.profile);
    SaveBitmap(source, c.format, path);
    CImageFileMetadata metadata;
    CSharedPixelBuffer full;
    ASSERT_TRUE(LoadImageFile(path, metadata, full, false, 0));
    ASSERT_TRUE(metadata.IsGrey());
    std::u16string note = u"not told";
    ASSERT_TRUE(SaveImageFile(path, metadata, full, nullptr, 1, &note));
    if (c.saidLeftOut) {
      EXPECT_EQ(note, u"without its colour profile, an RGB one, which does not describe the grey pixels it holds");
      EXPECT_TRUE(ProfileOf(path).empty());
    } else {
      EXPECT_EQ(note, u"not told") << "nothing is said where the profile goes with the photo";
    }
  }
}

// FreeImage reads a grey PNG with alpha as colour with alpha, and writes neither grey with alpha nor an 8-bit alpha
// channel that is opaque everywhere: such PNGs come back as they went, their alpha channel and greyscale kept.
TEST_F(ImageFileTest, APngKeepsItsAlphaChannelOpaqueOrNotAndItsGreyWithAlpha) {
  const struct {
    const char* name;
    FREE_IMAGE_TYPE type;
    int bitsPerPixel;
    bool grey;
    bool opaque;
    int colourType;  // of the written file's header: 4 grey with alpha, 6 colour with alpha
  } cases[] = {{"rgba_opaque.png", FIT_BITMAP, 32, false, true, 6},
               {"grey_alpha_opaque.png", FIT_BITMAP, 32, true, true, 4},
               {"grey_alpha.png", FIT_BITMAP, 32, true, false, 4},
               {"grey_alpha16_opaque.png", FIT_RGBA16, 64, true, true, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = Path(c.name);
    const bool sixteen = c.bitsPerPixel == 64;
    CFreeImageBitmap source(FreeImage_AllocateT(c.type, 24, 10, c.bitsPerPixel));
    for (int line = 0; line < 10; ++line)
      for (int x = 0; x < 24; ++x) {
        const int value = c.grey ? 9 * x + line : 0;
        const int samples[4] = {c.grey ? value : 9 * x, c.grey ? value : 20 * line, c.grey ? value : 200 - 5 * x,
                                c.opaque ? 255 : 10 * x + line};
        for (int sample = 0; sample < 4; ++sample) {
          if (sixteen) {
            reinterpret_cast<uint16_t*>(source.GetBits() + source.GetPitch() * line)[4 * x + sample] =
                static_cast<uint16_t>(samples[sample] * 257);
          } else {
            // Blue, green, red, alpha.
            source.GetBits()[source.GetPitch() * line + 4 * x + (sample < 3 ? 2 - sample : 3)] =
                static_cast<uint8_t>(samples[sample]);
          }
        }
      }
    CPixelBytes fixture;
    ASSERT_TRUE(EncodePngWithAlpha(source.Get(), c.grey, fixture));
    Write(path, std::string(fixture.begin(), fixture.end()));
    const std::string sourcePixels = PixelBytes(source.Get());

    CImageFileMetadata metadata;
    CSharedPixelBuffer full;
    ASSERT_TRUE(LoadImageFile(path, metadata, full, false, 0));
    EXPECT_FALSE(metadata.GetAlpha().IsEmpty());
    EXPECT_EQ(metadata.IsGrey(), c.grey);
    ASSERT_TRUE(SaveImageFile(path, metadata, full));

    const std::string file = Read(path);
    ASSERT_GT(file.size(), 26u);
    EXPECT_EQ(file[24], sixteen ? 16 : 8) << "bit depth";
    EXPECT_EQ(file[25], c.colourType) << "colour type";
    FIBITMAP* written = FreeImage_Load(FIF_PNG, vl::text::Utf16ToUtf8(path).c_str(), 0);
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(PixelBytes(written) == sourcePixels);
    FreeImage_Unload(written);
  }
}

}  // namespace image_file_channels_test
