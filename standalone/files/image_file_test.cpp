/*
 * Checks LoadImageFile, SaveImageFile and SaveProblem through whole files on disk. Most tests
 * build a picture with the fixture's MakeBitmap and SaveBitmap, or by editing bytes, then load it
 * at full size or as a preview. They compare the buffer, the metadata and the rewritten file with
 * what was put in. Saves must keep profiles, Exif, format and depth, must fail without touching
 * the file or leaving a temporary one, and must write only to the file that was read. Loads must
 * refuse unreadable, damaged, oversized and unsupported files with a stated reason and an empty
 * buffer; the memory bound is tried in a forked child with a limited address space.
 */
#include "standalone/files/image_file.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <span>
#include <sstream>
#include <vector>

#include "platform/codecs/testing/tiff_fixture.h"
#include "platform/gfx/test_support.h"
#include "platform/text/utf.h"
#include "standalone/files/png_chunks.h"
#include "standalone/files/testing/image_file_fixture.h"

namespace {

// A PNG chunk as it stands in a file: length, type, data and CRC.
std::string PngChunkBytes(const char* type, const std::string& data) {
  // The length is the data's size as four big-endian bytes. The CRC from PngCrc covers the type
  // and data but not the length, and is appended big-endian. An IEND chunk with empty data comes
  // out 12 bytes long.
  std::string out;
  for (const int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>((data.size() >> shift) & 0xFF));
  const std::string body = type + data;
  const uint32_t crc = PngCrc(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
  out += body;
  for (const int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>((crc >> shift) & 0xFF));
  return out;
}

// An 8 x 8 CMYK JPEG as print work flows write them, every ink at `ink`.
std::string CmykJpeg(uint8_t ink) {
  // jpeg_mem_dest allocates the output buffer and sets bytes and size once compression finishes;
  // that buffer is released with free after the compressor is destroyed.
  jpeg_compress_struct compress{};
  jpeg_error_mgr errors{};
  compress.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compress);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&compress, &bytes, &size);
  compress.image_width = 8;
  compress.image_height = 8;
  compress.input_components = 4;
  // The input colour space must be set before jpeg_set_defaults, which derives the file's colour
  // space and component settings from it.
  compress.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&compress);
  jpeg_start_compress(&compress, TRUE);
  // One row of 8 pixels, each with 4 ink samples, fed once for each of the 8 lines.
  std::vector<JSAMPLE> row(8 * 4, ink);
  for (int line = 0; line < 8; ++line) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&compress, rows, 1);
  }
  jpeg_finish_compress(&compress);
  jpeg_destroy_compress(&compress);
  // Copied out before the libjpeg buffer is released.
  std::string out(reinterpret_cast<const char*>(bytes), size);
  std::free(bytes);
  return out;
}

}  // namespace

namespace {

using vl::testing::ImageFileTest;
using vl::testing::TiffFixture;

TEST_F(ImageFileTest, SixteenBitTiffRoundTripsPixelsAndProfile) {
  const std::u16string path = Path("photo.tif");
  const std::vector<uint8_t> profile = vl::gfx::testing::WideGamutDisplayProfile();
  // The callback's line counts from the bottom as in FreeImage, and c picks the red, green or blue
  // sample, so every value encodes its own position.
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
  // One changed sample proves that the save writes the edited buffer, not the file's old pixels.
  reinterpret_cast<uint16_t*>(output.WriteRow(0))[0] = 54321;
  std::u16string failure;
  ASSERT_TRUE(SaveImageFile(path, metadata, output, &failure)) << vl::text::Utf16ToUtf8(failure);
  CImageFileMetadata reread;
  CSharedPixelBuffer again;
  ASSERT_TRUE(LoadImageFile(path, reread, again, false, 0));
  ASSERT_EQ(again.GetHeight(), 30);
  // Rows of 40 pixels with 3 two-byte samples each must come back unchanged.
  for (int row = 0; row < 30; ++row)
    EXPECT_EQ(std::memcmp(again.ReadRow(row), output.ReadRow(row), 40 * 6), 0) << row;
  EXPECT_EQ(reread.GetProfile(), profile);
  // The first directory's compression tag after the save.
  EXPECT_EQ(reread.GetTiffTags().FirstDirectory().at(259).value, 5u) << "LZW";
  // Only the photo is in the folder: the save leaves no temporary file.
  EXPECT_EQ(FileCount(), 1);

  CSharedPixelBuffer preview;
  // A preview of the same file comes with 8-bit samples and is not scaled down at this width.
  ASSERT_TRUE(LoadImageFile(path, reread, preview, true, kPreviewSizeBound));
  EXPECT_EQ(preview.GetBytesPerSample(), 1);
  EXPECT_EQ(preview.GetWidth(), 40);
}

// A photograph's fine texture: the inverse transform's rounding shows in its mean colour.
TEST_F(ImageFileTest, JpegDecodesWithoutAColourShift) {
  const std::u16string path = Path("texture.jpg");
  uint32_t seed = 12345;
  // A linear congruential generator; seed >> 27 keeps the top 5 bits, giving 0 to 31.
  auto noise = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>(seed >> 27);
  };
  FIBITMAP* source = MakeBitmap(FIT_BITMAP, 96, 64, 24, [&](int x, int line, int c) {
    // At most 60 + 80 + 36 + 31 = 207, so no sample clips and the means compare fairly.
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
  // An average shift of more than 0.15 in any channel fails.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(mean[c], sourceMean[c], 0.15) << "channel " << c;
}

TEST_F(ImageFileTest, ExifOrientedJpegIsUprightInMemoryAndKeepsItsExifAndProfile) {
  const std::u16string path = Path("camera.jpg");
  const std::vector<uint8_t> profile = vl::gfx::testing::WideGamutDisplayProfile();
  // Stored 64 wide and 32 high; red in the stored top-left corner.
  FIBITMAP* stored = MakeBitmap(FIT_BITMAP, 64, 32, 24, [](int x, int line, int c) {
    // Lines count from the bottom, so x < 16 with line >= 16 is the stored top-left 16 x 16 block;
    // everything else is grey 128.
    return (x < 16 && line >= 16) ? (c == 2 ? 255 : 0) : 128;
  });
  AttachProfile(stored, profile);
  SaveBitmap(stored, FIF_JPEG, path, 100);
  const TiffFixture tiff(true);
  // Orientation 6 sits in the first directory with one date. Another date and 40 maker-note bytes
  // sit in the Exif directory, so the checks below can tell what the save rewrites and what it
  // keeps.
  const std::vector<uint8_t> payload =
      tiff.Build({tiff.Short(274, 6), TiffFixture::Ascii(306, "2020:01:02 03:04:05")},
                 {TiffFixture::Ascii(36867, "2019:05:06 07:08:09"),
                  TiffFixture::Undefined(37500, std::vector<uint8_t>(40, 0xAB))});
  Write(path, vl::testing::WithExifSegment(Read(path), payload));

  CImageFileMetadata metadata;
  CSharedPixelBuffer full;
  ASSERT_TRUE(LoadImageFile(path, metadata, full, false, 0));
  EXPECT_EQ(metadata.GetOrientation(), 6);
  // With orientation 6, the 64 x 32 stored picture is held turned: 32 wide and 64 high.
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
  // The file is stored 64 wide again with its tag still 6 (checked below), so a viewer shows it as
  // the buffer was.
  EXPECT_EQ(FreeImage_GetWidth(written), 64u) << "stored as before";
  FreeImage_Unload(written);
  EXPECT_EQ(ProfileOf(path), profile);
  const std::string bytes = Read(path);
  EXPECT_NE(bytes.find("2019:05:06 07:08:09"), std::string::npos);
  // The first directory's old date is gone; the current date's first 10 characters are found in
  // its place.
  EXPECT_EQ(bytes.find("2020:01:02 03:04:05"), std::string::npos);
  EXPECT_NE(bytes.find(CurrentExifDateTime().substr(0, 10)), std::string::npos);
  // The maker note's 40 bytes come through unchanged.
  EXPECT_NE(bytes.find(std::string(40, '\xAB')), std::string::npos);
  CImageFileMetadata reread;
  CSharedPixelBuffer again;
  ASSERT_TRUE(LoadImageFile(path, reread, again, false, 0));
  EXPECT_EQ(reread.GetOrientation(), 6);
  EXPECT_EQ(FileCount(), 1);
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
  // A grey profile is not kept for colour pixels, and with no profile there is no transform to
  // sRGB.
  EXPECT_FALSE(metadata.HasProfile());
  uint8_t pixel[4] = {1, 2, 3, 0};
  EXPECT_FALSE(metadata.TransformToSrgb(pixel, 1, 1, 4));
  ASSERT_TRUE(SaveImageFile(path, metadata, full));
  // The saved file carries no profile at all.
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

// The written format is the one the file's content is in, whatever its name says.
TEST_F(ImageFileTest, AFileIsWrittenInTheFormatItHolds) {
  // Names whose extension disagrees with the content, or that have none.
  const struct {
    const char* name;
    FREE_IMAGE_FORMAT format;
  } cases[] = {{"png_named.jpg", FIF_PNG}, {"no_extension", FIF_PNG}, {"jpeg_named.png", FIF_JPEG},
               {"tiff_named.bmp", FIF_TIFF}};
  for (const auto& c : cases) {
    const std::u16string path = Path(c.name);
    SaveBitmap(MakeBitmap(FIT_BITMAP, 16, 8, 24, [](int x, int line, int ch) { return x * 13 + line * 7 + ch; }),
               c.format, path);
    CImageFileMetadata metadata;
    CSharedPixelBuffer full;
    ASSERT_TRUE(LoadImageFile(path, metadata, full, false, 0)) << c.name;
    // SaveProblem returns true when a save cannot succeed; each of these files should be writable.
    EXPECT_FALSE(SaveProblem(metadata, full)) << c.name;
    std::u16string failure;
    ASSERT_TRUE(SaveImageFile(path, metadata, full, &failure)) << c.name << ": " << vl::text::Utf16ToUtf8(failure);
    // FreeImage detects the type from the content, so it shows that the name did not choose the
    // written format.
    EXPECT_EQ(FreeImage_GetFileType(vl::text::Utf16ToUtf8(path).c_str(), 0), c.format) << c.name;
    CSharedPixelBuffer again;
    ASSERT_TRUE(LoadImageFile(path, metadata, again, false, 0)) << c.name;
    // JPEG is lossy, so only the other formats are compared pixel for pixel.
    if (c.format == FIF_JPEG) continue;
    for (int row = 0; row < 8; ++row) EXPECT_EQ(std::memcmp(again.ReadRow(row), full.ReadRow(row), 16 * 3), 0) << c.name;
  }
}

// FreeImage would write any WebP at quality 75 and any JPEG 2000 file at a 16:1 rate: a lossless photo stays
// lossless, a lossy WebP is written at quality 95.
// ... and a JP2 file keeps its profile, grey or RGB, which FreeImage neither reads nor writes.
TEST_F(ImageFileTest, LosslessWebpAndJpeg2000StayLossless) {
  uint32_t seed = 99;
  auto texture = [&seed](int x, int line, int c) {
    seed = seed * 1664525u + 1013904223u;
    return (x * 7 + line * 3 + c * 50 + static_cast<int>(seed >> 27)) & 255;
  };
  const std::vector<uint8_t> rgbProfile = vl::gfx::testing::WideGamutDisplayProfile();
  const std::vector<uint8_t> greyProfile = vl::gfx::testing::GrayProfile(1.8);
  const struct {
    const char* name;
    FREE_IMAGE_FORMAT format;
    int flags;
    // The largest mean absolute change per sample allowed after a save and reload: 0 for lossless
    // files, 4.8 for the lossy WebP.
    double allowedChange;
    int bitsPerPixel = 24;
    const std::vector<uint8_t>* profile = nullptr;
  } cases[] = {{"lossless.webp", FIF_WEBP, WEBP_LOSSLESS, 0},
               {"lossy.webp", FIF_WEBP, 80, 4.8},
               {"picture.jp2", FIF_JP2, 1, 0},
               {"profile.jp2", FIF_JP2, 1, 0, 24, &rgbProfile},
               {"grey-profile.jp2", FIF_JP2, 1, 0, 8, &greyProfile}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = Path(c.name);
    SaveBitmap(MakeBitmap(FIT_BITMAP, 64, 48, c.bitsPerPixel, texture), c.format, path, c.flags);
    if (c.profile) PutProfileIntoJpeg2000(path, *c.profile);
    CImageFileMetadata metadata;
    CSharedPixelBuffer full;
    ASSERT_TRUE(LoadImageFile(path, metadata, full, false, 0)) << c.name;
    ASSERT_TRUE(SaveImageFile(path, metadata, full)) << c.name;
    CSharedPixelBuffer again;
    ASSERT_TRUE(LoadImageFile(path, metadata, again, false, 0)) << c.name;
    double change = 0;
    // Averaged over the 48 x 64 x 3 samples.
    for (int row = 0; row < 48; ++row)
      for (int i = 0; i < 64 * 3; ++i) change += std::abs(again.ReadRow(row)[i] - full.ReadRow(row)[i]) / (48.0 * 64 * 3);
    EXPECT_LE(change, c.allowedChange) << c.name;
    // Only the 8-bit case was saved as grey.
    EXPECT_EQ(metadata.IsGrey(), c.bitsPerPixel == 8);
    // The JP2 profile, grey or RGB, must be in the saved file; the other cases carry none.
    EXPECT_EQ(ProfileOf(path), c.profile ? *c.profile : std::vector<uint8_t>());
  }
}

TEST_F(ImageFileTest, SavesThatCannotSucceedAreKnownBeforeTheRenderAndLeaveTheFileAsItWas) {
  // A GIF holds no 24-bit image; a TIFF with a second page and an animated PNG would lose what follows the first.
  const std::u16string gif = Path("anim.gif");
  // An 8 x 8 bitmap at 8 bits per pixel, which is palette-indexed.
  FIBITMAP* palette = FreeImage_Allocate(8, 8, 8);
  SaveBitmap(palette, FIF_GIF, gif);
  const std::u16string pages = Path("pages.tif");
  FIMULTIBITMAP* multi = FreeImage_OpenMultiBitmap(FIF_TIFF, vl::text::Utf16ToUtf8(pages).c_str(), TRUE, FALSE);
  for (int page = 0; page < 2; ++page) {
    FIBITMAP* bitmap = MakeBitmap(FIT_BITMAP, 8, 8, 24, [page](int, int, int) { return page * 100; });
    FreeImage_AppendPage(multi, bitmap);
    FreeImage_Unload(bitmap);
  }
  FreeImage_CloseMultiBitmap(multi, 0);
  // An animated PNG: the decoders read its first frame; the second is in fdAT chunks.
  const std::u16string frames = Path("frames.png");
  SaveBitmap(MakeBitmap(FIT_BITMAP, 8, 8, 24, [](int, int, int) { return 50; }), FIF_PNG, frames);
  {
    const auto chunk = PngChunkBytes;
    auto frameControl = [&](char sequence) {
      return chunk("fcTL", std::string("\0\0\0", 3) + sequence + std::string("\0\0\0\x08\0\0\0\x08", 8) +
                               std::string(8, '\0') + std::string("\0\x01\0\x02\0\0", 6));
    };
    std::string png = Read(frames);
    // Where the IDAT chunk's length field starts, 4 bytes before its name.
    const size_t idat = png.find("IDAT") - 4;
    // Only the length's two low bytes are read; an 8 x 8 picture's data stays far below 65536
    // bytes.
    const size_t length = (size_t(uint8_t(png[idat + 2])) << 8) | uint8_t(png[idat + 3]);
    const std::string pixels = png.substr(idat + 8, length);
    // Inserts run from the end of the file towards its start, so each offset computed earlier
    // still holds. The second frame's control and data chunks go before the last 12 bytes (IEND),
    // reusing the first frame's pixel data behind a sequence number.
    png.insert(png.size() - 12, frameControl(1) + chunk("fdAT", std::string("\0\0\0\x02", 4) + pixels));
    // The first frame's control chunk goes before IDAT, so the default picture is the first frame.
    png.insert(idat, frameControl(0));
    // The animation control chunk goes right behind the 33 bytes of signature and IHDR.
    png.insert(33, chunk("acTL", std::string("\0\0\0\x02\0\0\0\0", 8)));
    Write(frames, png);
  }

  for (const std::u16string& path : {gif, pages, frames}) {
    const std::string name = vl::text::Utf16ToUtf8(path);
    CImageFileMetadata metadata;
    CSharedPixelBuffer full;
    ASSERT_TRUE(LoadImageFile(path, metadata, full, false, 0)) << name;
    // The problem is found from the metadata and buffer alone, before any render.
    EXPECT_TRUE(SaveProblem(metadata, full)) << name;
    const std::string before = Read(path);
    const int files = FileCount();
    std::u16string failure;
    EXPECT_FALSE(SaveImageFile(path, metadata, full, &failure)) << name;
    EXPECT_FALSE(failure.empty());
    // A refused save leaves both the file and the folder as they were.
    EXPECT_EQ(Read(path), before) << name;
    EXPECT_EQ(FileCount(), files) << name;
  }
  CImageFileMetadata empty;
  // With nothing loaded, both calls report a problem.
  EXPECT_TRUE(SaveProblem(empty, CSharedPixelBuffer()));
  EXPECT_FALSE(SaveImageFile(gif, empty, CSharedPixelBuffer()));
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
         // A symbolic link to a file outside the folder takes the name; a save that followed the
         // name would overwrite that file.
         std::filesystem::remove(vl::text::Utf16ToUtf8(path));
         std::filesystem::create_symlink(vl::text::Utf16ToUtf8(victim), vl::text::Utf16ToUtf8(path));
       },
       false, "the file was changed, replaced or moved after it was opened"},
      {"replaced by a newer photo", "replaced.png",
       [&](const std::u16string& path) {
         // A different file is moved over the name.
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
    // The outside file is rewritten for each case, so every case checks it afresh.
    Write(victim, "the user's own file");
    const std::u16string path = Path(c.file);
    SaveBitmap(MakeBitmap(FIT_BITMAP, 8, 8, 24, [](int, int, int) { return 5; }), FIF_PNG, path);
    CImageFileMetadata metadata;
    CSharedPixelBuffer full;
    ASSERT_TRUE(LoadImageFile(path, metadata, full, false, 0)) << c.name;
    const std::string before = Read(path);
    // The change happens between the load and the save, as during a render.
    c.meanwhile(path);
    const std::string meanwhile = Read(path);
    // Changes a pixel so that a successful save shows in the file.
    full.WriteRow(0)[0] = 200;
    std::u16string failure;
    EXPECT_EQ(SaveImageFile(path, metadata, full, &failure), c.saved) << c.name;
    EXPECT_EQ(vl::text::Utf16ToUtf8(failure), c.failure) << c.name;
    // Whatever happened to the name, the file outside the folder keeps its content.
    EXPECT_EQ(Read(victim), "the user's own file") << c.name;
    if (c.saved) {
      EXPECT_NE(Read(path), before) << c.name;
    } else {
      // A refused save leaves the name holding what the change put there, not the saved picture.
      EXPECT_EQ(Read(path), meanwhile) << c.name;
    }
  }
  EXPECT_EQ(FileCount(), 5) << "four photos and the other folder: no temporary file";
}

TEST_F(ImageFileTest, UnreadableFilesAreRefusedWithTheReason) {
  const std::u16string garbage = Path("garbage.jpg");
  // Starts with the first four bytes of a JPEG header, then plain text.
  Write(garbage, std::string("\xFF\xD8\xFF\xE0 not really a jpeg"));
  const std::u16string fifo = Path("fifo.png");
  // A FIFO is not a regular file; its expected reason is that it cannot be read.
  ASSERT_EQ(::mkfifo(vl::text::Utf16ToUtf8(fifo).c_str(), 0600), 0);
  // A header that claims far more pixels than any photo.
  const TiffFixture tiff(true);
  const std::u16string huge = Path("huge.tif");
  // Width and height of 100000 each make 10 billion pixels, far over the 268 million in the
  // expected message. The file holds only this header.
  const std::vector<uint8_t> header = tiff.Build({tiff.Long(256, 100000), tiff.Long(257, 100000), tiff.Short(258, 8),
                                                  tiff.Short(259, 1), tiff.Short(262, 1), tiff.Long(273, 8),
                                                  tiff.Short(277, 1), tiff.Long(278, 1), tiff.Long(279, 100000)});
  Write(huge, std::string(header.begin(), header.end()));
  // A format no camera or editor writes photographs in.
  const std::u16string targa = Path("old.tga");
  SaveBitmap(MakeBitmap(FIT_BITMAP, 8, 8, 24, [](int, int, int) { return 5; }), FIF_TARGA, targa);
  // Print files: CMYK would come back as RGB, without its profile.
  const std::u16string cmykJpeg = Path("print.jpg");
  Write(cmykJpeg, CmykJpeg(40));
  // Grey with alpha in JPEG 2000, which FreeImage reads as grey, its alpha dropped: a JP2 file and a bare codestream
  // whose headers say two components.
  const std::u16string greyAlphaJp2 = Path("grey-alpha.jp2"), greyAlphaJ2k = Path("grey-alpha.j2k");
  for (const std::u16string& path : {greyAlphaJp2, greyAlphaJ2k}) {
    const bool bare = path == greyAlphaJ2k;
    // Saved with one 8-bit grey component; the header is then patched to declare two.
    SaveBitmap(MakeBitmap(FIT_BITMAP, 64, 48, 8, [](int x, int, int) { return x; }), bare ? FIF_J2K : FIF_JP2, path, 1);
    std::string bytes = Read(path);
    // The image header's component count follows its height and width; the size marker's its eight sizes.
    const size_t components = bare ? 40 : bytes.find("ihdr") + 12;
    // The field must read 1 before it is changed, so a different layout fails here instead of
    // patching the wrong byte.
    ASSERT_EQ(bytes.substr(components, 2), std::string("\0\1", 2));
    bytes[components + 1] = 2;
    Write(path, bytes);
  }
  const std::u16string cmykTiff = Path("print.tif");
  const std::vector<uint8_t> inks(8 * 8 * 4, 40);
  // Photometric 5 with 4 samples per pixel is a separated (CMYK) picture; its one strip holds 8 x
  // 8 x 4 = 256 ink bytes.
  const std::vector<uint8_t> separated =
      tiff.Build({tiff.Long(256, 8), tiff.Long(257, 8), tiff.Short(258, 8), tiff.Short(259, 1), tiff.Short(262, 5),
                  tiff.Long(273, 8), tiff.Short(277, 4), tiff.Long(278, 8), tiff.Long(279, 256), tiff.Short(284, 1)},
                 {}, inks);
  Write(cmykTiff, std::string(separated.begin(), separated.end()));
  const struct {
    std::u16string path;
    const char* failure;
  } cases[] = {
      {garbage, "it cannot be read as a photo"},
      {fifo, "it cannot be read"},
      {huge, "it has more pixels than the program retouches (268 million)"},
      {targa, "it is not a photo in a format the program reads"},
      {cmykJpeg, "it is a CMYK picture, and the program retouches RGB and greyscale photos"},
      {cmykTiff, "it is a CMYK picture, and the program retouches RGB and greyscale photos"},
      {Path("missing.png"), "there is no such file"},
      // A list file's empty line, and a folder named in it.
      {u"", "its name is empty"},
      {Path(""), "it is a folder, not a photo"},
      {greyAlphaJp2, "it is a grey JPEG 2000 picture with alpha, whose alpha the program's reader would drop"},
      {greyAlphaJ2k, "it is a grey JPEG 2000 picture with alpha, whose alpha the program's reader would drop"},
  };
  for (const auto& c : cases) {
    CImageFileMetadata metadata;
    CSharedPixelBuffer buffer;
    std::u16string failure;
    EXPECT_FALSE(LoadImageFile(c.path, metadata, buffer, false, 0, &failure)) << vl::text::Utf16ToUtf8(c.path);
    // A refused file leaves the buffer empty.
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(vl::text::Utf16ToUtf8(failure), c.failure) << vl::text::Utf16ToUtf8(c.path);
  }
}

// A name the system holds in bytes that are not UTF-8 is refused by that name; it never leads to the file whose
// name its lossy conversion spells ("caf\xE9" to "caf\uFFFD"), and a missing file is named as such.
TEST_F(ImageFileTest, ANameThatIsNotUtf8IsRefusedAndNeverLeadsToAnotherFile) {
  // A real PNG under the name that the lossy conversion of the other name would spell.
  const std::u16string lookalike = Path("caf\xEF\xBF\xBD.png");
  SaveBitmap(MakeBitmap(FIT_BITMAP, 8, 8, 24, [](int, int, int) { return 5; }), FIF_PNG, lookalike);
  // The same picture under a name whose byte 0xE9 is not valid UTF-8.
  std::filesystem::copy_file(folder_ / "caf\xEF\xBF\xBD.png", folder_ / "caf\xE9.png");
  const struct {
    std::u16string path;
    const char* failure;
  } cases[] = {
      {vl::text::BytesToUtf16((folder_ / "caf\xE9.png").string()),
       "its name is not UTF-8 text, and such a name cannot be opened"},
      {Path("missing.png"), "there is no such file"},
  };
  for (const auto& c : cases) {
    CImageFileMetadata metadata;
    CSharedPixelBuffer buffer;
    std::u16string failure;
    // A load that converted the name lossily would find the lookalike file and succeed.
    EXPECT_FALSE(LoadImageFile(c.path, metadata, buffer, false, 0, &failure)) << c.failure;
    EXPECT_EQ(vl::text::Utf16ToUtf8(failure), c.failure);
  }
}

}  // namespace

namespace image_file_damage_test {

using vl::testing::ImageFileTest;
using vl::testing::TiffFixture;

// Decoders fill what they could not read and go on; the file is refused with the reason instead.
TEST_F(ImageFileTest, DamagedOrCutFilesAreRefusedWithTheReason) {
  uint32_t seed = 7;
  auto texture = [&seed](int x, int line, int c) {
    seed = seed * 1664525u + 1013904223u;
    return (x * 3 + line * 5 + c * 40 + static_cast<int>(seed >> 26)) & 255;
  };
  const std::u16string progressive = Path("progressive.jpg");
  SaveBitmap(MakeBitmap(FIT_BITMAP, 160, 120, 24, texture), FIF_JPEG, progressive, 95 | JPEG_PROGRESSIVE);
  const std::u16string sequential = Path("sequential.jpg");
  SaveBitmap(MakeBitmap(FIT_BITMAP, 160, 120, 24, texture), FIF_JPEG, sequential, 95);
  const std::string whole = Read(sequential);
  const std::u16string png = Path("cut.png");
  SaveBitmap(MakeBitmap(FIT_BITMAP, 16, 16, 24, texture), FIF_PNG, png);
  // A strip whose last bytes lie past the end of the file.
  const TiffFixture tiff(true);
  auto stripAt = [&tiff](uint32_t offset) {
    return tiff.Build({tiff.Long(256, 4), tiff.Long(257, 4), tiff.Short(258, 8), tiff.Short(259, 1),
                       tiff.Short(262, 2), tiff.Long(273, offset), tiff.Short(277, 3), tiff.Long(278, 4),
                       tiff.Long(279, 4 * 4 * 3)});
  };
  // The strip's offset lies 20 bytes before the end of a header-only file, while the strip
  // declares 4 x 4 x 3 = 48 bytes, so 28 of them lie past the end.
  const std::vector<uint8_t> shortStrip = stripAt(static_cast<uint32_t>(stripAt(0).size() - 20));
  // The cases cut a JPEG to three fifths, drop its last 2 bytes, put a marker into the middle of
  // the scan, and drop a PNG's last 12 bytes (IEND).
  const struct {
    const char* name;
    std::u16string path;
    std::string bytes;
  } cases[] = {
      {"progressive cut short", progressive, Read(progressive).substr(0, Read(progressive).size() * 3 / 5)},
      {"sequential cut short", sequential, whole.substr(0, whole.size() * 3 / 5)},
      {"without its end marker", sequential, whole.substr(0, whole.size() - 2)},
      {"a marker inside the scan", sequential,
       whole.substr(0, whole.size() / 2) + "\xFF\xD4" + whole.substr(whole.size() / 2 + 2)},
      {"PNG without its end", png, Read(png).substr(0, Read(png).size() - 12)},
      // 50 bytes whose text chunk declares 2 GB: refused before a decoder allocates what it declares.
      {"PNG text chunk past the end", Path("text.png"),
       Read(vl::text::Utf8ToUtf16(std::string(std::getenv("VL_TESTDATA")) +
                                  "/regressions/image_file/png_text_chunk_beyond_the_end.png"))},
      {"TIFF strip past the end", Path("strip.tif"), std::string(shortStrip.begin(), shortStrip.end())},
  };
  // Where the decoder gives up by itself, the reason is not known.
  auto decoderGivesUp = [](const std::string& name) { return name.starts_with("TIFF"); };
  for (const auto& c : cases) {
    Write(c.path, c.bytes);
    // Both full and preview loads must refuse each file.
    for (const bool preview : {false, true}) {
      CImageFileMetadata metadata;
      CSharedPixelBuffer buffer;
      std::u16string failure;
      EXPECT_FALSE(LoadImageFile(c.path, metadata, buffer, preview, preview ? kPreviewSizeBound : 0, &failure))
          << c.name;
      // For the TIFF strip only the refusal and the empty buffer are checked.
      if (!decoderGivesUp(c.name)) {
        EXPECT_EQ(vl::text::Utf16ToUtf8(failure), "it is damaged or cut short") << c.name;
      }
      EXPECT_TRUE(buffer.IsEmpty()) << c.name;
    }
  }
}

// A photo whose header declares more pixels than this machine has memory for is refused before it is decoded,
// with the reason, instead of the program being ended by the kernel half-way. The machine is made small here:
// the address space of a child process is bounded a little above what it uses.
TEST_F(ImageFileTest, APhotoLargerThanTheMemoryThatCanBeHadIsRefusedFromItsHeader) {
  // 16000 x 16000 pixels (within the pixel bound) in a file of a hundred bytes, its chunks in order.
  const std::u16string path = Path("huge.png");
  const auto chunk = PngChunkBytes;
  // 16000 x 16000 pixels at 3 bytes each need 768 million bytes, far more than the 256 MiB of
  // headroom the child gets.
  const std::string header("\0\0\x3E\x80\0\0\x3E\x80\x08\x02\0\0\0", 13);
  // A tiny IDAT and IEND complete the chunk order, so only the size can cause the refusal.
  Write(path, std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) +
                  chunk("IDAT", std::string("\x78\x9C\x63\x00\x00\x00\x01\x00\x01", 9)) + chunk("IEND", ""));
  const std::u16string small = Path("small.png");
  SaveBitmap(MakeBitmap(FIT_BITMAP, 64, 64, 24, [](int, int, int) { return 9; }), FIF_PNG, small);
  // A JPEG whose frame header declares the same size; it is measured before any decoder allocates. Data behind its
  // end make it as large as the least coding of such a picture, which a smaller file is refused as damaged for.
  const std::u16string jpeg = Path("huge.jpg");
  SaveBitmap(MakeBitmap(FIT_BITMAP, 64, 64, 24, [](int, int, int) { return 9; }), FIF_JPEG, jpeg);
  std::string jpegBytes = Read(jpeg);
  const size_t frame = jpegBytes.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  // Bytes 5 to 8 past the frame marker are its height and width, big-endian; both get the same
  // value as the PNG's.
  jpegBytes.replace(frame + 5, 4, "\x3E\x80\x3E\x80");
  jpegBytes.resize(1500000, '\0');
  Write(jpeg, jpegBytes);

  // The child reports one line per load through the pipe; its address-space limit and any failed
  // allocation stay in the child.
  int results[2];
  ASSERT_EQ(::pipe(results), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    std::ifstream status("/proc/self/status");
    std::string line;
    rlim_t used = 0;
    while (std::getline(status, line))
      if (line.rfind("VmSize:", 0) == 0) used = std::strtoull(line.c_str() + 7, nullptr, 10) << 10;
    // Soft and hard limits alike are the current size plus 256 MiB: enough for a 64 x 64 picture
    // but not for a 16000 x 16000 one.
    const rlimit bound{used + (rlim_t{256} << 20), used + (rlim_t{256} << 20)};
    ::setrlimit(RLIMIT_AS, &bound);
    std::string report;
    for (const bool preview : {false, true}) {
      for (const std::u16string& file : {path, small}) {
        CImageFileMetadata metadata;
        CSharedPixelBuffer buffer;
        std::u16string failure;
        const bool loaded = LoadImageFile(file, metadata, buffer, preview, preview ? kPreviewSizeBound : 0, &failure);
        report += (loaded ? "loaded" : "refused: " + vl::text::Utf16ToUtf8(failure)) + "\n";
      }
    }
    {
      CImageFileMetadata metadata;
      CSharedPixelBuffer buffer;
      std::u16string failure;
      report += (LoadImageFile(jpeg, metadata, buffer, false, 0, &failure) ? "loaded"
                                                                            : "refused: " + vl::text::Utf16ToUtf8(failure));
      report += "\n";
    }
    // The exit code tells whether the whole report was written. _exit ends the child without
    // running exit handlers or flushing stdio inherited from the parent.
    const bool written = ::write(results[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(results[1]);
  std::string report;
  char block[512];
  // Reads until end of file, which arrives once the child has exited, since the parent's write end
  // is closed.
  for (ssize_t count; (count = ::read(results[0], block, sizeof block)) > 0;) report.append(block, count);
  ::close(results[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::istringstream lines(report);
  std::vector<std::string> outcomes;
  for (std::string line; std::getline(lines, line);) outcomes.push_back(line);
  // A child ended by the kernel part-way would leave fewer than five lines.
  ASSERT_EQ(outcomes.size(), 5u) << report;
  for (const int huge : {0, 2, 4}) {
    EXPECT_TRUE(outcomes[huge].starts_with("refused: it needs about ")) << outcomes[huge];
    EXPECT_NE(outcomes[huge].find(" of memory, and only "), std::string::npos) << outcomes[huge];
  }
  EXPECT_EQ(outcomes[1], "loaded");
  EXPECT_EQ(outcomes[3], "loaded");
}

}  // namespace image_file_damage_test
