// A JPEG keeps what it carries beside its pixels: chroma resolution, density, comment, XMP, IPTC and the data
// behind its end; a PNG its colour chunks; and a save whose metadata cannot be written fails as a whole.
#include <signal.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <cstring>

#include "platform/codecs/byte_order.h"
#include "platform/codecs/testing/tiff_fixture.h"
#include "platform/gfx/test_support.h"
#include "standalone/files/image_file.h"
#include "standalone/files/testing/image_file_fixture.h"

namespace image_file_metadata_test {

using vl::testing::ImageFileTest;
using vl::testing::TiffFixture;

// A JPEG marker segment: 0xFF, the marker, then a big-endian length that counts its own two bytes
// but not the marker, then the payload. The 23-character comment below gets length 25, written as
// bytes 0x00 0x19.
std::string Segment(uint8_t marker, const std::string& payload) {
  const size_t length = payload.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)} +
         payload;
}

// The chroma sampling of the file's frame as "HxV" of its luminance component (chroma is 1x1 when FreeImage wrote it).
std::string LumaSampling(const std::string& jpeg) {
  // Only a baseline frame header is found; a file with another frame type, or one too short to
  // hold the sampling byte, gives "none".
  const size_t frame = jpeg.find("\xFF\xC0");
  if (frame == std::string::npos || frame + 12 > jpeg.size()) return "none";
  // Byte 11 past the marker is the first component's sampling byte (marker 2, length 2, precision
  // 1, height 2, width 2, count 1, id 1). Its high nibble is horizontal and its low nibble
  // vertical, so 0x22 reads "2x2".
  const int factors = static_cast<uint8_t>(jpeg[frame + 11]);
  return std::to_string(factors >> 4) + "x" + std::to_string(factors & 15);
}

// The JFIF density as "units:x,y".
std::string JfifDensity(const std::string& jpeg) {
  // The explicit length keeps the NUL, so only the identifier matches. The units byte lies 7 bytes
  // past it and each density is a big-endian 16-bit value, so 12 bytes must remain.
  const size_t jfif = jpeg.find(std::string("JFIF\0", 5));
  if (jfif == std::string::npos || jfif + 12 > jpeg.size()) return "none";
  auto at = [&](size_t offset) { return static_cast<uint8_t>(jpeg[jfif + offset]); };
  return std::to_string(at(7)) + ":" + std::to_string(at(8) << 8 | at(9)) + "," + std::to_string(at(10) << 8 | at(11));
}

TEST_F(ImageFileTest, AJpegKeepsItsChromaResolutionDensityCommentXmpIptcAndTrailingData) {
  // Explicit lengths keep the embedded NULs between each identifier and its data; a plain literal
  // would end at the first one.
  const std::string xmp = Segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta>sitter</x:xmpmeta>", 58));
  const std::string iptc = Segment(0xED, std::string("Photoshop 3.0\0" "8BIM\x04\x04\0\0\0\0\0\x09\x1C\x02\x78\0\x04Anna", 33));
  const std::string comment = Segment(0xFE, "retouch for the gallery");
  // Bytes placed after the end-of-image marker; the save must carry them over unchanged as the
  // file's tail.
  const std::string trailing = std::string("\0\0\0\x18" "ftypmp42 motion photo video", 31);
  for (const int sampling : {JPEG_SUBSAMPLING_444, JPEG_SUBSAMPLING_420, JPEG_SUBSAMPLING_422}) {
    const std::u16string path = Path("camera.jpg");
    FIBITMAP* bitmap = MakeBitmap(FIT_BITMAP, 48, 32, 24, [](int x, int line, int c) { return (x * 5 + line * 3) * (c + 1); });
    // 11811 dots per metre is 300 dots per inch (11811 / 39.37). The JFIF header stores that as
    // units 1 with 300 by 300, as checked below.
    FreeImage_SetDotsPerMeterX(bitmap, 11811);
    FreeImage_SetDotsPerMeterY(bitmap, 11811);
    // Quality 95 and the chroma subsampling are ORed into the single FreeImage flags value.
    SaveBitmap(bitmap, FIF_JPEG, path, 95 | sampling);
    std::string source = Read(path);
    // 2 bytes of start-of-image plus an 18-byte JFIF segment (marker and length 16). The new
    // segments go right behind it, so JFIF stays first in the source too.
    const size_t behindJfif = 2 + 18;
    source = source.substr(0, behindJfif) + xmp + iptc + comment + source.substr(behindJfif) + trailing;
    Write(path, source);
    ASSERT_EQ(JfifDensity(source), "1:300,300");

    CImageFileMetadata metadata;
    CSharedPixelBuffer full;
    // A full load: not a preview, no size bound.
    ASSERT_TRUE(LoadImageFile(path, metadata, full, false, 0));
    std::u16string failure;
    ASSERT_TRUE(SaveImageFile(path, metadata, full, &failure)) << vl::text::Utf16ToUtf8(failure);
    const std::string written = Read(path);
    // The written frame must use the sampling the source was encoded with, not a default.
    EXPECT_EQ(LumaSampling(written), LumaSampling(source)) << sampling;
    EXPECT_EQ(JfifDensity(written), "1:300,300") << sampling;
    for (const std::string& kept : {xmp, iptc, comment}) EXPECT_NE(written.find(kept), std::string::npos) << sampling;
    // The trailing bytes must end the written file byte for byte.
    EXPECT_EQ(written.substr(written.size() - trailing.size()), trailing) << sampling;
    EXPECT_EQ(written.find("\xFF\xE0"), 2u) << "the JFIF segment stays first";
  }
}

// The PNG chunk starting at the type's name, whole; empty when the file has none.
std::string PngChunk(const std::string& png, const char* type) {
  // The first occurrence of the name is taken; it could also match inside another chunk's data. at
  // < 4 leaves no room for the length field. The length before the name is big-endian, and 12 adds
  // the length, type and CRC fields, so a 13-byte chunk comes out 25 bytes long.
  const size_t at = png.find(type);
  if (at == std::string::npos || at < 4) return {};
  const uint32_t length = ReadUInt32(reinterpret_cast<const uint8_t*>(png.data()) + at - 4, false);
  return png.substr(at - 4, length + 12);
}

// A PNG keeps its colour profile and its gamma, and its pixels are read as stored, not converted for the gamma.
TEST_F(ImageFileTest, APngKeepsItsColourChunksAndItsStoredPixels) {
  // Gamma 1.0.
  const std::string gamma = std::string("\0\0\0\x04gAMA\0\x01\x86\xA0", 12) + std::string("\x31\xE8\x96\x5F", 4);
  for (const bool profiled : {true, false}) {
    const std::u16string path = Path(profiled ? "profiled.png" : "gamma.png");
    FIBITMAP* bitmap = MakeBitmap(FIT_BITMAP, 8, 4, 24, [](int x, int, int c) { return 40 + x * 20 + c; });
    if (profiled) AttachProfile(bitmap, vl::gfx::testing::WideGamutDisplayProfile());
    SaveBitmap(bitmap, FIF_PNG, path);
    std::string source = Read(path);
    // 33 bytes are the 8-byte signature plus the 25-byte IHDR chunk, so the gamma chunk sits right
    // behind the header, ahead of the pixel data.
    if (!profiled) source = source.substr(0, 33) + gamma + source.substr(33);
    Write(path, source);
    // Taken from the bytes on disk, to compare byte for byte with the saved file.
    const std::string colourChunk = PngChunk(source, profiled ? "iCCP" : "gAMA");
    ASSERT_FALSE(colourChunk.empty());

    CImageFileMetadata metadata;
    CSharedPixelBuffer full;
    ASSERT_TRUE(LoadImageFile(path, metadata, full, false, 0));
    EXPECT_EQ(metadata.HasProfile(), profiled);
    // The buffer keeps FreeImage's byte order, so byte 2 of the third pixel holds what the
    // callback returned for FI_RGBA_RED: 40 + 2 * 20 + FI_RGBA_RED. A gamma conversion on load
    // would change it.
    EXPECT_EQ(full.ReadRow(0)[3 * 2 + 2], 40 + 2 * 20 + FI_RGBA_RED) << "stored red of the third pixel";
    ASSERT_TRUE(SaveImageFile(path, metadata, full));
    const std::string written = Read(path);
    EXPECT_EQ(PngChunk(written, profiled ? "iCCP" : "gAMA"), colourChunk);
    CSharedPixelBuffer again;
    ASSERT_TRUE(LoadImageFile(path, metadata, again, false, 0));
    // 8 pixels of 3 bytes per row; the saved and reloaded pixels must equal the first load
    // exactly.
    for (int row = 0; row < 4; ++row) EXPECT_EQ(std::memcmp(again.ReadRow(row), full.ReadRow(row), 8 * 3), 0) << row;
  }
}

// A full disk (here a file-size limit) that leaves room for the encoded pixels but not for the photo's metadata.
TEST_F(ImageFileTest, ASaveWhoseMetadataCannotBeWrittenFailsAndLeavesThePhotoAsItWas) {
  // The maker note's 40000 bytes alone are twice the 20000-byte file-size limit set below, while
  // 16 x 16 pixels encode far smaller.
  const TiffFixture little(true);
  const std::vector<uint8_t> makerNote(40000, 0x5A);
  const std::u16string jpeg = Path("large_exif.jpg");
  SaveBitmap(MakeBitmap(FIT_BITMAP, 16, 16, 24, [](int x, int, int) { return x * 9; }), FIF_JPEG, jpeg, 95);
  Write(jpeg, vl::testing::WithExifSegment(Read(jpeg), little.Build({TiffFixture::Ascii(271, "Maker")},
                                                                    {TiffFixture::Undefined(37500, makerNote)})));
  const std::u16string tiff = Path("large_tags.tif");
  {
    // The source's description, far larger than its pixels.
    TIFF* file = TIFFOpen(vl::text::Utf16ToUtf8(tiff).c_str(), "w");
    ASSERT_NE(file, nullptr);
    TIFFSetField(file, TIFFTAG_IMAGEWIDTH, 16);
    TIFFSetField(file, TIFFTAG_IMAGELENGTH, 16);
    TIFFSetField(file, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(file, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(file, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(file, TIFFTAG_ROWSPERSTRIP, 16);
    // 40000 characters of description, again twice the limit, beside 16 x 16 x 3 = 768 bytes of
    // pixels.
    TIFFSetField(file, TIFFTAG_IMAGEDESCRIPTION, std::string(40000, 'd').c_str());
    std::vector<uint8_t> row(16 * 3, 90);
    for (int y = 0; y < 16; ++y) TIFFWriteScanline(file, row.data(), y, 0);
    TIFFClose(file);
  }
  for (const std::u16string& path : {jpeg, tiff}) {
    const std::string name = vl::text::Utf16ToUtf8(path);
    // Confirms that the metadata really made each source larger than the limit.
    ASSERT_GT(Read(path).size(), 40000u) << name;
    CImageFileMetadata metadata;
    CSharedPixelBuffer full;
    ASSERT_TRUE(LoadImageFile(path, metadata, full, false, 0)) << name;
    // Read after the load, to compare with the file after the failed save.
    const std::string before = Read(path);
    const int files = FileCount();

    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    // Only the soft limit is lowered, so the later setrlimit can raise it back to the saved value
    // without privilege.
    limited.rlim_cur = 20000;
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored, the write fails with EFBIG and the save sees an ordinary write error.
    void (*previousHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::u16string failure;
    const bool saved = SaveImageFile(path, metadata, full, &failure);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved) << name;
    EXPECT_FALSE(failure.empty()) << name;
    // The original must be untouched and the file count unchanged: no temporary file is left
    // behind.
    EXPECT_TRUE(Read(path) == before) << name;
    EXPECT_EQ(FileCount(), files) << name;
  }
}

}  // namespace image_file_metadata_test
