// TIFF files read and written straight by libtiff must give what FreeImage's path gives: the same pixels, alpha,
// grey flag, orientation and profile when read, the same bytes when written, and the same verdict on a damaged file.
#include "platform/codecs/tiff_codec.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/codecs/byte_order.h"
#include "platform/gfx/color_transform.h"
#include "platform/gfx/test_support.h"
#include "platform/text/utf.h"
#include "standalone/files/image_file.h"
#include "standalone/files/testing/fast_codec_fixture.h"

namespace tiff_codec_test {

using vl::testing::FastCodecTest;

// Smooth shading with a grain and a few sharp bars: the predictor and LZW have work, and a turn or mirror shows.
int Sample(int x, int y, int c, int bits) {
  const int grain = ((x * 7 + y * 13 + c * 5) ^ (x * y)) & 31;
  const int bar = (x / 9 + y / 5) % 3 == 0 ? 90 : 0;
  const int value = x * 3 + y * 2 + c * 60 + grain + bar;
  return bits == 16 ? (value * 197 + c * 4099) & 0xFFFF : value & 255;
}

// One grey profile for every photo (a profile made anew carries the time it was made).
const std::vector<uint8_t>& GreyProfile() {
  static const std::vector<uint8_t> profile = vl::gfx::testing::GrayProfile();
  return profile;
}

const std::vector<uint8_t>& GreyProfileAsRgb() {
  static const std::vector<uint8_t> profile = vl::gfx::ColorProfile::FromMemory(GreyProfile()).RgbProfileOfGrey();
  return profile;
}

struct Photo {
  const char* name;
  int bits, samples;
  uint16_t compression = COMPRESSION_LZW;
  uint16_t orientation = 1;
  // A colour profile of the photo's kind: grey, or a wide-gamut RGB one (or ownProfile).
  bool profile = false;
  int width = 61, height = 37;
  uint32_t rowsPerStrip = 8;
  uint16_t predictor = PREDICTOR_HORIZONTAL;
  bool bigEndian = false;
  uint16_t planar = PLANARCONFIG_CONTIG;
  // The fast path reads it (otherwise FreeImage's path does, and the two must still agree).
  bool taken = true;
  // How the colour of a picture with alpha is stored: straight, or multiplied by the alpha (the shading times the
  // alpha, so never above it).
  uint16_t alphaKind = EXTRASAMPLE_UNASSALPHA;
  // The alpha is opaque everywhere instead of shaded.
  bool opaque = false;
  // Square tiles of this side instead of strips (0).
  uint32_t tileSide = 0;
  // The colour profile in place of the one of the photo's kind.
  const std::vector<uint8_t>* ownProfile = nullptr;
};

// libtiff starts a directory or a value on a word boundary by seeking past one byte. Where that byte is never
// written, FreeImage's memory stream leaves whatever its heap held there; the fast writer's stream makes it zero.
// Everything else must be the same byte for byte.
bool SameButForPadding(const std::string& fast, const std::string& plain) {
  if (fast.size() != plain.size()) return false;
  for (size_t at = 0; at < fast.size(); ++at)
    if (fast[at] != plain[at] && (fast[at] != 0 || at % 2 == 0)) return false;
  return true;
}

// Whether the photo's last sample is its alpha: grey with alpha, or RGBA.
bool HasAlpha(const Photo& photo) { return photo.samples == 2 || photo.samples == 4; }

int StoredSample(const Photo& photo, int x, int y, int c) {
  const int max = photo.bits == 16 ? 65535 : 255;
  const int alpha = photo.opaque ? max : Sample(x, y, 3, photo.bits);
  if (HasAlpha(photo) && c == photo.samples - 1) return alpha;
  const int value = Sample(x, y, c, photo.bits);
  if (!HasAlpha(photo) || photo.alphaKind != EXTRASAMPLE_ASSOCALPHA) return value;
  return static_cast<int>((int64_t{value} * alpha + max / 2) / max);
}

class FastTiffTest : public FastCodecTest {
 protected:
  std::u16string Make(const Photo& photo) {
    const std::u16string path = Path(photo.name);
    TIFF* tiff = TIFFOpen(vl::text::Utf16ToUtf8(path).c_str(), photo.bigEndian ? "wb" : "wl");
    EXPECT_NE(tiff, nullptr);
    if (!tiff) return path;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, photo.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, photo.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, photo.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, photo.samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photo.samples <= 2 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    if (HasAlpha(photo)) {
      const uint16_t extra[1] = {photo.alphaKind};
      TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, photo.planar);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, photo.orientation);
    if (photo.tileSide > 0) {
      TIFFSetField(tiff, TIFFTAG_TILEWIDTH, photo.tileSide);
      TIFFSetField(tiff, TIFFTAG_TILELENGTH, photo.tileSide);
    } else {
      TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, photo.rowsPerStrip);
    }
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, photo.compression);
    if (photo.compression == COMPRESSION_LZW || photo.compression == COMPRESSION_ADOBE_DEFLATE)
      TIFFSetField(tiff, TIFFTAG_PREDICTOR, photo.predictor);
    if (photo.profile) {
      const std::vector<uint8_t> profile = photo.ownProfile     ? *photo.ownProfile
                                           : photo.samples <= 2 ? GreyProfile()
                                                                : vl::gfx::testing::WideGamutDisplayProfile();
      TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(profile.size()), profile.data());
    }
    const bool separate = photo.planar == PLANARCONFIG_SEPARATE;
    const int bytes = photo.bits / 8, perPixel = separate ? 1 : photo.samples;
    // The stored bytes of a plane, or of all samples side by side, `width` pixels from (x, y) on; past the picture's
    // edge (in a tile) they are zero.
    const auto fill = [&](std::vector<uint8_t>& piece, int plane, int fromX, int y, int width) {
      std::fill(piece.begin(), piece.end(), 0);
      for (int x = fromX; x < std::min(fromX + width, photo.width) && y < photo.height; ++x)
        for (int c = 0; c < perPixel; ++c) {
          const int value = StoredSample(photo, x, y, separate ? plane : c);
          const size_t at = (static_cast<size_t>(x - fromX) * perPixel + c) * bytes;
          const auto sample = static_cast<uint16_t>(value);
          if (bytes == 2)
            std::memcpy(&piece[at], &sample, 2);
          else
            piece[at] = static_cast<uint8_t>(value);
        }
    };
    for (int plane = 0; plane < (separate ? photo.samples : 1); ++plane) {
      if (photo.tileSide == 0) {
        std::vector<uint8_t> row(static_cast<size_t>(photo.width) * perPixel * bytes);
        for (int y = 0; y < photo.height; ++y) {
          fill(row, plane, 0, y, photo.width);
          EXPECT_EQ(TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), static_cast<uint16_t>(plane)), 1);
        }
        continue;
      }
      const int side = static_cast<int>(photo.tileSide);
      const size_t tileRowBytes = static_cast<size_t>(side) * perPixel * bytes;
      std::vector<uint8_t> tile(tileRowBytes * side), row(tileRowBytes);
      for (int tileY = 0; tileY < photo.height; tileY += side)
        for (int tileX = 0; tileX < photo.width; tileX += side) {
          for (int y = 0; y < side; ++y) {
            fill(row, plane, tileX, tileY + y, side);
            std::copy(row.begin(), row.end(), tile.begin() + static_cast<ptrdiff_t>(tileRowBytes * y));
          }
          EXPECT_GT(TIFFWriteTile(tiff, tile.data(), static_cast<uint32_t>(tileX), static_cast<uint32_t>(tileY), 0,
                                  static_cast<uint16_t>(plane)),
                    0);
        }
    }
    TIFFClose(tiff);
    return path;
  }

  static void ExpectSameBuffers(const CSharedPixelBuffer& fast, const CSharedPixelBuffer& plain,
                                const std::string& name) {
    ASSERT_EQ(fast.IsEmpty(), plain.IsEmpty()) << name;
    ASSERT_EQ(fast.GetWidth(), plain.GetWidth()) << name;
    ASSERT_EQ(fast.GetHeight(), plain.GetHeight()) << name;
    ASSERT_EQ(fast.GetBytesPerSample(), plain.GetBytesPerSample()) << name;
    ASSERT_EQ(fast.GetChannels(), plain.GetChannels()) << name;
    const size_t rowBytes = static_cast<size_t>(fast.GetWidth()) * fast.GetChannels() * fast.GetBytesPerSample();
    for (int row = 0; row < fast.GetHeight(); ++row)
      ASSERT_EQ(std::memcmp(fast.ReadRow(row), plain.ReadRow(row), rowBytes), 0) << name << " row " << row;
  }

  static void ExpectSame(const Loaded& fast, const Loaded& plain, const std::string& name) {
    ASSERT_TRUE(fast.ok && plain.ok) << name;
    ExpectSameBuffers(fast.pixels, plain.pixels, name);
    ExpectSameBuffers(fast.metadata.GetAlpha(), plain.metadata.GetAlpha(), name + " alpha");
    EXPECT_EQ(fast.metadata.IsGrey(), plain.metadata.IsGrey()) << name;
    EXPECT_EQ(fast.metadata.GetOrientation(), plain.metadata.GetOrientation()) << name;
    EXPECT_EQ(fast.metadata.GetProfile(), plain.metadata.GetProfile()) << name;
  }

  static TiffDecodeOutcome DecodeDirectly(const std::string& bytes, uint16_t orientation) {
    CTiffPicture picture;
    return DecodeTiff({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, orientation, kMaxImagePixels,
                      picture);
  }
};

TEST_F(FastTiffTest, ReadsAndWritesWhatFreeImageDoes) {
  const Photo photos[] = {
      {"rgb16.tif", 16, 3},
      {"rgb8.tif", 8, 3},
      {"rgba16.tif", 16, 4, COMPRESSION_LZW, 1, true},
      {"rgba8.tif", 8, 4, COMPRESSION_ADOBE_DEFLATE},
      {"grey16.tif", 16, 1, COMPRESSION_NONE},
      {"grey8.tif", 8, 1, COMPRESSION_PACKBITS},
      {"big_endian16.tif", 16, 3, COMPRESSION_LZW, 1, false, 61, 37, 5, PREDICTOR_NONE, true},
      {"one_strip.tif", 16, 3, COMPRESSION_NONE, 1, true, 61, 37, 37},
      {"turned2.tif", 16, 3, COMPRESSION_LZW, 2},
      {"turned3.tif", 8, 4, COMPRESSION_LZW, 3},
      {"turned4.tif", 16, 1, COMPRESSION_LZW, 4},
      {"turned5.tif", 8, 3, COMPRESSION_LZW, 5, true},
      {"turned6.tif", 16, 4, COMPRESSION_LZW, 6},
      {"turned7.tif", 8, 1, COMPRESSION_LZW, 7},
      {"turned8.tif", 16, 3, COMPRESSION_LZW, 8},
      // Several runs of strips, coded on several threads.
      {"large_turned6.tif", 16, 3, COMPRESSION_LZW, 6, true, 300, 280, 1},
      {"large_rgba8.tif", 8, 4, COMPRESSION_LZW, 1, false, 320, 240, 3},
      {"planes.tif", 16, 3, COMPRESSION_LZW, 1, false, 61, 37, 8, PREDICTOR_HORIZONTAL, false,
       PLANARCONFIG_SEPARATE, false},
  };
  for (const Photo& photo : photos) {
    const std::u16string path = Make(photo);
    const Loaded fast = Load(path, true), plain = Load(path, false);
    ExpectSame(fast, plain, photo.name);
    // The comparison means something only when the fast path took the photo.
    EXPECT_EQ(DecodeDirectly(Read(path), fast.metadata.GetOrientation()) == TiffDecodeOutcome::kDecoded, photo.taken)
        << photo.name;

    // Both writers from the same pixels, each over a copy of the file: the same bytes, which read back as written.
    const auto [fastBytes, plainBytes] = WrittenBothWays(path, photo.name, fast.pixels);
    EXPECT_TRUE(SameButForPadding(fastBytes, plainBytes)) << photo.name;
    ExpectSame(Load(Path((std::string("fast_") + photo.name).c_str()), true), Load(path, false),
               std::string(photo.name) + " written");
  }
}

// The first picture of a TIFF file as stored in interleaved strips: its samples row after row, how many a pixel has,
// the kind of its extra sample (none: 0) and its colour profile.
struct StoredPicture {
  std::vector<int> samples;
  uint16_t samplesPerPixel = 0;
  uint16_t alphaKind = 0;
  std::vector<uint8_t> profile;
};

StoredPicture ReadStoredPicture(const std::u16string& path) {
  StoredPicture picture;
  TIFF* tiff = TIFFOpen(vl::text::Utf16ToUtf8(path).c_str(), "r");
  if (!tiff) return picture;
  uint32_t height = 0, profileSize = 0;
  uint16_t bits = 0, extraCount = 0;
  const uint16_t* extraKinds = nullptr;
  const void* profile = nullptr;
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &picture.samplesPerPixel);
  if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) && extraCount == 1)
    picture.alphaKind = extraKinds[0];
  if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &profileSize, &profile) && profile)
    picture.profile.assign(static_cast<const uint8_t*>(profile), static_cast<const uint8_t*>(profile) + profileSize);
  std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tiff)));
  for (uint32_t y = 0; y < height; ++y) {
    if (TIFFReadScanline(tiff, row.data(), y, 0) != 1) break;
    for (size_t at = 0; at < row.size(); at += bits / 8) {
      uint16_t sample = row[at];
      if (bits == 16) std::memcpy(&sample, &row[at], 2);
      picture.samples.push_back(sample);
    }
  }
  TIFFClose(tiff);
  return picture;
}

// A file that stores its colour multiplied by its alpha: both paths read the colour straight (divided by the alpha,
// to the nearest level), and a save with nothing retouched stores the file's own samples again, marked as they were.
// Opaque colour is the same either way: such a file is written as any other.
TEST_F(FastTiffTest, ColourStoredMultipliedByAlphaIsReadStraightAndSavedAsStored) {
  const auto associated = [](Photo photo, bool opaque) {
    photo.alphaKind = EXTRASAMPLE_ASSOCALPHA;
    photo.opaque = opaque;
    return photo;
  };
  const Photo photos[] = {
      associated({"associated8.tif", 8, 4}, false),
      associated({"associated16.tif", 16, 4, COMPRESSION_ADOBE_DEFLATE}, false),
      associated({"associated_opaque8.tif", 8, 4}, true),
      associated({"associated_opaque16.tif", 16, 4}, true),
      // Several runs of strips, coded on several threads.
      associated({"large_associated16.tif", 16, 4, COMPRESSION_LZW, 1, false, 320, 240, 3}, false),
  };
  for (const Photo& photo : photos) {
    const std::u16string path = Make(photo);
    const Loaded fast = Load(path, true), plain = Load(path, false);
    ExpectSame(fast, plain, photo.name);
    ASSERT_EQ(DecodeDirectly(Read(path), 1), TiffDecodeOutcome::kDecoded) << photo.name;

    const int bytes = photo.bits / 8, max = photo.bits == 16 ? 65535 : 255;
    for (int y = 0; y < photo.height; ++y)
      for (int x = 0; x < photo.width; ++x) {
        const int alpha = StoredSample(photo, x, y, 3);
        for (int c = 0; c < 3; ++c) {
          const int stored = StoredSample(photo, x, y, c);
          const int expected = alpha == 0 ? 0 : static_cast<int>(std::floor(double(stored) * max / alpha + 0.5));
          // 8-bit pixels are blue-green-red.
          const uint8_t* at = fast.pixels.ReadRow(y) + (3 * x + (bytes == 1 ? 2 - c : c)) * bytes;
          uint16_t read = *at;
          if (bytes == 2) std::memcpy(&read, at, 2);
          ASSERT_EQ(read, expected) << photo.name << " pixel " << x << "," << y << " channel " << c;
        }
      }

    const auto [fastBytes, plainBytes] = WrittenBothWays(path, photo.name, fast.pixels);
    const StoredPicture original = ReadStoredPicture(path);
    const StoredPicture written = ReadStoredPicture(Path((std::string("fast_") + photo.name).c_str()));
    EXPECT_EQ(written.samples, original.samples) << photo.name;
    EXPECT_EQ(written.alphaKind, photo.opaque ? EXTRASAMPLE_UNASSALPHA : EXTRASAMPLE_ASSOCALPHA) << photo.name;
    if (photo.opaque) {
      EXPECT_TRUE(SameButForPadding(fastBytes, plainBytes)) << photo.name;
    } else {
      // FreeImage's writer, taken only when the straight one cannot write, stores the straight colour as such.
      ExpectSameBuffers(Load(Path((std::string("plain_") + photo.name).c_str()), true).pixels, fast.pixels,
                        std::string(photo.name) + " written by FreeImage");
    }
  }
}

// Grey with alpha, which FreeImage's loader takes for grey with a palette's transparency (its alpha then comes from a
// table by the grey level), is read as grey with its own alpha, the grey straight where it is stored multiplied; and
// a save with nothing retouched writes it back as it was stored: grey with alpha in two samples of its depth, its
// extra sample of the same kind, in its stored orientation, with its grey profile.
TEST_F(FastTiffTest, GreyWithAlphaKeepsItsAlpha) {
  // Grey with alpha of either depth, straight or multiplied, in strips or tiles, interleaved or in planes.
  struct Layout {
    const char* name;
    int bits;
    uint16_t alphaKind, planar;
    uint32_t tileSide;
    uint16_t orientation = 1;
  };
  constexpr uint16_t kStraight = EXTRASAMPLE_UNASSALPHA, kMultiplied = EXTRASAMPLE_ASSOCALPHA;
  constexpr uint16_t kInterleaved = PLANARCONFIG_CONTIG, kPlanes = PLANARCONFIG_SEPARATE;
  const Layout layouts[] = {
      {"grey_alpha8.tif", 8, kStraight, kInterleaved, 0},
      {"grey_associated16.tif", 16, kMultiplied, kInterleaved, 0},
      {"grey_alpha_tiles8.tif", 8, kStraight, kInterleaved, 16},
      {"grey_associated_tiles16.tif", 16, kMultiplied, kInterleaved, 32},
      {"grey_associated_planes8.tif", 8, kMultiplied, kPlanes, 0},
      {"grey_alpha_planes16.tif", 16, kStraight, kPlanes, 0},
      {"grey_associated_tiled_planes8.tif", 8, kMultiplied, kPlanes, 16, 6},
      {"grey_alpha_tiled_planes16.tif", 16, kStraight, kPlanes, 16},
      // One tile larger than the picture, turned.
      {"grey_alpha_one_tile16.tif", 16, kStraight, kInterleaved, 64, 3},
  };
  for (const Layout& layout : layouts) {
    Photo photo{layout.name, layout.bits, 2};
    photo.alphaKind = layout.alphaKind;
    photo.planar = layout.planar;
    photo.tileSide = layout.tileSide;
    photo.orientation = layout.orientation;
    photo.rowsPerStrip = 5;
    photo.profile = true;
    const std::u16string path = Make(photo);
    const Loaded fast = Load(path, true);
    ASSERT_TRUE(fast.ok) << photo.name << ": " << vl::text::Utf16ToUtf8(fast.failure);
    EXPECT_TRUE(fast.metadata.IsGrey()) << photo.name;
    const CSharedPixelBuffer& alpha = fast.metadata.GetAlpha();
    ASSERT_FALSE(alpha.IsEmpty()) << photo.name;

    std::u16string failure;
    ASSERT_TRUE(SaveImageFile(path, fast.metadata, fast.pixels, &failure)) << vl::text::Utf16ToUtf8(failure);
    const StoredPicture written = ReadStoredPicture(path);
    std::vector<int> stored;
    for (int y = 0; y < photo.height; ++y)
      for (int x = 0; x < photo.width; ++x)
        for (int c = 0; c < 2; ++c) stored.push_back(StoredSample(photo, x, y, c));
    EXPECT_EQ(written.samplesPerPixel, 2) << photo.name;
    EXPECT_EQ(written.alphaKind, photo.alphaKind) << photo.name;
    EXPECT_TRUE(written.samples == stored) << photo.name;
    EXPECT_EQ(written.profile, GreyProfile()) << photo.name;
    // Where the fast writer cannot take the picture, FreeImage's writes it as colour with alpha: with the RGB profile
    // that gives its equal channels the grey's tones, never without a profile.
    const Loaded saved = Load(path, true);
    ASSERT_TRUE(saved.ok) << photo.name;
    SetFastImageCodecsForTesting(false);
    ASSERT_TRUE(SaveImageFile(path, saved.metadata, saved.pixels, &failure)) << vl::text::Utf16ToUtf8(failure);
    SetFastImageCodecsForTesting(true);
    const StoredPicture asColour = ReadStoredPicture(path);
    EXPECT_EQ(asColour.samplesPerPixel, 4) << photo.name;
    EXPECT_EQ(asColour.profile, GreyProfileAsRgb()) << photo.name;

    if (photo.orientation != 1) {
      // Turned as the same picture in interleaved strips is.
      Photo strips = photo;
      const std::string stripsName = std::string("strips_") + photo.name;
      strips.name = stripsName.c_str();
      strips.planar = PLANARCONFIG_CONTIG;
      strips.tileSide = 0;
      const Loaded expected = Load(Make(strips), true);
      ExpectSameBuffers(fast.pixels, expected.pixels, photo.name);
      ExpectSameBuffers(alpha, expected.metadata.GetAlpha(), std::string(photo.name) + " alpha");
      continue;
    }
    const int bytes = photo.bits / 8, max = photo.bits == 16 ? 65535 : 255;
    const auto at = [bytes](const uint8_t* row, int index) {
      uint16_t sample = row[index * bytes];
      if (bytes == 2) std::memcpy(&sample, row + index * 2, 2);
      return static_cast<int>(sample);
    };
    for (int y = 0; y < photo.height; ++y)
      for (int x = 0; x < photo.width; ++x) {
        const int stored = StoredSample(photo, x, y, 0), opacity = StoredSample(photo, x, y, 1);
        const bool multiplied = photo.alphaKind == EXTRASAMPLE_ASSOCALPHA;
        const int grey = !multiplied    ? stored
                         : opacity == 0 ? 0
                                        : static_cast<int>(std::floor(double(stored) * max / opacity + 0.5));
        ASSERT_EQ(at(alpha.ReadRow(y), x), opacity) << photo.name << " pixel " << x << "," << y;
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(at(fast.pixels.ReadRow(y), 3 * x + c), grey) << photo.name << " pixel " << x << "," << y;
      }
  }
}

// A grey profile that gives no RGB one (LittleCMS cannot follow its tones) is not left out where FreeImage's writer
// takes grey with alpha as colour: the save is refused with the reason, and the file stays as it was.
TEST_F(FastTiffTest, GreyWithAlphaWhoseProfileGivesNoRgbOneIsNotWrittenWithoutIt) {
  const std::vector<uint8_t> toneless = vl::gfx::testing::GrayProfile(1.0, vl::gfx::testing::GreyTones::kNone);
  Photo photo{"grey_alpha_toneless.tif", 8, 2};
  photo.profile = true;
  photo.ownProfile = &toneless;
  const std::u16string path = Make(photo);
  const Loaded loaded = Load(path, true);
  ASSERT_TRUE(loaded.ok) << vl::text::Utf16ToUtf8(loaded.failure);
  ASSERT_EQ(loaded.metadata.GetProfile(), toneless);
  const std::string before = Read(path);
  SetFastImageCodecsForTesting(false);
  std::u16string failure;
  EXPECT_FALSE(SaveImageFile(path, loaded.metadata, loaded.pixels, &failure));
  EXPECT_EQ(vl::text::Utf16ToUtf8(failure),
            "the photo's grey colour profile gives no RGB one for its pixels, which this format takes as colour");
  EXPECT_EQ(Read(path), before);
}

// A preview of grey with alpha shows the grey the photo opens with (16 bits by their high bytes), also where
// FreeImage's loader cannot read the picture (tiles; 16 bits in tiled planes) or would show multiplied grey as stored.
TEST_F(FastTiffTest, APreviewOfGreyWithAlphaShowsItsGrey) {
  Photo tiles8{"preview_grey_alpha_tiles8.tif", 8, 2};
  tiles8.tileSide = 16;
  Photo tiledPlanes16{"preview_grey_alpha_tiled_planes16.tif", 16, 2};
  tiledPlanes16.tileSide = 16;
  tiledPlanes16.planar = PLANARCONFIG_SEPARATE;
  Photo associated8{"preview_grey_associated8.tif", 8, 2};
  associated8.orientation = 6;
  for (Photo* photo : {&tiles8, &tiledPlanes16, &associated8}) photo->alphaKind = EXTRASAMPLE_ASSOCALPHA;
  for (const Photo& photo : {tiles8, tiledPlanes16, associated8}) {
    const std::u16string path = Make(photo);
    const Loaded full = Load(path, true), preview = Load(path, true, 128);
    ASSERT_TRUE(full.ok && preview.ok) << photo.name << ": " << vl::text::Utf16ToUtf8(preview.failure);
    EXPECT_TRUE(preview.metadata.IsGrey()) << photo.name;
    EXPECT_TRUE(preview.metadata.GetAlpha().IsEmpty()) << photo.name;
    ASSERT_EQ(preview.pixels.GetWidth(), full.pixels.GetWidth()) << photo.name;
    ASSERT_EQ(preview.pixels.GetHeight(), full.pixels.GetHeight()) << photo.name;
    ASSERT_EQ(preview.pixels.GetBytesPerSample(), 1) << photo.name;
    const int bytes = photo.bits / 8;
    std::vector<int> shown, expected;
    for (int y = 0; y < full.pixels.GetHeight(); ++y)
      for (int x = 0; x < full.pixels.GetWidth(); ++x) {
        uint16_t grey = full.pixels.ReadRow(y)[3 * x * bytes];
        if (bytes == 2) std::memcpy(&grey, full.pixels.ReadRow(y) + 6 * x, 2);
        expected.push_back(bytes == 2 ? grey >> 8 : grey);
        shown.push_back(preview.pixels.ReadRow(y)[3 * x]);
      }
    EXPECT_EQ(shown, expected) << photo.name;
  }
}

// Grey with alpha that the fast path does not read (a compression FreeImage's loader would decode) is refused with
// the reason, whichever path is asked: FreeImage's would give it a wrong alpha.
TEST_F(FastTiffTest, GreyWithAlphaThatCannotBeReadRightIsRefused) {
  ASSERT_TRUE(TIFFIsCODECConfigured(COMPRESSION_LZMA));
  Photo photo{"grey_alpha_lzma.tif", 16, 2, COMPRESSION_LZMA};
  const std::u16string path = Make(photo);
  for (const bool fast : {true, false}) {
    const Loaded loaded = Load(path, fast);
    EXPECT_FALSE(loaded.ok) << fast;
    EXPECT_NE(loaded.failure.find(u"grey picture with alpha stored in a way the program does not read"),
              std::u16string::npos)
        << fast;
  }
  // A preview shows no alpha: its grey is FreeImage's.
  EXPECT_TRUE(Load(path, true, 32).ok);
}

// The file with the `index`th element of a strip table (offsets 273, byte counts 279) of its first directory
// replaced; the test's files are little-endian with tables of 32-bit numbers.
std::string WithStripEntry(std::string file, uint16_t tag, uint32_t index, uint32_t value) {
  auto* bytes = reinterpret_cast<uint8_t*>(file.data());
  const uint32_t directory = ReadUInt32(bytes + 4, true);
  for (uint16_t entry = 0; entry < ReadUInt16(bytes + directory, true); ++entry) {
    uint8_t* field = bytes + directory + 2 + 12 * entry;
    if (ReadUInt16(field, true) == tag) WriteUInt32(bytes + ReadUInt32(field + 8, true) + 4 * index, value, true);
  }
  return file;
}

TEST_F(FastTiffTest, ADamagedFileGetsFreeImagesVerdict) {
  const std::u16string path = Make({"whole.tif", 16, 3, COMPRESSION_LZW, 1, false, 64, 64, 4});
  const std::string whole = Read(path);
  std::string garbled = whole;
  for (size_t at = 8 + garbled.size() / 4; at < 8 + garbled.size() / 4 + 40; ++at)
    garbled[at] = static_cast<char>(0xFF);
  const struct {
    const char* name;
    std::string bytes;
    TiffDecodeOutcome fastVerdict;
  } cases[] = {
      {"short_strip.tif", WithStripEntry(whole, 279, 5, 3), TiffDecodeOutcome::kDamaged},
      {"strip_past_the_end.tif", WithStripEntry(whole, 273, 9, static_cast<uint32_t>(whole.size()) - 10),
       TiffDecodeOutcome::kDamaged},
      {"garbled.tif", garbled, TiffDecodeOutcome::kDamaged},
      // libtiff writes the directory last: a file cut short loses it.
      {"cut.tif", whole.substr(0, whole.size() * 2 / 3), TiffDecodeOutcome::kNotTaken},
  };
  for (const auto& c : cases) {
    const auto [fast, plain] = DamagedLoadedBothWays(c.name, c.bytes);
    EXPECT_EQ(DecodeDirectly(c.bytes, 1), c.fastVerdict) << c.name;
    if (fast.ok && plain.ok) ExpectSame(fast, plain, c.name);
  }
}

}  // namespace tiff_codec_test
