// Photos whose pixels are stored turned or mirrored, with the orientation tag that tells a viewer how to show them:
// the program works on the picture as shown and writes it back so that a viewer shows the result the same way.
#include <tiffio.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/codecs/byte_order.h"
#include "platform/codecs/testing/tiff_fixture.h"
#include "standalone/files/image_file.h"
#include "standalone/files/png_chunks.h"
#include "standalone/files/testing/image_file_fixture.h"

namespace image_file_orientation_test {

using vl::testing::ImageFileTest;
using vl::testing::TiffFixture;

// The picture as shown: 4 x 2 blocks of 8 x 8 pixels in distinct colours, so that every turn and mirror shows.
constexpr int kShownWidth = 32, kShownHeight = 16;

std::array<int, 3> ShownRgb(int x, int y) {
  const int bx = x / 8, by = y / 8;
  return {40 + 50 * bx, 60 + 80 * by, 200 - 40 * bx - 30 * by};
}

// Where a viewer takes the shown pixel (x, y) from in the stored pixels, for each orientation: the TIFF table's
// "0th row" and "0th column" read as positions.
void StoredPosition(int orientation, int x, int y, int& storedX, int& storedY) {
  const int w = kShownWidth, h = kShownHeight;
  switch (orientation) {
    case 2: storedX = w - 1 - x; storedY = y; break;
    case 3: storedX = w - 1 - x; storedY = h - 1 - y; break;
    case 4: storedX = x; storedY = h - 1 - y; break;
    case 5: storedX = y; storedY = x; break;
    case 6: storedX = y; storedY = w - 1 - x; break;
    case 7: storedX = h - 1 - y; storedY = w - 1 - x; break;
    case 8: storedX = h - 1 - y; storedY = x; break;
    default: storedX = x; storedY = y; break;
  }
}

bool IsTransposed(int orientation) { return orientation >= 5; }

// Stored pixels as rows of red, green, blue samples of 8 or 16 bits, top row first.
struct Stored {
  int width = 0, height = 0, bytesPerSample = 1;
  std::vector<uint8_t> rgb;
  int Sample(int x, int y, int c) const {
    const size_t at = (static_cast<size_t>(y) * width + x) * 3 + c;
    if (bytesPerSample == 1) return rgb[at];
    uint16_t value;
    std::memcpy(&value, rgb.data() + 2 * at, 2);
    return value;
  }
};

Stored StoredFor(int orientation, int bytesPerSample) {
  Stored stored;
  stored.width = IsTransposed(orientation) ? kShownHeight : kShownWidth;
  stored.height = IsTransposed(orientation) ? kShownWidth : kShownHeight;
  stored.bytesPerSample = bytesPerSample;
  stored.rgb.resize(static_cast<size_t>(stored.width) * stored.height * 3 * bytesPerSample);
  for (int y = 0; y < kShownHeight; ++y)
    for (int x = 0; x < kShownWidth; ++x) {
      int sx = 0, sy = 0;
      StoredPosition(orientation, x, y, sx, sy);
      const std::array<int, 3> rgb = ShownRgb(x, y);
      for (int c = 0; c < 3; ++c) {
        const size_t at = (static_cast<size_t>(sy) * stored.width + sx) * 3 + c;
        if (bytesPerSample == 1) {
          stored.rgb[at] = static_cast<uint8_t>(rgb[c]);
        } else {
          const uint16_t value = static_cast<uint16_t>(rgb[c] * 257);
          std::memcpy(stored.rgb.data() + 2 * at, &value, 2);
        }
      }
    }
  return stored;
}

// The stored pixels as a viewer shows them with the orientation: the same as the picture, sample for sample
// (within `tolerance` at block centres for a lossy format).
void ExpectShownAsThePicture(const Stored& stored, int orientation, int tolerance, const std::string& name) {
  ASSERT_EQ(stored.width, IsTransposed(orientation) ? kShownHeight : kShownWidth) << name;
  const int scale = stored.bytesPerSample == 2 ? 257 : 1;
  for (int y = 0; y < kShownHeight; ++y)
    for (int x = 0; x < kShownWidth; ++x) {
      if (tolerance > 0 && (x % 8 != 4 || y % 8 != 4)) continue;
      int sx = 0, sy = 0;
      StoredPosition(orientation, x, y, sx, sy);
      for (int c = 0; c < 3; ++c)
        ASSERT_NEAR(stored.Sample(sx, sy, c), ShownRgb(x, y)[c] * scale, tolerance * scale)
            << name << " at " << x << "," << y << " channel " << c;
    }
}

void WriteTiff(const std::string& path, const Stored& stored, int orientation) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, stored.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, stored.height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8 * stored.bytesPerSample);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, stored.height);
  const size_t rowBytes = static_cast<size_t>(stored.width) * 3 * stored.bytesPerSample;
  for (int y = 0; y < stored.height; ++y) {
    std::vector<uint8_t> row(stored.rgb.begin() + rowBytes * y, stored.rgb.begin() + rowBytes * (y + 1));
    ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), y, 0), 1);
  }
  TIFFClose(tiff);
}

// A file's stored pixels as red, green, blue rows, as any decoder delivers them before orientation.
Stored ReadStored(const std::string& path) {
  Stored stored;
  const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
  FIBITMAP* bitmap = FreeImage_Load(format, path.c_str(), format == FIF_JPEG ? JPEG_ACCURATE : 0);
  if (!bitmap) return stored;
  stored.width = static_cast<int>(FreeImage_GetWidth(bitmap));
  stored.height = static_cast<int>(FreeImage_GetHeight(bitmap));
  stored.bytesPerSample = FreeImage_GetImageType(bitmap) == FIT_RGB16 ? 2 : 1;
  stored.rgb.resize(static_cast<size_t>(stored.width) * stored.height * 3 * stored.bytesPerSample);
  for (int y = 0; y < stored.height; ++y) {
    const uint8_t* line = FreeImage_GetScanLine(bitmap, stored.height - 1 - y);
    for (int x = 0; x < stored.width; ++x)
      for (int c = 0; c < 3; ++c) {
        const size_t at = (static_cast<size_t>(y) * stored.width + x) * 3 + c;
        if (stored.bytesPerSample == 2) {
          std::memcpy(stored.rgb.data() + 2 * at, line + 6 * x + 2 * c, 2);
        } else {
          stored.rgb[at] = line[3 * x + (c == 0 ? FI_RGBA_RED : c == 1 ? FI_RGBA_GREEN : FI_RGBA_BLUE)];
        }
      }
  }
  FreeImage_Unload(bitmap);
  return stored;
}

// The orientation in a PNG's eXIf or a WebP's EXIF chunk, read as a viewer does: the first directory's tag 274.
int ChunkOrientation(const std::string& file, bool png) {
  const size_t chunk = file.find(png ? "eXIf" : "EXIF");
  if (chunk == std::string::npos) return 1;
  const uint8_t* exif = reinterpret_cast<const uint8_t*>(file.data()) + chunk + (png ? 4 : 8);
  const bool little = exif[0] == 'I';
  const uint8_t* directory = exif + ReadUInt32(exif + 4, little);
  for (int i = 0; i < ReadUInt16(directory, little); ++i) {
    const uint8_t* entry = directory + 2 + 12 * i;
    if (ReadUInt16(entry, little) == 274) return ReadUInt16(entry + 8, little);
  }
  return 1;
}

// The orientation a viewer reads from the written file.
int ReadOrientation(const std::string& path) {
  const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
  if (format == FIF_PNG || format == FIF_WEBP) {
    std::ifstream in(path, std::ios::binary);
    return ChunkOrientation(std::string(std::istreambuf_iterator<char>(in), {}), format == FIF_PNG);
  }
  if (FreeImage_GetFileType(path.c_str(), 0) == FIF_TIFF) {
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff) return 0;
    uint16_t orientation = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    TIFFClose(tiff);
    return orientation;
  }
  FIBITMAP* bitmap = FreeImage_Load(FIF_JPEG, path.c_str(), 0);
  FITAG* tag = nullptr;
  int orientation = 1;
  if (bitmap && FreeImage_GetMetadata(FIMD_EXIF_MAIN, bitmap, "Orientation", &tag) && tag)
    orientation = *static_cast<const uint16_t*>(FreeImage_GetTagValue(tag));
  if (bitmap) FreeImage_Unload(bitmap);
  return orientation;
}

class ImageFileOrientationTest : public ImageFileTest {
 protected:
  // A photo of the format whose stored pixels and tag show the picture.
  std::u16string MakePhoto(const std::string& kind, int orientation) {
    const char* extension = kind == "jpeg" ? ".jpg" : kind == "png" ? ".png" : kind == "webp" ? ".webp" : ".tif";
    const std::u16string path = Path((kind + std::to_string(orientation) + extension).c_str());
    const std::string file = vl::text::Utf16ToUtf8(path);
    const Stored stored = StoredFor(orientation, kind == "tiff16" ? 2 : 1);
    const TiffFixture tiff(orientation % 2 == 0);
    const std::vector<uint8_t> exif = tiff.Build({tiff.Short(274, uint16_t(orientation))});
    if (kind == "jpeg" || kind == "png" || kind == "webp") {
      const FREE_IMAGE_FORMAT format = kind == "jpeg" ? FIF_JPEG : kind == "png" ? FIF_PNG : FIF_WEBP;
      SaveBitmap(MakeBitmap(FIT_BITMAP, stored.width, stored.height, 24,
                            [&](int x, int line, int c) {
                              const int channel = c == FI_RGBA_RED ? 0 : c == FI_RGBA_GREEN ? 1 : 2;
                              return stored.Sample(x, stored.height - 1 - line, channel);
                            }),
                 format, path, kind == "jpeg" ? 95 | JPEG_SUBSAMPLING_444 : kind == "webp" ? WEBP_LOSSLESS : 0);
      const std::string bytes = Read(path);
      if (kind == "jpeg") {
        Write(path, vl::testing::WithExifSegment(bytes, exif));
      } else if (kind == "webp") {
        // The extended header that announces an Exif chunk, the picture, then the Exif chunk.
        std::string extended = std::string("VP8X\x0A\0\0\0\x08\0\0\0", 12) + std::string(6, '\0');
        WriteUInt32(reinterpret_cast<uint8_t*>(extended.data()) + 12, static_cast<uint32_t>(stored.width - 1), true);
        WriteUInt32(reinterpret_cast<uint8_t*>(extended.data()) + 15, static_cast<uint32_t>(stored.height - 1), true);
        std::string exifChunk = "EXIF" + std::string(4, '\0') + std::string(exif.begin(), exif.end());
        WriteUInt32(reinterpret_cast<uint8_t*>(exifChunk.data()) + 4, static_cast<uint32_t>(exif.size()), true);
        if (exif.size() & 1) exifChunk.push_back('\0');
        std::string webp = "RIFF" + std::string(4, '\0') + "WEBP" + extended + bytes.substr(12) + exifChunk;
        WriteUInt32(reinterpret_cast<uint8_t*>(webp.data()) + 4, static_cast<uint32_t>(webp.size() - 8), true);
        Write(path, webp);
      } else {
        // The eXIf chunk right behind the header chunk.
        std::string chunk = std::string(4, '\0') + "eXIf" + std::string(exif.begin(), exif.end()) + std::string(4, '\0');
        WriteUInt32(reinterpret_cast<uint8_t*>(chunk.data()), static_cast<uint32_t>(exif.size()), false);
        WriteUInt32(reinterpret_cast<uint8_t*>(chunk.data()) + chunk.size() - 4,
                    PngCrc({reinterpret_cast<const uint8_t*>(chunk.data()) + 4, chunk.size() - 8}), false);
        Write(path, bytes.substr(0, 33) + chunk + bytes.substr(33));
      }
    } else {
      WriteTiff(file, stored, orientation);
    }
    return path;
  }
};

TEST_F(ImageFileOrientationTest, EveryOrientationIsShownUprightAndWrittenBackAsAViewerShowsIt) {
  // A WebP's Exif block is not written back: its picture is written upright.
  for (const std::string kind : {"jpeg", "png", "webp", "tiff8", "tiff16"}) {
    const int tolerance = kind == "jpeg" ? 8 : 0;
    for (int orientation = 1; orientation <= 8; ++orientation) {
      const std::string name = kind + " orientation " + std::to_string(orientation);
      const std::u16string path = MakePhoto(kind, orientation);
      const std::string file = vl::text::Utf16ToUtf8(path);
      ExpectShownAsThePicture(ReadStored(file), ReadOrientation(file), tolerance, name + " (fixture)");

      CImageFileMetadata metadata;
      CSharedPixelBuffer full;
      ASSERT_TRUE(LoadImageFile(path, metadata, full, false, 0)) << name;
      ASSERT_EQ(full.GetWidth(), kShownWidth) << name;
      ASSERT_EQ(full.GetHeight(), kShownHeight) << name;
      for (int y = 4; y < kShownHeight; y += 8)
        for (int x = 4; x < kShownWidth; x += 8) {
          const uint8_t* row = full.ReadRow(y);
          for (int c = 0; c < 3; ++c) {
            const int sample = full.GetBytesPerSample() == 2 ? reinterpret_cast<const uint16_t*>(row)[3 * x + c] / 257
                                                             : row[3 * x + (2 - c)];
            EXPECT_NEAR(sample, ShownRgb(x, y)[c], tolerance) << name << " upright at " << x << "," << y;
          }
        }

      std::u16string failure;
      ASSERT_TRUE(SaveImageFile(path, metadata, full, &failure)) << name << ": " << vl::text::Utf16ToUtf8(failure);
      ExpectShownAsThePicture(ReadStored(file), ReadOrientation(file), tolerance, name + " (written)");
    }
  }
}

}  // namespace image_file_orientation_test
