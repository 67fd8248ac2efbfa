// Photos keep their channels and depth: alpha, 16-bit samples and greyscale go back into the file as they came,
// since the retouch changes colour only.
#include <cstring>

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

// A palette's transparency becomes an alpha channel; a grey picture the retouch gave colour is written in colour.
TEST_F(ImageFileTest, TransparentPalettesGainAlphaAndColouredGreyPicturesStayColoured) {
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

  for (const bool coloured : {false, true}) {
    const std::u16string path = Path(coloured ? "coloured.jpg" : "grey.jpg");
    SaveBitmap(MakeBitmap(FIT_BITMAP, 16, 16, 8, [](int x, int, int) { return x * 15; }), FIF_JPEG, path);
    CImageFileMetadata greyMetadata;
    CSharedPixelBuffer grey;
    ASSERT_TRUE(LoadImageFile(path, greyMetadata, grey, false, 0));
    ASSERT_TRUE(greyMetadata.IsGrey());
    if (coloured) grey.WriteRow(5)[3 * 7 + 2] ^= 0x40;
    ASSERT_TRUE(SaveImageFile(path, greyMetadata, grey));
    FIBITMAP* result = FreeImage_Load(FIF_JPEG, vl::text::Utf16ToUtf8(path).c_str(), 0);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(FreeImage_GetBPP(result), coloured ? 24u : 8u);
    FreeImage_Unload(result);
  }
}

}  // namespace image_file_channels_test
