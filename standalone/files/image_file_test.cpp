#include "standalone/files/image_file.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/gfx/test_support.h"
#include "platform/text/utf.h"
#include "standalone/files/testing/tiff_fixture.h"

namespace {

using vl::testing::TiffFixture;

class ImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeImage_Initialise(FALSE);
    folder_ = std::filesystem::temp_directory_path() / ("vl_image_file_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    FreeImage_DeInitialise();
  }

  std::u16string Path(const char* name) const { return vl::text::Utf8ToUtf16((folder_ / name).string()); }
  static std::string Read(const std::u16string& path) {
    std::ifstream in(vl::text::Utf16ToUtf8(path), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }
  static void Write(const std::u16string& path, const std::string& bytes) {
    std::ofstream(vl::text::Utf16ToUtf8(path), std::ios::binary) << bytes;
  }
  int FileCount() const { return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder_), {})); }

  // A bitmap whose sample at (x, line, channel) is given; lines count from the bottom as in FreeImage.
  static FIBITMAP* MakeBitmap(FREE_IMAGE_TYPE type, int width, int height, int bitsPerPixel,
                              const std::function<int(int, int, int)>& sample) {
    FIBITMAP* bitmap = FreeImage_AllocateT(type, width, height, bitsPerPixel);
    const int channels = type == FIT_RGB16 ? 3 : bitsPerPixel / 8;
    for (int line = 0; line < height; ++line) {
      uint8_t* bits = FreeImage_GetScanLine(bitmap, line);
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < channels; ++c) {
          const int value = sample(x, line, c);
          if (type == FIT_RGB16)
            reinterpret_cast<uint16_t*>(bits)[x * 3 + c] = static_cast<uint16_t>(value);
          else
            bits[x * channels + c] = static_cast<uint8_t>(value);
        }
    }
    return bitmap;
  }
  static void SaveBitmap(FIBITMAP* bitmap, FREE_IMAGE_FORMAT format, const std::u16string& path, int flags = 0) {
    ASSERT_TRUE(FreeImage_Save(format, bitmap, vl::text::Utf16ToUtf8(path).c_str(), flags));
    FreeImage_Unload(bitmap);
  }
  static void AttachProfile(FIBITMAP* bitmap, std::vector<uint8_t> profile) {
    FreeImage_CreateICCProfile(bitmap, profile.data(), static_cast<long>(profile.size()));
  }
  static std::vector<uint8_t> ProfileOf(const std::u16string& path) {
    FIBITMAP* bitmap = FreeImage_Load(FreeImage_GetFileType(vl::text::Utf16ToUtf8(path).c_str()),
                                      vl::text::Utf16ToUtf8(path).c_str(), 0);
    if (!bitmap) return {};
    FIICCPROFILE* profile = FreeImage_GetICCProfile(bitmap);
    std::vector<uint8_t> bytes;
    if (profile && profile->data) bytes.assign(static_cast<uint8_t*>(profile->data),
                                               static_cast<uint8_t*>(profile->data) + profile->size);
    FreeImage_Unload(bitmap);
    return bytes;
  }

  std::filesystem::path folder_;
};

TEST_F(ImageFileTest, SixteenBitTiffRoundTripsPixelsAndProfile) {
  const std::u16string path = Path("photo.tif");
  const std::vector<uint8_t> profile = vl::gfx::testing::WideGamutDisplayProfile();
  FIBITMAP* source = MakeBitmap(FIT_RGB16, 40, 30, 48, [](int x, int line, int c) { return x * 1000 + line * 7 + c; });
  AttachProfile(source, profile);
  SaveBitmap(source, FIF_TIFF, path);

  CImageFileMetadata metadata;
  CSharedPixelBuffer full;
  ASSERT_TRUE(LoadImageFile(path, metadata, full, false, 0));
  ASSERT_EQ(full.GetBytesPerSample(), 2);
  ASSERT_EQ(full.GetWidth(), 40);
  // Rows top first: row 0 is the bitmap's last line.
  const uint16_t* top = reinterpret_cast<const uint16_t*>(full.ReadRow(0));
  EXPECT_EQ(top[3 * 5 + 2], 5 * 1000 + 29 * 7 + 2);
  EXPECT_EQ(metadata.GetProfile(), profile);

  CSharedPixelBuffer output = full;
  reinterpret_cast<uint16_t*>(output.WriteRow(0))[0] = 54321;
  std::u16string failure;
  ASSERT_TRUE(SaveImageFile(path, metadata, output, &failure)) << vl::text::Utf16ToUtf8(failure);
  CImageFileMetadata reread;
  CSharedPixelBuffer again;
  ASSERT_TRUE(LoadImageFile(path, reread, again, false, 0));
  ASSERT_EQ(again.GetHeight(), 30);
  for (int row = 0; row < 30; ++row)
    EXPECT_EQ(std::memcmp(again.ReadRow(row), output.ReadRow(row), 40 * 6), 0) << row;
  EXPECT_EQ(reread.GetProfile(), profile);
  EXPECT_EQ(reread.GetTiffTags().FirstDirectory().at(259).value, 5u) << "LZW";
  EXPECT_EQ(FileCount(), 1);

  CSharedPixelBuffer preview;
  ASSERT_TRUE(LoadImageFile(path, reread, preview, true, kPreviewSizeBound));
  EXPECT_EQ(preview.GetBytesPerSample(), 1);
  EXPECT_EQ(preview.GetWidth(), 40);
}

// A photograph's fine texture: the inverse transform's rounding shows in its mean colour.
TEST_F(ImageFileTest, JpegDecodesWithoutAColourShift) {
  const std::u16string path = Path("texture.jpg");
  uint32_t seed = 12345;
  auto noise = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>(seed >> 27);
  };
  FIBITMAP* source = MakeBitmap(FIT_BITMAP, 96, 64, 24, [&](int x, int line, int c) {
    return 60 + 40 * c + ((x / 3 + line / 2) % 4) * 12 + noise();
  });
  double sourceMean[3] = {};
  for (int line = 0; line < 64; ++line)
    for (int x = 0; x < 96; ++x)
      for (int c = 0; c < 3; ++c) sourceMean[c] += FreeImage_GetScanLine(source, line)[x * 3 + c] / (96.0 * 64.0);
  SaveBitmap(source, FIF_JPEG, path, 95 | JPEG_SUBSAMPLING_444);

  CImageFileMetadata metadata;
  CSharedPixelBuffer full;
  ASSERT_TRUE(LoadImageFile(path, metadata, full, false, 0));
  double mean[3] = {};
  for (int row = 0; row < 64; ++row)
    for (int x = 0; x < 96; ++x)
      for (int c = 0; c < 3; ++c) mean[c] += full.ReadRow(row)[x * 3 + c] / (96.0 * 64.0);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(mean[c], sourceMean[c], 0.15) << "channel " << c;
}

TEST_F(ImageFileTest, AlphaAndGreyAreDroppedToEightBitRgb) {
  const struct {
    const char* name;
    FREE_IMAGE_TYPE type;
    int bitsPerPixel;
  } cases[] = {{"alpha.png", FIT_BITMAP, 32}, {"grey16.png", FIT_UINT16, 16}, {"grey.png", FIT_BITMAP, 8}};
  for (const auto& c : cases) {
    const std::u16string path = Path(c.name);
    FIBITMAP* bitmap = FreeImage_AllocateT(c.type, 8, 6, c.bitsPerPixel);
    if (c.bitsPerPixel == 8) {
      RGBQUAD* palette = FreeImage_GetPalette(bitmap);
      for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }
    SaveBitmap(bitmap, FIF_PNG, path);
    CImageFileMetadata metadata;
    CSharedPixelBuffer full;
    ASSERT_TRUE(LoadImageFile(path, metadata, full, false, 0)) << c.name;
    EXPECT_EQ(full.GetBytesPerSample(), 1) << c.name;
    EXPECT_EQ(full.GetChannels(), 3);
    ASSERT_TRUE(SaveImageFile(path, metadata, full)) << c.name;
    FIBITMAP* written = FreeImage_Load(FIF_PNG, vl::text::Utf16ToUtf8(path).c_str(), 0);
    EXPECT_EQ(FreeImage_GetBPP(written), 24u) << c.name;
    FreeImage_Unload(written);
  }
}

TEST_F(ImageFileTest, ExifOrientedJpegIsUprightInMemoryAndKeepsItsExifAndProfile) {
  const std::u16string path = Path("camera.jpg");
  const std::vector<uint8_t> profile = vl::gfx::testing::WideGamutDisplayProfile();
  // Stored 64 wide and 32 high; red in the stored top-left corner.
  FIBITMAP* stored = MakeBitmap(FIT_BITMAP, 64, 32, 24, [](int x, int line, int c) {
    return (x < 16 && line >= 16) ? (c == 2 ? 255 : 0) : 128;
  });
  AttachProfile(stored, profile);
  SaveBitmap(stored, FIF_JPEG, path, 100);
  const TiffFixture tiff(true);
  const std::vector<uint8_t> payload =
      tiff.Build({tiff.Short(274, 6), TiffFixture::Ascii(306, "2020:01:02 03:04:05")},
                 {TiffFixture::Ascii(36867, "2019:05:06 07:08:09"),
                  TiffFixture::Undefined(37500, std::vector<uint8_t>(40, 0xAB))});
  Write(path, vl::testing::WithExifSegment(Read(path), payload));

  CImageFileMetadata metadata;
  CSharedPixelBuffer full;
  ASSERT_TRUE(LoadImageFile(path, metadata, full, false, 0));
  EXPECT_EQ(metadata.GetOrientation(), 6);
  ASSERT_EQ(full.GetWidth(), 32);
  ASSERT_EQ(full.GetHeight(), 64);
  // Turned a quarter clockwise: the stored top-left corner is now the top-right one.
  const uint8_t* topRight = full.ReadRow(2) + 3 * 29;
  EXPECT_GT(topRight[2], 200);
  EXPECT_LT(topRight[0], 60);
  EXPECT_EQ(full.ReadRow(2)[2], full.ReadRow(2)[0]) << "grey at the top left";

  ASSERT_TRUE(SaveImageFile(path, metadata, full));
  FIBITMAP* written = FreeImage_Load(FIF_JPEG, vl::text::Utf16ToUtf8(path).c_str(), 0);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(written), 64u) << "stored as before";
  FreeImage_Unload(written);
  EXPECT_EQ(ProfileOf(path), profile);
  const std::string bytes = Read(path);
  EXPECT_NE(bytes.find("2019:05:06 07:08:09"), std::string::npos);
  EXPECT_EQ(bytes.find("2020:01:02 03:04:05"), std::string::npos);
  EXPECT_NE(bytes.find(CurrentExifDateTime().substr(0, 10)), std::string::npos);
  EXPECT_NE(bytes.find(std::string(40, '\xAB')), std::string::npos);
  CExifBlock block;
  block.Read(vl::text::Utf16ToUtf8(path));
  ASSERT_TRUE(block.HasEntries());
  EXPECT_EQ(block.Entries()[0].tag, 274);
  EXPECT_EQ(block.Entries()[0].value, 6u);
  EXPECT_EQ(FileCount(), 1);
}

// An XMP segment ahead of the Exif segment hides the Exif block from the writer: the orientation would be lost, so
// the image is written upright instead of turned back.
TEST_F(ImageFileTest, AnOrientationThatCannotBeWrittenBackLeavesTheImageUpright) {
  const std::u16string path = Path("xmp_first.jpg");
  SaveBitmap(MakeBitmap(FIT_BITMAP, 64, 32, 24, [](int, int, int) { return 128; }), FIF_JPEG, path, 100);
  const TiffFixture tiff(true);
  const std::string withExif = vl::testing::WithExifSegment(Read(path), tiff.Build({tiff.Short(274, 6)}));
  const std::string xmp = std::string("\xFF\xE1\x00\x0Ahttp://x", 12);
  Write(path, withExif.substr(0, 2) + xmp + withExif.substr(2));
  CImageFileMetadata metadata;
  CSharedPixelBuffer full;
  ASSERT_TRUE(LoadImageFile(path, metadata, full, false, 0));
  ASSERT_EQ(metadata.GetOrientation(), 6);
  EXPECT_FALSE(metadata.GetExifBlock().HasEntries());
  ASSERT_TRUE(SaveImageFile(path, metadata, full));
  FIBITMAP* written = FreeImage_Load(FIF_JPEG, vl::text::Utf16ToUtf8(path).c_str(), 0);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(written), 32u);
  EXPECT_EQ(FreeImage_GetHeight(written), 64u);
  FreeImage_Unload(written);
}

TEST_F(ImageFileTest, OnlyRgbProfilesAreKept) {
  // PNG refuses a grey profile on colour pixels; TIFF carries it.
  const std::u16string path = Path("grey_profile.tif");
  FIBITMAP* bitmap = MakeBitmap(FIT_BITMAP, 8, 8, 24, [](int, int, int) { return 90; });
  AttachProfile(bitmap, vl::gfx::testing::GrayProfile());
  SaveBitmap(bitmap, FIF_TIFF, path);
  CImageFileMetadata metadata;
  CSharedPixelBuffer full;
  ASSERT_TRUE(LoadImageFile(path, metadata, full, false, 0));
  EXPECT_FALSE(metadata.HasProfile());
  uint8_t pixel[4] = {1, 2, 3, 0};
  EXPECT_FALSE(metadata.TransformToSrgb(pixel, 1, 1, 4));
  ASSERT_TRUE(SaveImageFile(path, metadata, full));
  EXPECT_TRUE(ProfileOf(path).empty());
}

TEST_F(ImageFileTest, PreviewsAreBoundedAndJpegKeepsTheDecoderSize) {
  const std::u16string png = Path("large.png");
  SaveBitmap(MakeBitmap(FIT_BITMAP, 1000, 750, 24, [](int x, int, int) { return x & 255; }), FIF_PNG, png);
  const std::u16string jpeg = Path("large.jpg");
  SaveBitmap(MakeBitmap(FIT_BITMAP, 1000, 800, 24, [](int x, int, int) { return x & 255; }), FIF_JPEG, jpeg);
  const struct {
    std::u16string path;
    int width, height;
  } cases[] = {{png, 480, 360}, {jpeg, 500, 400}};
  for (const auto& c : cases) {
    CImageFileMetadata metadata;
    CSharedPixelBuffer preview;
    ASSERT_TRUE(LoadImageFile(c.path, metadata, preview, true, kPreviewSizeBound));
    EXPECT_EQ(preview.GetWidth(), c.width);
    EXPECT_EQ(preview.GetHeight(), c.height);
  }
}

TEST_F(ImageFileTest, SavesThatCannotSucceedLeaveTheFileAsItWas) {
  // A GIF holds no 24-bit image, a JPEG no 16-bit one; an unknown extension names no format; a TIFF with a
  // second page would lose it.
  const std::u16string gif = Path("anim.gif");
  FIBITMAP* palette = FreeImage_Allocate(8, 8, 8);
  SaveBitmap(palette, FIF_GIF, gif);
  const std::u16string unknown = Path("photo.xyz");
  SaveBitmap(MakeBitmap(FIT_BITMAP, 8, 8, 24, [](int, int, int) { return 5; }), FIF_PNG, unknown);
  const std::u16string jpeg = Path("deep.jpg");
  SaveBitmap(MakeBitmap(FIT_BITMAP, 8, 8, 24, [](int, int, int) { return 5; }), FIF_JPEG, jpeg);
  const std::u16string deep = Path("deep.tif");
  SaveBitmap(MakeBitmap(FIT_RGB16, 8, 8, 48, [](int, int, int) { return 500; }), FIF_TIFF, deep);
  const std::u16string pages = Path("pages.tif");
  FIMULTIBITMAP* multi = FreeImage_OpenMultiBitmap(FIF_TIFF, vl::text::Utf16ToUtf8(pages).c_str(), TRUE, FALSE);
  for (int page = 0; page < 2; ++page) {
    FIBITMAP* bitmap = MakeBitmap(FIT_BITMAP, 8, 8, 24, [page](int, int, int) { return page * 100; });
    FreeImage_AppendPage(multi, bitmap);
    FreeImage_Unload(bitmap);
  }
  FreeImage_CloseMultiBitmap(multi, 0);

  const struct {
    const char* name;
    std::u16string loadFrom, saveTo;
  } cases[] = {
      {"gif", gif, gif}, {"unknown", unknown, unknown}, {"16 bits into a jpeg", deep, jpeg}, {"pages", pages, pages}};
  for (const auto& c : cases) {
    CImageFileMetadata metadata;
    CSharedPixelBuffer full;
    ASSERT_TRUE(LoadImageFile(c.loadFrom, metadata, full, false, 0)) << c.name;
    const std::string before = Read(c.saveTo);
    const int files = FileCount();
    std::u16string failure;
    EXPECT_FALSE(SaveImageFile(c.saveTo, metadata, full, &failure)) << c.name;
    EXPECT_FALSE(failure.empty());
    EXPECT_EQ(Read(c.saveTo), before) << c.name;
    EXPECT_EQ(FileCount(), files) << c.name;
  }
  EXPECT_FALSE(SaveImageFile(jpeg, CImageFileMetadata(), CSharedPixelBuffer()));
}

// Between the load and the save the photo is rendered for seconds: what happens to its name meanwhile must not make
// the save write anywhere but into the file that was read.
TEST_F(ImageFileTest, TheResultGoesOnlyToTheFileThatWasRead) {
  const std::filesystem::path outside = folder_ / "elsewhere";
  std::filesystem::create_directories(outside);
  const std::u16string victim = vl::text::Utf8ToUtf16((outside / "bashrc").string());
  const struct {
    const char* name;
    const char* file;
    std::function<void(const std::u16string&)> meanwhile;
    bool saved;
    const char* failure;
  } cases[] = {
      {"swapped for a link to another file", "link.png",
       [&](const std::u16string& path) {
         std::filesystem::remove(vl::text::Utf16ToUtf8(path));
         std::filesystem::create_symlink(vl::text::Utf16ToUtf8(victim), vl::text::Utf16ToUtf8(path));
       },
       false, "the file was changed, replaced or moved after it was opened"},
      {"replaced by a newer photo", "replaced.png",
       [&](const std::u16string& path) {
         Write(Path("newer.png"), "a newer photo");
         std::filesystem::rename(vl::text::Utf16ToUtf8(Path("newer.png")), vl::text::Utf16ToUtf8(path));
       },
       false, "the file was changed, replaced or moved after it was opened"},
      {"made read-only", "readonly.png",
       [](const std::u16string& path) { ::chmod(vl::text::Utf16ToUtf8(path).c_str(), 0444); }, false,
       "the file is read-only"},
      {"left alone", "kept.png", [](const std::u16string&) {}, true, ""},
  };
  for (const auto& c : cases) {
    Write(victim, "the user's own file");
    const std::u16string path = Path(c.file);
    SaveBitmap(MakeBitmap(FIT_BITMAP, 8, 8, 24, [](int, int, int) { return 5; }), FIF_PNG, path);
    CImageFileMetadata metadata;
    CSharedPixelBuffer full;
    ASSERT_TRUE(LoadImageFile(path, metadata, full, false, 0)) << c.name;
    const std::string before = Read(path);
    c.meanwhile(path);
    const std::string meanwhile = Read(path);
    full.WriteRow(0)[0] = 200;
    std::u16string failure;
    EXPECT_EQ(SaveImageFile(path, metadata, full, &failure), c.saved) << c.name;
    EXPECT_EQ(vl::text::Utf16ToUtf8(failure), c.failure) << c.name;
    EXPECT_EQ(Read(victim), "the user's own file") << c.name;
    if (c.saved) {
      EXPECT_NE(Read(path), before) << c.name;
    } else {
      EXPECT_EQ(Read(path), meanwhile) << c.name;
    }
  }
  EXPECT_EQ(FileCount(), 5) << "four photos and the other folder: no temporary file";
}

TEST_F(ImageFileTest, UnreadableFilesAreRefused) {
  const std::u16string garbage = Path("garbage.jpg");
  Write(garbage, std::string("\xFF\xD8\xFF\xE0 not really a jpeg"));
  const std::u16string fifo = Path("fifo.png");
  ASSERT_EQ(::mkfifo(vl::text::Utf16ToUtf8(fifo).c_str(), 0600), 0);
  // A header that claims far more pixels than any photo.
  const TiffFixture tiff(true);
  const std::u16string huge = Path("huge.tif");
  const std::vector<uint8_t> header = tiff.Build({tiff.Long(256, 100000), tiff.Long(257, 100000), tiff.Short(258, 8),
                                                  tiff.Short(259, 1), tiff.Short(262, 1), tiff.Long(273, 8),
                                                  tiff.Short(277, 1), tiff.Long(278, 1), tiff.Long(279, 100000)});
  Write(huge, std::string(header.begin(), header.end()));
  // A format no camera or editor writes photographs in.
  const std::u16string targa = Path("old.tga");
  SaveBitmap(MakeBitmap(FIT_BITMAP, 8, 8, 24, [](int, int, int) { return 5; }), FIF_TARGA, targa);
  for (const std::u16string& path : {garbage, fifo, huge, targa, Path("missing.png")}) {
    CImageFileMetadata metadata;
    CSharedPixelBuffer buffer;
    EXPECT_FALSE(LoadImageFile(path, metadata, buffer, false, 0)) << vl::text::Utf16ToUtf8(path);
    EXPECT_TRUE(buffer.IsEmpty());
  }
}

}  // namespace
