// Image files in and out of documents (modes, depths, transparency, selections) and pixel maps drawn for modules.
#include <FreeImage.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <vector>

#include "host/file_metadata.h"
#include "host/host_program.h"
#include "host/image_files.h"
#include "host/lab_conversion.h"
#include "host/pixel_display.h"
#include "host/testing/host_fixtures.h"
#include "platform/gfx/color_transform.h"
#include "platform/gfx/test_support.h"
#include "platform/os/thread.h"

namespace vl::host {
namespace {

std::filesystem::path FilesOutput(const std::string& name) {
  return testing::TestOutput("host-files", name);
}

// The fields of a TIFF picture being written of `colourSamples` samples (1 grey, 3 RGB) and an alpha sample of
// `alphaKind`.
void SetTiffWithAlphaFields(TIFF* tiff, std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                            std::uint16_t colourSamples, std::uint16_t alphaKind, std::uint16_t planar) {
  const std::uint16_t extraKinds[1] = {alphaKind};
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, colourSamples + 1);
  TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extraKinds);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, colourSamples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, planar);
}

// A PNG chunk: length, type, data and the CRC-32 of type and data.
std::string PngChunk(const std::string& type, const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char byte : type + data) {
    crc ^= static_cast<std::uint8_t>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  crc = ~crc;
  const auto bigEndian = [](std::uint32_t value) {
    return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                       static_cast<char>(value)};
  };
  return bigEndian(static_cast<std::uint32_t>(data.size())) + type + data + bigEndian(crc);
}

// The samples a pixel has in a PNG or TIFF file (1 grey, 2 grey with alpha, 3 RGB, 4 RGBA); 0 for another file.
int StoredSamples(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  const std::string start(std::istreambuf_iterator<char>(stream), {});
  if (start.size() > 25 && start.compare(1, 3, "PNG") == 0) {
    switch (start[25]) {
      case 0: return 1;
      case 2: return 3;
      case 4: return 2;
      case 6: return 4;
      default: return 0;
    }
  }
  if (start.compare(0, 2, "II") != 0 && start.compare(0, 2, "MM") != 0) return 0;
  TIFF* tiff = TIFFOpen(file.c_str(), "r");
  if (tiff == nullptr) return 0;
  std::uint16_t samples = 0;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFClose(tiff);
  return samples;
}

// Grey layers with transparency go into PNG and TIFF files as grey with alpha (FreeImage's writers have none).
TEST(HostFilesTest, LayersSaveAndLoadBackInTheirModeAndDepthWithTransparency) {
  struct Case {
    ColorMode mode;
    int depth;
    bool transparency;
    const char* file;
    int storedSamples;  // 0: not a PNG or TIFF file
  };
  const Case cases[] = {
      {ColorMode::kRgb, 8, true, "round8.png", 4},       {ColorMode::kRgb, 16, true, "round16.png", 4},
      {ColorMode::kRgb, 16, true, "round16.tif", 4},     {ColorMode::kGrey, 8, false, "grey8.png", 1},
      {ColorMode::kGrey, 16, false, "grey16.png", 1},    {ColorMode::kGrey, 16, false, "grey16.tif", 1},
      {ColorMode::kGrey, 8, true, "grey-alpha8.png", 2}, {ColorMode::kGrey, 16, true, "grey-alpha16.png", 2},
      {ColorMode::kGrey, 8, true, "grey-alpha8.tif", 2}, {ColorMode::kGrey, 16, true, "grey-alpha16.tif", 2},
      {ColorMode::kRgb, 8, false, "lossless.webp", 0},   {ColorMode::kRgb, 8, false, "lossless.jp2", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // (JPEG 2000 needs 32 pixels a side for its levels.)
    const Document document = testing::PatternDocument(c.mode, c.depth, 48, 40, c.transparency);
    std::string error;
    ASSERT_TRUE(SaveLayer(document, document.CurrentLayer(), FilesOutput(c.file), error)) << error;
    EXPECT_EQ(StoredSamples(FilesOutput(c.file)), c.storedSamples);
    auto loaded = LoadDocument(FilesOutput(c.file), {}, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->Depth(), c.depth);
    EXPECT_EQ(loaded->Mode(), c.mode);
    EXPECT_TRUE(loaded->CurrentLayer().channels == document.CurrentLayer().channels);
    EXPECT_TRUE(loaded->CurrentLayer().transparency == document.CurrentLayer().transparency);
  }
}

// A photo stored with an alpha channel that is opaque everywhere keeps it, as the program keeps it: it opens with
// that transparency and is saved with it in PNG (where FreeImage's writer would drop it) and TIFF, 8 and 16 bits,
// grey or colour; a format without an alpha channel takes the photo without it, since nothing is lost.
TEST(HostFilesTest, AnAlphaChannelOpaqueEverywhereIsKeptWhereTheFormatHasOne) {
  struct Case {
    ColorMode mode;
    int depth;
    const char* file;
    int storedSamples;  // 0: not a PNG or TIFF file
    bool keepsAlpha;
  };
  const Case cases[] = {
      {ColorMode::kRgb, 8, "opaque8.png", 4, true},         {ColorMode::kRgb, 16, "opaque16.png", 4, true},
      {ColorMode::kGrey, 8, "grey-opaque8.png", 2, true},   {ColorMode::kRgb, 8, "opaque8.tif", 4, true},
      {ColorMode::kGrey, 16, "grey-opaque16.tif", 2, true}, {ColorMode::kRgb, 8, "opaque8.jpg", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Document document = testing::PatternDocument(c.mode, c.depth, 48, 40, true);
    document.CurrentLayer().transparency->Fill(document.MaxSample());
    std::string error;
    ASSERT_TRUE(SaveLayer(document, document.CurrentLayer(), FilesOutput(c.file), error)) << error;
    EXPECT_EQ(StoredSamples(FilesOutput(c.file)), c.storedSamples);
    auto loaded = LoadDocument(FilesOutput(c.file), {}, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->Mode(), c.mode);
    ASSERT_EQ(loaded->CurrentLayer().transparency.has_value(), c.keepsAlpha);
    if (!c.keepsAlpha) continue;
    EXPECT_TRUE(loaded->CurrentLayer().channels == document.CurrentLayer().channels);
    EXPECT_TRUE(loaded->CurrentLayer().transparency == document.CurrentLayer().transparency);
    // Saved again, as vl-host saves a photo it opened.
    ASSERT_TRUE(SaveLayer(*loaded, loaded->CurrentLayer(), FilesOutput(std::string("again-") + c.file), error))
        << error;
    EXPECT_EQ(StoredSamples(FilesOutput(std::string("again-") + c.file)), c.storedSamples);
  }
}

TEST(HostFilesTest, APhotoSavedAsJpegKeepsItsDetail) {
  std::string error;
  auto portrait = LoadDocument(testing::TestDataFile("portrait.png"), {}, error);
  ASSERT_TRUE(portrait) << error;
  ASSERT_TRUE(SaveLayer(*portrait, portrait->CurrentLayer(), FilesOutput("portrait.jpg"), error)) << error;
  auto loaded = LoadDocument(FilesOutput("portrait.jpg"), {}, error);
  ASSERT_TRUE(loaded) << error;
  double difference = 0;
  for (int channel = 0; channel < 3; ++channel) {
    const Plane& before = portrait->CurrentLayer().channels[channel];
    const Plane& after = loaded->CurrentLayer().channels[channel];
    for (int y = 0; y < portrait->Height(); ++y) {
      for (int x = 0; x < portrait->Width(); ++x) {
        difference += std::abs(static_cast<int>(before.At(x, y)) - static_cast<int>(after.At(x, y)));
      }
    }
  }
  // FreeImage's own default (quality 75, chroma halved) differs by about 3.2 levels on average.
  EXPECT_LT(difference / (3.0 * portrait->Width() * portrait->Height()), 2.5) << "mean difference per sample";
}

// (FreeImage writes a PNG's profile but does not read it back.)
TEST(HostFilesTest, TheColourProfileGoesWithPixelsOfItsSpace) {
  const std::vector<std::uint8_t> rgb = vl::gfx::testing::WideGamutDisplayProfile();
  const std::vector<std::uint8_t> grey = vl::gfx::testing::GrayProfile();
  struct Case {
    ColorMode mode;
    const std::vector<std::uint8_t>* profile;
    const char* file;
    bool kept;
    int depth = 8;
    bool transparency = false;
    // What the file holds when it is not the document's profile.
    const std::vector<std::uint8_t>* written = nullptr;
  };
  // WebP holds no grey: a grey layer goes in as RGB, with the RGB profile of the grey's tones, and so does a grey
  // photo opened as RGB or Lab, whatever way its grey profile gives its tones.
  using vl::gfx::testing::GreyTones;
  const std::vector<std::uint8_t> greyTable = vl::gfx::testing::GrayProfile(1.8, GreyTones::kTabulated);
  const std::vector<std::uint8_t> greyLookup = vl::gfx::testing::GrayProfile(1.8, GreyTones::kLookupTable);
  const auto asRgb = [](const std::vector<std::uint8_t>& profile) {
    return vl::gfx::ColorProfile::FromMemory(profile).RgbProfileOfGrey();
  };
  const std::vector<std::uint8_t> greyAsRgb = asRgb(grey), greyTableAsRgb = asRgb(greyTable),
                                  greyLookupAsRgb = asRgb(greyLookup);
  const Case cases[] = {
      {ColorMode::kRgb, &rgb, "profile.jpg", true},
      {ColorMode::kRgb, &rgb, "profile.tif", true},
      {ColorMode::kRgb, &rgb, "profile.png", true},
      {ColorMode::kGrey, &grey, "profile-grey.png", true},
      {ColorMode::kGrey, &grey, "profile-grey.tif", true},
      {ColorMode::kGrey, &rgb, "profile-mixed.tif", false},
      {ColorMode::kGrey, &grey, "profile-grey-alpha.png", true, 8, true},
      {ColorMode::kGrey, &grey, "profile-grey-alpha16.png", true, 16, true},
      {ColorMode::kGrey, &grey, "profile-grey-alpha.tif", true, 8, true},
      {ColorMode::kGrey, &grey, "profile-grey-alpha16.tif", true, 16, true},
      {ColorMode::kGrey, &grey, "profile-grey.webp", true, 8, false, &greyAsRgb},
      {ColorMode::kGrey, &grey, "profile-grey-alpha.webp", true, 8, true, &greyAsRgb},
      {ColorMode::kGrey, &greyTable, "profile-grey-table.webp", true, 8, false, &greyTableAsRgb},
      {ColorMode::kGrey, &greyLookup, "profile-grey-lookup-alpha.webp", true, 8, true, &greyLookupAsRgb},
      {ColorMode::kRgb, &grey, "profile-grey-as-rgb.jpg", true, 8, false, &greyAsRgb},
      {ColorMode::kRgb, &greyTable, "profile-grey-table-as-rgb16.tif", true, 16, false, &greyTableAsRgb},
      {ColorMode::kRgb, &grey, "profile-grey-as-rgb-alpha.png", true, 8, true, &greyAsRgb},
      {ColorMode::kLab, &greyLookup, "profile-grey-as-lab.tif", true, 8, false, &greyLookupAsRgb},
      // FreeImage neither writes nor reads a JP2 file's profile: the host does.
      {ColorMode::kRgb, &rgb, "profile.jp2", true},
      {ColorMode::kGrey, &grey, "profile-grey16.jp2", true, 16},
      {ColorMode::kRgb, &grey, "profile-grey-as-rgb.jp2", true, 8, false, &greyAsRgb},
      // Formats whose files are written without a profile.
      {ColorMode::kRgb, &rgb, "profile.bmp", false},
      {ColorMode::kGrey, &grey, "profile-grey.j2k", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.written) {
      ASSERT_FALSE(c.written->empty());
    }
    // (A JPEG 2000 picture is at least 32 pixels a side.)
    Document document = testing::PatternDocument(c.mode, c.depth, 33, 32, c.transparency);
    document.SetColorProfile(*c.profile);
    std::string error;
    ASSERT_TRUE(SaveLayer(document, document.CurrentLayer(), FilesOutput(c.file), error)) << error;
    auto loaded = LoadDocument(FilesOutput(c.file), {}, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->ColorProfile(), c.kept ? *(c.written ? c.written : c.profile) : std::vector<std::uint8_t>());
    // A save without the profile says so.
    EXPECT_EQ(ProfileLeftOut(document, document.CurrentLayer(), FilesOutput(c.file)).empty(), c.kept);
  }
}

TEST(HostFilesTest, FilesBecomeDocumentsOfTheModeAndDepthAskedFor) {
  const auto portrait = testing::TestDataFile("portrait.png");
  std::string error;
  auto grey = LoadDocument(portrait, LoadOptions{ColorMode::kGrey, 16}, error);
  ASSERT_TRUE(grey) << error;
  EXPECT_EQ(grey->ChannelCount(), 1);
  EXPECT_EQ(grey->ImageMode(), kImageModeGray16);
  auto lab = LoadDocument(portrait, LoadOptions{ColorMode::kLab, 8}, error);
  auto rgb = LoadDocument(portrait, {}, error);
  ASSERT_TRUE(lab && rgb) << error;
  EXPECT_EQ(lab->ImageMode(), kImageModeLab);
  // Lab back to RGB lands within one step of the file's values.
  std::uint16_t samples[3] = {static_cast<std::uint16_t>(lab->CurrentLayer().channels[0].At(100, 100)),
                              static_cast<std::uint16_t>(lab->CurrentLayer().channels[1].At(100, 100)),
                              static_cast<std::uint16_t>(lab->CurrentLayer().channels[2].At(100, 100))};
  LabConversion::Get().LabToRgb(samples, 1, 8);
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_NEAR(samples[channel], rgb->CurrentLayer().channels[channel].At(100, 100), 1.0) << channel;
  }
  // Pure white is L 100, a and b 0, in both depths.
  std::uint16_t white8[3] = {255, 255, 255};
  LabConversion::Get().RgbToLab(white8, 1, 8);
  EXPECT_EQ(white8[0], 255);
  EXPECT_NEAR(white8[1], 128, 1);
  std::uint16_t white16[3] = {32768, 32768, 32768};
  LabConversion::Get().RgbToLab(white16, 1, 16);
  EXPECT_EQ(white16[0], 32768);
  EXPECT_NEAR(white16[2], 16384, 64);
}

// An Exif block as a camera writes it of a photo taken on its side: orientation 6 (turn right to view), with the
// artist "Zoe".
std::string TurnedExif() {
  return std::string(
      "II\x2A\x00\x08\x00\x00\x00"
      "\x02\x00"
      "\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00"
      "\x3B\x01\x02\x00\x04\x00\x00\x00"
      "Zoe\0"
      "\x00\x00\x00\x00",
      38);
}

// An Exif block that says `orientation` and nothing else.
std::string OrientationExif(int orientation) {
  std::string exif(
      "II\x2A\x00\x08\x00\x00\x00"
      "\x01\x00"
      "\x12\x01\x03\x00\x01\x00\x00\x00",
      18);
  exif += static_cast<char>(orientation);
  return exif + std::string(7, '\0');
}

// The file FreeImage writes of `bitmap` in `format`, which is unloaded; empty when it cannot be written.
std::string EncodeAndUnload(FIBITMAP* bitmap, FREE_IMAGE_FORMAT format, int flags) {
  FIMEMORY* memory = FreeImage_OpenMemory();
  std::string file;
  if (FreeImage_SaveToMemory(format, bitmap, memory, flags)) {
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    file.assign(reinterpret_cast<const char*>(data), size);
  }
  FreeImage_CloseMemory(memory);
  FreeImage_Unload(bitmap);
  return file;
}

// A JPEG 16 x 8, red on the left and blue on the right, as a camera stores a photo taken on its side: the Exif block
// of TurnedExif, an XMP packet that repeats the orientation, and the IPTC keywords "faces" in a Photoshop segment.
std::filesystem::path TurnedJpeg() {
  Document halves("halves", ColorMode::kRgb, 8, 16, 8);
  Layer layer = halves.MakeLayer("Background", 0, false);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) (x < 8 ? layer.channels[0] : layer.channels[2]).Set(x, y, 255);
  }
  halves.AddLayer(std::move(layer));
  std::string error;
  EXPECT_TRUE(SaveLayer(halves, halves.CurrentLayer(), FilesOutput("plain.jpg"), error)) << error;
  std::ifstream plain(FilesOutput("plain.jpg"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(plain)), std::istreambuf_iterator<char>());
  const std::string exif = std::string(
                               "\xFF\xE1\x00\x2E"
                               "Exif\0\0",
                               10) +
                           TurnedExif();
  const std::string packet = std::string("http://ns.adobe.com/xap/1.0/") + '\0' +
                             "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-"
                             "syntax-ns#\"><rdf:Description xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
                             "tiff:Orientation=\"6\"/></rdf:RDF></x:xmpmeta>";
  const std::string xmp = std::string("\xFF\xE1") + static_cast<char>((packet.size() + 2) >> 8) +
                          static_cast<char>((packet.size() + 2) & 0xFF) + packet;
  const std::string iptc(
      "\xFF\xED\x00\x26"
      "Photoshop 3.0\0"
      "8BIM\x04\x04\x00\x00\x00\x00\x00\x0A"
      "\x1C\x02\x19\x00\x05"
      "faces",
      40);
  bytes.insert(2, exif + xmp + iptc);
  std::ofstream(FilesOutput("turned.jpg"), std::ios::binary) << bytes;
  return FilesOutput("turned.jpg");
}

// A JPEG saved of a JPEG says its JFIF density as the file did, in its own unit (FreeImage keeps only dots per metre
// and would write 118 dots per centimetre as 300 dots per inch), wherever the segment lies among those in front.
TEST(HostFilesTest, AJpegKeepsItsJfifDensityInItsOwnUnit) {
  const auto readBytes = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  TurnedJpeg();
  const std::string plain = readBytes(FilesOutput("plain.jpg"));
  // FreeImage's writer puts the JFIF segment first: its unit at byte 13, then the two values.
  ASSERT_EQ(plain.substr(6, 5), std::string("JFIF\0", 5));
  const std::string comment = std::string("\xFF\xFE\x00\x05", 4) + "xyz";
  const struct {
    const char* name;
    std::string density;  // unit, x and y as stored
    bool behindAComment;
  } cases[] = {
      {"density-cm.jpg", std::string("\x02\x00\x76\x00\x76", 5), false},
      {"density-aspect.jpg", std::string("\x00\x00\x01\x00\x02", 5), false},
      {"density-inch.jpg", std::string("\x01\x01\x2C\x00\x96", 5), false},
      {"density-cm-behind-a-comment.jpg", std::string("\x02\x00\x3B\x00\x76", 5), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = plain;
    bytes.replace(13, 5, c.density);
    if (c.behindAComment) bytes.insert(2, comment);
    std::ofstream(FilesOutput(c.name), std::ios::binary) << bytes;
    std::string error;
    const auto document = LoadDocument(FilesOutput(c.name), {}, error);
    ASSERT_TRUE(document) << error;
    const auto saved = FilesOutput(std::string("saved-") + c.name);
    ASSERT_TRUE(SaveLayer(*document, document->CurrentLayer(), saved, error)) << error;
    const std::string written = readBytes(saved);
    ASSERT_EQ(written.substr(6, 5), std::string("JFIF\0", 5));
    EXPECT_EQ(written.substr(13, 5), c.density);
  }
}

// A photo a camera stored on its side opens upright, as an editor shows it: a TIFF's orientation tag, a PNG's eXIf
// chunk and a JPEG's Exif orientation. The 3 x 2 stored pixels are numbered 0 1 2 / 3 4 5 (in the red channel).
TEST(HostFilesTest, APhotoOpensUprightWhicheverWayItWasStored) {
  const std::vector<std::vector<int>> upright = {
      {0, 1, 2, 3, 4, 5}, {2, 1, 0, 5, 4, 3}, {5, 4, 3, 2, 1, 0}, {3, 4, 5, 0, 1, 2},
      {0, 3, 1, 4, 2, 5}, {3, 0, 4, 1, 5, 2}, {5, 2, 4, 1, 3, 0}, {2, 5, 1, 4, 0, 3},
  };
  FIBITMAP* numbered = FreeImage_Allocate(3, 2, 24);
  ASSERT_NE(numbered, nullptr);
  for (int row = 0; row < 2; ++row) {
    std::uint8_t* pixels = FreeImage_GetScanLine(numbered, 1 - row);
    for (int x = 0; x < 3; ++x) pixels[3 * x + FI_RGBA_RED] = static_cast<std::uint8_t>(row * 3 + x);
  }
  const std::string plainPng = EncodeAndUnload(numbered, FIF_PNG, 0);
  ASSERT_FALSE(plainPng.empty());
  for (std::uint16_t orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const auto tiffFile = FilesOutput("oriented" + std::to_string(orientation) + ".tif");
    TIFF* tiff = TIFFOpen(tiffFile.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    const bool written =
        testing::WriteTiffPage(tiff, 3, 2, 3, orientation, [](std::uint32_t row, std::uint8_t* samples) {
          for (std::uint32_t x = 0; x < 3; ++x) {
            samples[3 * x] = static_cast<std::uint8_t>(row * 3 + x);
            samples[3 * x + 1] = samples[3 * x + 2] = 0;
          }
        });
    TIFFClose(tiff);
    ASSERT_TRUE(written);
    std::string png = plainPng;
    png.insert(png.find("IDAT") - 4, PngChunk("eXIf", OrientationExif(orientation)));
    const auto pngFile = FilesOutput("oriented" + std::to_string(orientation) + ".png");
    std::ofstream(pngFile, std::ios::binary) << png;
    for (const auto& file : {tiffFile, pngFile}) {
      SCOPED_TRACE(file.filename().string());
      std::string error;
      const auto document = LoadDocument(file, {}, error);
      ASSERT_TRUE(document) << error;
      const int width = orientation >= 5 ? 2 : 3;
      ASSERT_EQ(document->Width(), width);
      std::vector<int> numbers;
      for (int y = 0; y < document->Height(); ++y) {
        for (int x = 0; x < width; ++x)
          numbers.push_back(static_cast<int>(document->CurrentLayer().channels[0].At(x, y)));
      }
      EXPECT_EQ(numbers, upright[orientation - 1]);
    }
  }

  std::string error;
  const auto turned = LoadDocument(TurnedJpeg(), {}, error);
  ASSERT_TRUE(turned) << error;
  ASSERT_EQ(turned->Width(), 8);
  ASSERT_EQ(turned->Height(), 16);
  // The left half is now on top.
  EXPECT_GT(turned->CurrentLayer().channels[0].At(4, 3), 200u);
  EXPECT_LT(turned->CurrentLayer().channels[2].At(4, 3), 50u);
  EXPECT_GT(turned->CurrentLayer().channels[2].At(4, 12), 200u);
}

// A TIFF that stores its colour multiplied by its alpha opens with straight colour (divided by the alpha, to the
// nearest level), read through libtiff's strips or, for separate planes, through FreeImage; its layer saved with
// nothing changed stores the file's own samples again, marked as they were.
TEST(HostFilesTest, ATiffStoringColourMultipliedByAlphaOpensStraightAndSavesAsStored) {
  constexpr std::uint32_t kWidth = 16, kHeight = 9;
  const auto alphaAt = [](std::uint32_t x, std::uint32_t y) { return static_cast<int>((x * 16 + y * 29) % 256); };
  const auto storedAt = [&](std::uint32_t x, std::uint32_t y, int c) {
    const int straight = static_cast<int>((x * 37 + y * 11 + static_cast<std::uint32_t>(c) * 80) % 256);
    return (straight * alphaAt(x, y) + 127) / 255;
  };
  std::vector<int> stored;
  for (std::uint32_t y = 0; y < kHeight; ++y)
    for (std::uint32_t x = 0; x < kWidth; ++x)
      for (int c = 0; c < 4; ++c) stored.push_back(c == 3 ? alphaAt(x, y) : storedAt(x, y, c));

  for (const std::uint16_t planar : {PLANARCONFIG_CONTIG, PLANARCONFIG_SEPARATE}) {
    const auto file = FilesOutput(planar == PLANARCONFIG_CONTIG ? "associated.tif" : "associated-planes.tif");
    SCOPED_TRACE(file.filename().string());
    TIFF* tiff = TIFFOpen(file.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    SetTiffWithAlphaFields(tiff, kWidth, kHeight, 8, 3, EXTRASAMPLE_ASSOCALPHA, planar);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kHeight);
    bool written = true;
    const bool separate = planar == PLANARCONFIG_SEPARATE;
    for (int plane = 0; plane < (separate ? 4 : 1); ++plane)
      for (std::uint32_t y = 0; y < kHeight; ++y) {
        std::vector<std::uint8_t> row;
        for (std::uint32_t x = 0; x < kWidth; ++x)
          for (int c = separate ? plane : 0; c < (separate ? plane + 1 : 4); ++c)
            row.push_back(static_cast<std::uint8_t>(stored[(y * kWidth + x) * 4 + static_cast<std::uint32_t>(c)]));
        written = written && TIFFWriteScanline(tiff, row.data(), y, static_cast<std::uint16_t>(plane)) == 1;
      }
    TIFFClose(tiff);
    ASSERT_TRUE(written);

    std::string error;
    const auto document = LoadDocument(file, {}, error);
    ASSERT_TRUE(document) << error;
    const Layer& layer = document->CurrentLayer();
    ASSERT_TRUE(layer.transparency);
    for (std::uint32_t y = 0; y < kHeight; ++y)
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        const int alpha = alphaAt(x, y);
        ASSERT_EQ(layer.transparency->At(static_cast<int>(x), static_cast<int>(y)), static_cast<std::uint32_t>(alpha));
        for (int c = 0; c < 3; ++c) {
          const int straight = alpha == 0 ? 0 : (2 * storedAt(x, y, c) * 255 + alpha) / (2 * alpha);
          ASSERT_EQ(layer.channels[static_cast<std::size_t>(c)].At(static_cast<int>(x), static_cast<int>(y)),
                    static_cast<std::uint32_t>(std::min(straight, 255)))
              << x << "," << y << " channel " << c;
        }
      }

    const auto saved = FilesOutput("associated-saved.tif");
    ASSERT_TRUE(SaveLayer(*document, layer, saved, error)) << error;
    TIFF* back = TIFFOpen(saved.c_str(), "r");
    ASSERT_NE(back, nullptr);
    std::uint16_t extraCount = 0;
    const std::uint16_t* extraKinds = nullptr;
    EXPECT_TRUE(TIFFGetField(back, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) && extraCount == 1 &&
                extraKinds[0] == EXTRASAMPLE_ASSOCALPHA);
    std::vector<int> samples;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(back)));
    for (std::uint32_t y = 0; y < kHeight && TIFFReadScanline(back, row.data(), y, 0) == 1; ++y)
      samples.insert(samples.end(), row.begin(), row.end());
    TIFFClose(back);
    EXPECT_EQ(samples, stored);
  }
}

// A selection mask is read as a photo is: a TIFF that stores its grey multiplied by its alpha gives the straight
// grey, so that a mask selects the same whichever way it was stored; a grey TIFF with alpha keeps its alpha (a
// palette's transparency for FreeImage) and opens as a grey document with that transparency, in strips or tiles,
// interleaved or in separate planes.
TEST(HostFilesTest, ASelectionMaskStoringItsGreyMultipliedByAlphaSelectsItsStraightGrey) {
  constexpr std::uint32_t kWidth = 16, kHeight = 9;
  constexpr std::uint16_t kMultiplied = EXTRASAMPLE_ASSOCALPHA, kStraight = EXTRASAMPLE_UNASSALPHA;
  constexpr std::uint16_t kInterleaved = PLANARCONFIG_CONTIG, kPlanes = PLANARCONFIG_SEPARATE;
  struct Case {
    const char* name;
    std::uint16_t colourSamples;  // 1 grey, 3 RGB (with equal channels)
    std::uint16_t bits;
    std::uint16_t planar;
    std::uint16_t alphaKind = kMultiplied;
    std::uint32_t tileSide = 0;  // 0: strips
  };
  const Case cases[] = {
      {"mask-grey-alpha.tif", 1, 8, kInterleaved},
      {"mask-grey-alpha-16.tif", 1, 16, kInterleaved},
      {"mask-rgba.tif", 3, 8, kInterleaved},
      {"mask-rgba-16.tif", 3, 16, kInterleaved},
      {"mask-rgba-planes.tif", 3, 8, kPlanes},
      {"mask-grey-alpha-tiles.tif", 1, 8, kInterleaved, kMultiplied, 16},
      {"mask-grey-straight-alpha-tiles-16.tif", 1, 16, kInterleaved, kStraight, 16},
      {"mask-grey-straight-alpha-planes.tif", 1, 8, kPlanes, kStraight},
      {"mask-grey-alpha-planes-16.tif", 1, 16, kPlanes},
      {"mask-grey-straight-alpha-tiled-planes.tif", 1, 8, kPlanes, kStraight, 16},
      // FreeImage cannot even read this one's header.
      {"mask-grey-alpha-tiled-planes-16.tif", 1, 16, kPlanes, kMultiplied, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t max = c.bits == 16 ? 65535 : 255;
    const bool multiplied = c.alphaKind == kMultiplied;
    const auto alphaAt = [&](std::uint64_t x, std::uint64_t y) { return (x * 16 + y * 29) % 256 * max / 255; };
    const auto straightAt = [&](std::uint64_t x, std::uint64_t y) { return (x * 37 + y * 11) % 256 * max / 255; };
    const auto storedAt = [&](std::uint64_t x, std::uint64_t y) {
      return multiplied ? (straightAt(x, y) * alphaAt(x, y) + max / 2) / max : straightAt(x, y);
    };
    const auto file = FilesOutput(c.name);
    TIFF* tiff = TIFFOpen(file.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    const std::uint16_t samples = c.colourSamples + 1;
    SetTiffWithAlphaFields(tiff, kWidth, kHeight, c.bits, c.colourSamples, c.alphaKind, c.planar);
    if (c.tileSide > 0) {
      TIFFSetField(tiff, TIFFTAG_TILEWIDTH, c.tileSide);
      TIFFSetField(tiff, TIFFTAG_TILELENGTH, c.tileSide);
    } else {
      TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kHeight);
    }
    const bool separate = c.planar == kPlanes;
    // The samples of a plane (or of all, side by side) of `width` pixels from (left, y) on, zero past the picture.
    const auto storedRow = [&](std::uint16_t plane, std::uint32_t left, std::uint32_t y, std::uint32_t width) {
      std::vector<std::uint8_t> bytes;
      for (std::uint32_t x = left; x < left + width; ++x)
        for (std::uint16_t sample = separate ? plane : 0; sample < (separate ? plane + 1 : samples); ++sample) {
          const bool inside = x < kWidth && y < kHeight;
          const auto value = static_cast<std::uint16_t>(!inside                     ? 0
                                                        : sample == c.colourSamples ? alphaAt(x, y)
                                                                                    : storedAt(x, y));
          if (c.bits == 8) {
            bytes.push_back(static_cast<std::uint8_t>(value));
          } else {
            bytes.resize(bytes.size() + 2);
            std::memcpy(&bytes[bytes.size() - 2], &value, 2);
          }
        }
      return bytes;
    };
    bool written = true;
    for (std::uint16_t plane = 0; plane < (separate ? samples : 1); ++plane) {
      if (c.tileSide == 0) {
        for (std::uint32_t y = 0; y < kHeight; ++y)
          written = written && TIFFWriteScanline(tiff, storedRow(plane, 0, y, kWidth).data(), y, plane) == 1;
        continue;
      }
      for (std::uint32_t top = 0; top < kHeight; top += c.tileSide)
        for (std::uint32_t left = 0; left < kWidth; left += c.tileSide) {
          std::vector<std::uint8_t> tile;
          for (std::uint32_t y = top; y < top + c.tileSide; ++y) {
            const std::vector<std::uint8_t> row = storedRow(plane, left, y, c.tileSide);
            tile.insert(tile.end(), row.begin(), row.end());
          }
          written = written && TIFFWriteTile(tiff, tile.data(), left, top, 0, plane) > 0;
        }
    }
    TIFFClose(tiff);
    ASSERT_TRUE(written);

    std::string error;
    const auto selection = LoadSelection(file, kWidth, kHeight, error);
    ASSERT_TRUE(selection) << error;
    std::vector<std::uint64_t> selected, expected;
    for (std::uint32_t y = 0; y < kHeight; ++y)
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        const std::uint64_t alpha = alphaAt(x, y);
        const std::uint64_t straight = !multiplied  ? storedAt(x, y)
                                       : alpha == 0 ? 0
                                                    : std::min((2 * storedAt(x, y) * max + alpha) / (2 * alpha), max);
        selected.push_back(selection->At(static_cast<int>(x), static_cast<int>(y)));
        expected.push_back((straight * 255 + max / 2) / max);
      }
    EXPECT_EQ(selected, expected);
    if (c.colourSamples == 1 && c.bits == 8) {
      const auto document = LoadDocument(file, {}, error);
      ASSERT_TRUE(document) << error;
      ASSERT_EQ(document->Mode(), ColorMode::kGrey);
      const Layer& layer = document->CurrentLayer();
      ASSERT_TRUE(layer.transparency);
      std::vector<std::uint64_t> grey, alpha, expectedAlpha;
      for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
          grey.push_back(layer.channels[0].At(static_cast<int>(x), static_cast<int>(y)));
          alpha.push_back(layer.transparency->At(static_cast<int>(x), static_cast<int>(y)));
          expectedAlpha.push_back(alphaAt(x, y));
        }
      EXPECT_EQ(grey, expected);
      EXPECT_EQ(alpha, expectedAlpha);
    }
  }
}

// Grey with alpha that the TIFF decoder does not read (a compression FreeImage's loader would decode) is refused
// with the reason, as a photo and as a mask: FreeImage's loader would give it an alpha looked up by the grey level.
TEST(HostFilesTest, AGreyTiffWithAlphaThatCannotBeReadRightIsRefused) {
  ASSERT_TRUE(TIFFIsCODECConfigured(COMPRESSION_LZMA));
  constexpr std::uint32_t kWidth = 8, kHeight = 4;
  const auto file = FilesOutput("grey-alpha-lzma.tif");
  TIFF* tiff = TIFFOpen(file.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  SetTiffWithAlphaFields(tiff, kWidth, kHeight, 8, 1, EXTRASAMPLE_UNASSALPHA, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZMA);
  bool written = true;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    std::vector<std::uint8_t> row(2 * kWidth, static_cast<std::uint8_t>(40 * y));
    written = written && TIFFWriteScanline(tiff, row.data(), y, 0) == 1;
  }
  TIFFClose(tiff);
  ASSERT_TRUE(written);
  std::string error;
  EXPECT_FALSE(LoadDocument(file, {}, error));
  EXPECT_NE(error.find("grey picture with alpha stored in a way this host does not read"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(LoadSelection(file, kWidth, kHeight, error));
  EXPECT_NE(error.find("grey picture with alpha stored in a way this host does not read"), std::string::npos) << error;
}

// The photo's metadata goes with its layers as far as each format's writer takes it, saying upright where the
// photo was turned upright on opening: a layer saved and opened again is not turned a second time.
TEST(HostFilesTest, ThePhotosMetadataGoesWithItsLayersAndSaysUpright) {
  std::string error;
  const auto turned = LoadDocument(TurnedJpeg(), {}, error);
  ASSERT_TRUE(turned) << error;
  for (const char* name : {"kept.jpg", "kept.png", "kept.tif"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(SaveLayer(*turned, turned->CurrentLayer(), FilesOutput(name), error)) << error;
    const auto again = LoadDocument(FilesOutput(name), {}, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->Width(), 8);
    FIBITMAP* saved = FreeImage_Load(FreeImage_GetFileType(FilesOutput(name).c_str(), 0), FilesOutput(name).c_str(),
                                     FIF_LOAD_NOPIXELS);
    ASSERT_NE(saved, nullptr);
    FITAG* tag = nullptr;
    ASSERT_TRUE(FreeImage_GetMetadata(FIMD_XMP, saved, "XMLPacket", &tag));
    const std::string xmp(static_cast<const char*>(FreeImage_GetTagValue(tag)), FreeImage_GetTagLength(tag));
    EXPECT_NE(xmp.find("tiff:Orientation=\"1\""), std::string::npos) << xmp;
    if (std::string(name) != "kept.png") {
      ASSERT_TRUE(FreeImage_GetMetadata(FIMD_EXIF_MAIN, saved, "Artist", &tag));
      EXPECT_STREQ(static_cast<const char*>(FreeImage_GetTagValue(tag)), "Zoe");
      ASSERT_TRUE(FreeImage_GetMetadata(FIMD_IPTC, saved, "Keywords", &tag));
      EXPECT_STREQ(static_cast<const char*>(FreeImage_GetTagValue(tag)), "faces");
    }
    if (std::string(name) == "kept.jpg") {
      ASSERT_TRUE(FreeImage_GetMetadata(FIMD_EXIF_MAIN, saved, "Orientation", &tag));
      EXPECT_EQ(*static_cast<const std::uint16_t*>(FreeImage_GetTagValue(tag)), 1);
    }
    FreeImage_Unload(saved);
  }
}

// The text of an ASCII field of the directory libtiff has read; empty when it has none.
std::string TiffText(TIFF* tiff, std::uint32_t tag) {
  const char* text = nullptr;
  return TIFFGetField(tiff, tag, &text) == 1 && text != nullptr ? std::string(text) : std::string();
}

// A PNG's Exif block (its eXIf chunk, which FreeImage neither reads nor writes) goes into a PNG saved of it, before
// its pixels as PNG asks, and its tags into a TIFF. The host opens the PNG upright as the block says, so the block
// saved says upright.
TEST(HostFilesTest, APngsExifChunkGoesIntoPngAndTiffSaves) {
  std::string error;
  const auto turned = LoadDocument(TurnedJpeg(), {}, error);
  ASSERT_TRUE(turned) << error;
  ASSERT_TRUE(SaveLayer(*turned, turned->CurrentLayer(), FilesOutput("exif-source.png"), error)) << error;
  std::ifstream plain(FilesOutput("exif-source.png"), std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(plain)), std::istreambuf_iterator<char>());
  const std::string exifChunk = PngChunk("eXIf", TurnedExif());
  png.insert(png.find("IDAT") - 4, exifChunk);
  std::ofstream(FilesOutput("exif-source.png"), std::ios::binary) << png;

  const auto document = LoadDocument(FilesOutput("exif-source.png"), {}, error);
  ASSERT_TRUE(document) << error;
  EXPECT_EQ(document->Width(), 16);
  ASSERT_TRUE(SaveLayer(*document, document->CurrentLayer(), FilesOutput("exif-kept.png"), error)) << error;
  std::ifstream kept(FilesOutput("exif-kept.png"), std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  std::string uprightExif = TurnedExif();
  uprightExif[18] = 1;
  const std::string uprightChunk = PngChunk("eXIf", uprightExif);
  EXPECT_NE(saved.find(uprightChunk), std::string::npos);
  EXPECT_LT(saved.find(uprightChunk), saved.find("IDAT"));
  const auto again = LoadDocument(FilesOutput("exif-kept.png"), {}, error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->Width(), 16) << "opened again, the saved PNG is not turned a second time";

  ASSERT_TRUE(SaveLayer(*document, document->CurrentLayer(), FilesOutput("exif-kept.tif"), error)) << error;
  TIFF* tiff = TIFFOpen(FilesOutput("exif-kept.tif").c_str(), "r");
  ASSERT_NE(tiff, nullptr);
  std::uint16_t orientation = 0;
  EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation) && orientation == 1) << orientation;
  EXPECT_EQ(TiffText(tiff, TIFFTAG_ARTIST), "Zoe");
  TIFFClose(tiff);
}

// A 16-bit LZW TIFF of 6 x 4 pixels stored on its side (orientation 6), as a photographer's files come: artist,
// copyright and camera maker, 240 dots per inch, IPTC keywords, an XMP packet repeating the orientation, and Exif and
// GPS sub-directories (when the photo was taken, the latitude's hemisphere).
std::filesystem::path TaggedTiff() {
  const auto file = FilesOutput("tagged.tif");
  TIFF* tiff = TIFFOpen(file.c_str(), "w");
  EXPECT_NE(tiff, nullptr);
  if (tiff == nullptr) return file;
  std::uint64_t exifAt = 0, gpsAt = 0;
  TIFFCreateEXIFDirectory(tiff);
  TIFFSetField(tiff, EXIFTAG_DATETIMEORIGINAL, "2024:06:07 08:09:10");
  EXPECT_TRUE(TIFFWriteCustomDirectory(tiff, &exifAt));
  TIFFFreeDirectory(tiff);
  TIFFCreateGPSDirectory(tiff);
  TIFFSetField(tiff, GPSTAG_LATITUDEREF, "N");
  EXPECT_TRUE(TIFFWriteCustomDirectory(tiff, &gpsAt));
  TIFFFreeDirectory(tiff);
  TIFFCreateDirectory(tiff);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tiff, TIFFTAG_ARTIST, "Zoe");
  TIFFSetField(tiff, TIFFTAG_COPYRIGHT, "(c) Zoe");
  TIFFSetField(tiff, TIFFTAG_MAKE, "Camera Maker");
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 240.0);
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 240.0);
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  const std::string xmp =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-"
      "syntax-ns#\"><rdf:Description xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
      "tiff:Orientation=\"6\"/></rdf:RDF></x:xmpmeta>";
  TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<std::uint32_t>(xmp.size()), xmp.data());
  // IPTC keywords "faces" (record 2, dataset 25), padded to whole 32-bit words as editors store them.
  const std::uint8_t iptc[12] = {0x1C, 2, 25, 0, 5, 'f', 'a', 'c', 'e', 's', 0, 0};
  TIFFSetField(tiff, TIFFTAG_RICHTIFFIPTC, std::uint32_t{sizeof iptc}, iptc);
  TIFFSetField(tiff, TIFFTAG_EXIFIFD, exifAt);
  TIFFSetField(tiff, TIFFTAG_GPSIFD, gpsAt);
  EXPECT_TRUE(testing::WriteTiffPage<std::uint16_t>(tiff, 6, 4, 3, 6, [](std::uint32_t y, std::uint16_t* samples) {
    for (std::uint32_t x = 0; x < 6 * 3; ++x) samples[x] = static_cast<std::uint16_t>(1000 * y + 100 * x);
  }));
  TIFFClose(tiff);
  return file;
}

// A TIFF the host saves keeps the tags of the photo's TIFF as the program's saves do, with or without a filter run:
// the first directory's descriptions and resolution, IPTC, and the Exif and GPS sub-directories, saying upright (the
// host turned the pixels upright), while the picture's layout is the writer's own.
TEST(HostFilesTest, ATiffSavedKeepsThePhotosTiffTagsSayingUpright) {
  const std::filesystem::path source = TaggedTiff();
  const struct {
    const char* file;
    std::vector<std::string> run;
  } cases[] = {
      {"tags-kept.tif", {}},
      {"tags-kept-filtered.tif", {"--filter", "Tiny Invert", "--silent"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto saved = FilesOutput(c.file);
    std::vector<std::string> arguments = {"--plugins", testing::TestModuleFolder().string()};
    arguments.insert(arguments.end(), c.run.begin(), c.run.end());
    arguments.insert(arguments.end(), {source.string(), "--save", saved.string()});
    std::string error;
    const auto commandLine = ParseHostCommandLine(arguments, error);
    ASSERT_TRUE(commandLine) << error;
    std::ostringstream out, err;
    ASSERT_EQ(RunHostProgram(*commandLine, out, err), 0) << err.str();

    TIFF* tiff = TIFFOpen(saved.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 0, compression = 0, predictor = 0, orientation = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tiff, TIFFTAG_PREDICTOR, &predictor);
    EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation));
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(height, 6u);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(compression, COMPRESSION_LZW);
    EXPECT_EQ(predictor, PREDICTOR_HORIZONTAL);
    EXPECT_EQ(orientation, ORIENTATION_TOPLEFT);
    EXPECT_EQ(TiffText(tiff, TIFFTAG_ARTIST), "Zoe");
    EXPECT_EQ(TiffText(tiff, TIFFTAG_COPYRIGHT), "(c) Zoe");
    EXPECT_EQ(TiffText(tiff, TIFFTAG_MAKE), "Camera Maker");
    float xResolution = 0;
    EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xResolution) && xResolution == 240.0f) << xResolution;
    std::uint32_t xmpSize = 0, iptcCount = 0;
    const char* xmp = nullptr;
    const char* iptc = nullptr;
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_XMLPACKET, &xmpSize, &xmp));
    const std::string packet(xmp, xmpSize);
    EXPECT_NE(packet.find("tiff:Orientation=\"1\""), std::string::npos) << packet;
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_RICHTIFFIPTC, &iptcCount, &iptc));
    EXPECT_NE(std::string(iptc, iptcCount)
                  .find("\x1C\x02\x19\x00\x05"
                        "faces"),
              std::string::npos);
    toff_t exifAt = 0, gpsAt = 0;
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_EXIFIFD, &exifAt));
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_GPSIFD, &gpsAt));
    ASSERT_TRUE(TIFFReadEXIFDirectory(tiff, exifAt));
    EXPECT_EQ(TiffText(tiff, EXIFTAG_DATETIMEORIGINAL), "2024:06:07 08:09:10");
    ASSERT_TRUE(TIFFReadGPSDirectory(tiff, gpsAt));
    EXPECT_EQ(TiffText(tiff, GPSTAG_LATITUDEREF), "N");
    TIFFClose(tiff);
  }
}

// In a child process: its address space bounded `headroom` bytes above what it uses now, a machine with little
// memory left.
void BoundAddressSpaceAbove(rlim_t headroom) {
  std::ifstream status("/proc/self/status");
  std::string line;
  rlim_t used = 0;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) used = std::strtoull(line.c_str() + 7, nullptr, 10) << 10;
  }
  const rlimit bound{used + headroom, used + headroom};
  ::setrlimit(RLIMIT_AS, &bound);
}

// A photo larger than the memory that can be had is refused with the reason, not the end of the host: a child
// process whose address space is bounded a little above what it uses opens a 6-megapixel JPEG, whose 19 MB of
// pixels do not fit.
TEST(HostFilesTest, APhotoLargerThanTheMemoryLeftIsRefused) {
  FIBITMAP* black = FreeImage_Allocate(2500, 2500, 24);
  ASSERT_NE(black, nullptr);
  const auto file = FilesOutput("large.jpg");
  ASSERT_TRUE(FreeImage_Save(FIF_JPEG, black, file.c_str(), JPEG_QUALITYBAD));
  FreeImage_Unload(black);
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    BoundAddressSpaceAbove(rlim_t{16} << 20);
    std::string error;
    const bool loaded = LoadDocument(file, {}, error).has_value();
    ::_exit(loaded ? 1 : error == "is larger than the memory this machine can give now" ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: loaded within the bound; 2: another reason";
}

// The pixels of a FreeImage bitmap of 24 bits as a document turned upright as `orientation` says: red, green and
// blue of each upright pixel, row after row.
std::vector<int> UprightSamples(FIBITMAP* bitmap, int orientation) {
  const int width = static_cast<int>(FreeImage_GetWidth(bitmap)), height = static_cast<int>(FreeImage_GetHeight(bitmap));
  const bool quarter = orientation >= 5;
  const int uprightWidth = quarter ? height : width;
  std::vector<int> samples(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = FreeImage_GetScanLine(bitmap, height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const int mirroredX = width - 1 - x, mirroredY = height - 1 - y;
      const int ux[] = {x, mirroredX, mirroredX, x, y, mirroredY, mirroredY, y};
      const int uy[] = {y, y, mirroredY, mirroredY, x, x, mirroredX, mirroredX};
      const std::size_t at =
          (static_cast<std::size_t>(uy[orientation - 1]) * uprightWidth + ux[orientation - 1]) * 3;
      samples[at] = row[3 * x + FI_RGBA_RED];
      samples[at + 1] = row[3 * x + FI_RGBA_GREEN];
      samples[at + 2] = row[3 * x + FI_RGBA_BLUE];
    }
  }
  return samples;
}

std::vector<int> DocumentSamples(const Document& document) {
  std::vector<int> samples;
  for (int y = 0; y < document.Height(); ++y) {
    for (int x = 0; x < document.Width(); ++x) {
      for (const Plane& plane : document.CurrentLayer().channels) samples.push_back(static_cast<int>(plane.At(x, y)));
    }
  }
  return samples;
}

// A JPEG whose Exif block says `orientation`, from `bytes` of a JPEG without one.
std::string WithExifOrientation(std::string bytes, int orientation) {
  bytes.insert(2, std::string("\xFF\xE1\x00\x22"
                              "Exif\0\0",
                              10) +
                      OrientationExif(orientation));
  return bytes;
}

// A JPEG opens with the pixels the program decodes, libjpeg's accurate inverse transform, in every orientation:
// FreeImage's default, the fast integer transform, shifts red and blue about a level and no longer gives the
// program's result of a filter run. The picture is decoded in more bands of rows than are handed to the thread that
// parts them among the planes at once.
TEST(HostFilesTest, AJpegOpensWithTheProgramsAccurateDecodeInEveryOrientation) {
  constexpr int kHeight = 101;
  FIBITMAP* texture = FreeImage_Allocate(61, kHeight, 24);
  ASSERT_NE(texture, nullptr);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = FreeImage_GetScanLine(texture, y);
    for (int x = 0; x < 61 * 3; ++x) row[x] = static_cast<std::uint8_t>((x * 37 + y * 91 + (x * y) % 23) & 255);
  }
  const std::string plain = EncodeAndUnload(texture, FIF_JPEG, 90 | JPEG_SUBSAMPLING_420);
  ASSERT_FALSE(plain.empty());
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const auto file = FilesOutput("accurate" + std::to_string(orientation) + ".jpg");
    std::ofstream(file, std::ios::binary) << WithExifOrientation(plain, orientation);
    FIBITMAP* accurate = FreeImage_Load(FIF_JPEG, file.c_str(), JPEG_ACCURATE);
    FIBITMAP* fast = FreeImage_Load(FIF_JPEG, file.c_str(), JPEG_DEFAULT);
    ASSERT_TRUE(accurate != nullptr && fast != nullptr);
    const std::vector<int> expected = UprightSamples(accurate, orientation);
    EXPECT_NE(UprightSamples(fast, orientation), expected) << "the fixture tells the two transforms apart";
    FreeImage_Unload(accurate);
    FreeImage_Unload(fast);
    // The decoder's rows are parted among the planes on a thread of their own, or on the decoder's where the
    // system gives no thread.
    for (const bool threadsRefused : {false, true}) {
      SCOPED_TRACE(threadsRefused ? "no thread given" : "threads given");
      vl::os::FailNextThreadStartsForTesting(threadsRefused ? 1000 : 0);
      std::string error;
      const auto document = LoadDocument(file, {}, error);
      vl::os::FailNextThreadStartsForTesting(0);
      ASSERT_TRUE(document) << error;
      EXPECT_EQ(document->Width(), orientation >= 5 ? kHeight : 61);
      EXPECT_EQ(DocumentSamples(*document), expected);
    }
  }
}

// A JPEG opened in its own mode at 8 bits comes straight into the document's planes, in any other mode or depth
// through a picture of the decoder's own: the samples are the same either way, turned alike.
TEST(HostFilesTest, AJpegHasTheSameSamplesInItsOwnModeAndDepthAsInAnother) {
  const auto jpeg = [](const std::string& name, int bitsPerPixel, int orientation) {
    FIBITMAP* texture = FreeImage_Allocate(45, 29, bitsPerPixel);
    if (bitsPerPixel == 8) {
      RGBQUAD* palette = FreeImage_GetPalette(texture);
      for (int level = 0; level < 256; ++level) {
        palette[level].rgbRed = palette[level].rgbGreen = palette[level].rgbBlue = static_cast<BYTE>(level);
      }
    }
    for (int y = 0; y < 29; ++y) {
      std::uint8_t* row = FreeImage_GetScanLine(texture, y);
      for (int x = 0; x < 45 * bitsPerPixel / 8; ++x) row[x] = static_cast<std::uint8_t>((x * 29 + y * 53 + (x * y) % 17) & 255);
    }
    const auto file = FilesOutput(name);
    std::ofstream(file, std::ios::binary) << WithExifOrientation(EncodeAndUnload(texture, FIF_JPEG, 90), orientation);
    return file;
  };
  struct Case {
    std::filesystem::path file;
    LoadOptions other;
    // The sample of the other document that a sample of the document in its own mode and depth becomes.
    std::uint32_t (*expected)(std::uint32_t own);
  };
  const Case cases[] = {
      {jpeg("grey6.jpg", 8, 6), {ColorMode::kRgb, std::nullopt}, [](std::uint32_t own) { return own; }},
      {jpeg("colour3.jpg", 24, 3), {std::nullopt, 16}, [](std::uint32_t own) { return (own * kMax16 + 127) / 255; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    std::string error;
    const auto own = LoadDocument(c.file, {}, error);
    ASSERT_TRUE(own) << error;
    const auto other = LoadDocument(c.file, c.other, error);
    ASSERT_TRUE(other) << error;
    ASSERT_EQ(own->Width(), other->Width());
    ASSERT_EQ(own->Height(), other->Height());
    const auto& ownPlanes = own->CurrentLayer().channels;
    const auto& otherPlanes = other->CurrentLayer().channels;
    int differing = 0;
    for (std::size_t channel = 0; channel < otherPlanes.size(); ++channel) {
      const Plane& ownPlane = ownPlanes[std::min(channel, ownPlanes.size() - 1)];
      for (int y = 0; y < own->Height(); ++y) {
        for (int x = 0; x < own->Width(); ++x) {
          differing += otherPlanes[channel].At(x, y) != c.expected(ownPlane.At(x, y)) ? 1 : 0;
        }
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

// A PNG's pixels open as stored, as the program reads them: its gamma chunk does not have them converted for a
// display (here a chunk saying gamma 1.0, which would brighten every mid-tone).
TEST(HostFilesTest, APngOpensWithItsStoredPixelsWhateverItsGammaChunkSays) {
  const Document pattern = testing::PatternDocument(ColorMode::kRgb, 8, 16, 8, false);
  std::string error;
  ASSERT_TRUE(SaveLayer(pattern, pattern.CurrentLayer(), FilesOutput("stored.png"), error)) << error;
  std::ifstream stored(FilesOutput("stored.png"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
  // After the signature and the 25 bytes of the header chunk.
  bytes.insert(33, PngChunk("gAMA", std::string("\x00\x01\x86\xA0", 4)));
  std::ofstream(FilesOutput("gamma.png"), std::ios::binary) << bytes;
  const auto document = LoadDocument(FilesOutput("gamma.png"), {}, error);
  ASSERT_TRUE(document) << error;
  EXPECT_TRUE(document->CurrentLayer().channels == pattern.CurrentLayer().channels);
}

// A layer saved as JPEG or TIFF holds the bytes FreeImage's writer gives for the same pixels, profile and metadata
// (quality 95 without chroma subsampling; LZW), though the host codes them on all processors.
TEST(HostFilesTest, JpegAndTiffFilesHoldTheBytesOfFreeImagesWriters) {
  std::string error;
  const auto turned = LoadDocument(TurnedJpeg(), {}, error);
  ASSERT_TRUE(turned) << error;
  Document described = *turned;
  described.SetColorProfile(vl::gfx::testing::WideGamutDisplayProfile());
  Document grey = testing::PatternDocument(ColorMode::kGrey, 8, 33, 17, false);
  grey.SetFileMetadata(turned->GetFileMetadata());
  struct Case {
    const Document* document;
    const char* file;
    FREE_IMAGE_FORMAT format;
    int flags;
  };
  const Document wide16 = testing::PatternDocument(ColorMode::kRgb, 16, 300, 200, true);
  const Document grey16 = testing::PatternDocument(ColorMode::kGrey, 16, 300, 200, false);
  const Case cases[] = {
      {&described, "writer.jpg", FIF_JPEG, 95 | JPEG_SUBSAMPLING_444},
      {&grey, "writer-grey.jpg", FIF_JPEG, 95 | JPEG_SUBSAMPLING_444},
      {&described, "writer.tif", FIF_TIFF, TIFF_LZW},
      {&wide16, "writer16.tif", FIF_TIFF, TIFF_LZW},
      {&grey16, "writer-grey16.tif", FIF_TIFF, TIFF_LZW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Document& document = *c.document;
    ASSERT_TRUE(SaveLayer(document, document.CurrentLayer(), FilesOutput(c.file), error)) << error;
    std::ifstream saved(FilesOutput(c.file), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    // The same picture as FreeImage bitmap: 16-bit samples scaled to 0..65535, 8-bit ones as they are.
    const bool sixteen = document.Depth() == 16, greyLayer = document.Mode() == ColorMode::kGrey;
    const bool alpha = document.CurrentLayer().transparency.has_value();
    FIBITMAP* bitmap = sixteen ? FreeImage_AllocateT(greyLayer ? FIT_UINT16 : alpha ? FIT_RGBA16 : FIT_RGB16,
                                                     document.Width(), document.Height())
                               : FreeImage_Allocate(document.Width(), document.Height(), greyLayer ? 8 : 24);
    ASSERT_NE(bitmap, nullptr);
    if (!sixteen && greyLayer) {
      RGBQUAD* palette = FreeImage_GetPalette(bitmap);
      for (int level = 0; level < 256; ++level) {
        palette[level].rgbRed = palette[level].rgbGreen = palette[level].rgbBlue = static_cast<BYTE>(level);
      }
    }
    const Layer& layer = document.CurrentLayer();
    for (int y = 0; y < document.Height(); ++y) {
      std::uint8_t* row = FreeImage_GetScanLine(bitmap, document.Height() - 1 - y);
      for (int x = 0; x < document.Width(); ++x) {
        const auto file = [&](const Plane& plane) { return (plane.At(x, y) * 65535 + 16384) / 32768; };
        if (sixteen) {
          auto* out = reinterpret_cast<std::uint16_t*>(row) + x * (greyLayer ? 1 : alpha ? 4 : 3);
          for (std::size_t channel = 0; channel < layer.channels.size(); ++channel) {
            out[channel] = static_cast<std::uint16_t>(file(layer.channels[channel]));
          }
          if (alpha) out[3] = static_cast<std::uint16_t>(file(*layer.transparency));
        } else if (greyLayer) {
          row[x] = static_cast<std::uint8_t>(layer.channels[0].At(x, y));
        } else {
          row[3 * x + FI_RGBA_RED] = static_cast<std::uint8_t>(layer.channels[0].At(x, y));
          row[3 * x + FI_RGBA_GREEN] = static_cast<std::uint8_t>(layer.channels[1].At(x, y));
          row[3 * x + FI_RGBA_BLUE] = static_cast<std::uint8_t>(layer.channels[2].At(x, y));
        }
      }
    }
    if (const auto& metadata = document.GetFileMetadata()) FreeImage_CloneMetadata(bitmap, metadata->header);
    // A TIFF's IPTC records come behind, with the photo's other tags.
    if (c.format == FIF_TIFF) FreeImage_SetMetadata(FIMD_IPTC, bitmap, nullptr, nullptr);
    std::vector<std::uint8_t> profile = document.ColorProfile();
    if (!profile.empty()) FreeImage_CreateICCProfile(bitmap, profile.data(), static_cast<long>(profile.size()));
    // (Into a file: FreeImage's memory leaves the byte libtiff skips to align a value unwritten.)
    const auto reference = FilesOutput(std::string("freeimage-") + c.file);
    ASSERT_TRUE(FreeImage_Save(c.format, bitmap, reference.c_str(), c.flags));
    std::ifstream written(reference, std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    // The photo's tags follow in a directory of their own behind the writer's, which the header names first.
    std::string ownPart = bytes.substr(0, expected.size());
    if (c.format == FIF_TIFF && bytes.size() > expected.size()) ownPart.replace(4, 4, expected, 4, 4);
    EXPECT_TRUE(ownPart == expected) << bytes.size() << " bytes, not " << expected.size();
    FreeImage_Unload(bitmap);
  }
}

// A little-endian TIFF header whose first directory holds these entries (tag, type, count, value), each value in
// its entry.
std::string TiffWith(const std::vector<std::array<std::uint32_t, 4>>& entries) {
  std::string bytes("II\x2A\x00\x08\x00\x00\x00", 8);
  const auto put = [&bytes](std::uint32_t value, int size) {
    for (int index = 0; index < size; ++index) bytes += static_cast<char>(value >> (8 * index));
  };
  put(static_cast<std::uint32_t>(entries.size()), 2);
  for (const auto& [tag, type, count, value] : entries) {
    put(tag, 2);
    put(type, 2);
    put(count, 4);
    put(value, 4);
  }
  put(0, 4);
  return bytes;
}

// Files that declare pictures far larger than they hold, or than the memory that can be had, are refused from their
// headers with the reason before a decoder allocates what they declare: a child process whose address space is
// bounded 128 MB above what it uses opens them as documents and as selections, and a decoder that allocated even
// one of the pictures would report another reason.
TEST(HostFilesTest, PicturesThatHeadersDeclareTooLargeAreRefusedBeforeTheyAreDecoded) {
  // A PNG of a few dozen bytes, its chunks in order, and the same header for a JPEG's frame and TIFF strips.
  const auto png = [](const std::string& name, std::uint32_t side) {
    const std::string bytes = std::string("\x89PNG\r\n\x1A\n", 8) +
                              PngChunk("IHDR", std::string{static_cast<char>(side >> 24), static_cast<char>(side >> 16),
                                                           static_cast<char>(side >> 8), static_cast<char>(side)} +
                                                   std::string{static_cast<char>(side >> 24), static_cast<char>(side >> 16),
                                                               static_cast<char>(side >> 8), static_cast<char>(side)} +
                                                   std::string("\x08\x02\x00\x00\x00", 5)) +
                              PngChunk("IDAT", std::string("\x78\x9C\x63\x00\x00\x00\x01\x00\x01", 9)) +
                              PngChunk("IEND", "");
    std::ofstream(FilesOutput(name), std::ios::binary) << bytes;
    return FilesOutput(name);
  };
  const auto giantPng = png("giant.png", 30000);
  const auto largePng = png("large.png", 16000);
  const auto maskPng = png("mask.png", 1000);
  const Document small = testing::PatternDocument(ColorMode::kRgb, 8, 64, 64, false);
  std::string error;
  ASSERT_TRUE(SaveLayer(small, small.CurrentLayer(), FilesOutput("small.jpg"), error)) << error;
  std::ifstream smallJpeg(FilesOutput("small.jpg"), std::ios::binary);
  std::string jpeg((std::istreambuf_iterator<char>(smallJpeg)), std::istreambuf_iterator<char>());
  const std::size_t frame = jpeg.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  jpeg.replace(frame + 5, 4, "\x3E\x80\x3E\x80");
  // Data behind its end make it as large as the least coding of such a picture: a smaller file is refused as damaged.
  jpeg.resize(1500000, '\0');
  std::ofstream(FilesOutput("large.jpg"), std::ios::binary) << jpeg;
  // 16-bit RGB in one strip that the file, cut after its header, does not hold.
  const auto tiff = [](const std::string& name, std::uint32_t width, std::uint32_t height) {
    std::ofstream(FilesOutput(name), std::ios::binary)
        << TiffWith({{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, 16}, {259, 3, 1, 1}, {262, 3, 1, 2},
                     {273, 4, 1, 256}, {277, 3, 1, 3}, {278, 4, 1, height}, {279, 4, 1, width * 6}});
    return FilesOutput(name);
  };
  const auto giantTiff = tiff("giant.tif", 20000, 15000);
  const auto largeTiff = tiff("large.tif", 12000, 12000);

  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    BoundAddressSpaceAbove(rlim_t{128} << 20);
    std::string lines;
    for (const auto& file : {giantPng, largePng, FilesOutput("large.jpg"), giantTiff, largeTiff}) {
      std::string failure;
      lines += (LoadDocument(file, {}, failure) ? "loaded" : failure) + "\n";
    }
    for (const auto& file : {giantPng, maskPng}) {
      std::string failure;
      lines += (LoadSelection(file, 64, 64, failure) ? "loaded" : failure) + "\n";
    }
    const bool written = ::write(report[1], lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(report[1]);
  std::string lines;
  char buffer[4096];
  for (ssize_t read; (read = ::read(report[0], buffer, sizeof buffer)) > 0;) lines.append(buffer, static_cast<std::size_t>(read));
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended by signal or without its report";
  std::istringstream reasons(lines);
  const std::string tooManyPixels = "pixels, more than the 268 million this host opens";
  const std::string tooLittleMemory = "of memory, and only ";
  const struct {
    const char* file;
    std::string reason;
  } expected[] = {
      {"giant.png", "is 30000 x 30000 " + tooManyPixels}, {"large.png", tooLittleMemory},
      {"large.jpg", tooLittleMemory},                      {"giant.tif", "is 20000 x 15000 " + tooManyPixels},
      {"large.tif", tooLittleMemory},                      {"giant.png as a selection", "is 30000 x 30000 " + tooManyPixels},
      {"mask.png", "is 1000 x 1000 pixels, not the document's 64 x 64"},
  };
  for (const auto& e : expected) {
    std::string reason;
    std::getline(reasons, reason);
    EXPECT_NE(reason.find(e.reason), std::string::npos) << e.file << ": " << reason;
  }
}

// An 8 x 8 JPEG of CMYK inks.
void WriteCmykJpeg(const std::filesystem::path& file) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = info.image_height = 8;
  info.input_components = 4;
  info.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  std::uint8_t inks[32];
  std::fill_n(inks, 32, 40);
  for (JSAMPROW row = inks; info.next_scanline < info.image_height;) jpeg_write_scanlines(&info, &row, 1);
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(out);
}

TEST(HostFilesTest, WhatCannotBeReadOrWrittenSaysWhy) {
  const Document document = testing::PatternDocument(ColorMode::kRgb, 8, 4, 4, true);
  const Document opaque = testing::PatternDocument(ColorMode::kRgb, 8, 8, 8, false);
  std::string error;
  EXPECT_FALSE(LoadDocument(FilesOutput("missing.png"), {}, error));
  EXPECT_EQ(error, "does not exist");
  EXPECT_FALSE(SaveLayer(document, document.CurrentLayer(), FilesOutput("layer.jpg"), error));
  EXPECT_NE(error.find("without transparency"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(FilesOutput("layer.jpg")));
  EXPECT_FALSE(SaveLayer(document, document.CurrentLayer(), FilesOutput("layer.nothing"), error));
  // A format no camera writes photographs in, whose older decoders a crafted file can keep busy for hours.
  FIBITMAP* targa = FreeImage_Allocate(8, 8, 24);
  ASSERT_TRUE(FreeImage_Save(FIF_TARGA, targa, FilesOutput("old.tga").c_str(), 0));
  FreeImage_Unload(targa);
  EXPECT_FALSE(LoadDocument(FilesOutput("old.tga"), {}, error));
  EXPECT_EQ(error, "is not an image file this host reads");
  ASSERT_TRUE(SaveLayer(document, document.CurrentLayer(), FilesOutput("mask.png"), error)) << error;
  EXPECT_FALSE(LoadSelection(FilesOutput("mask.png"), 5, 4, error));
  EXPECT_NE(error.find("not the document's 5 x 4"), std::string::npos) << error;
  // Names the host does not write over: a read-only file (for root too) and a folder.
  const auto readOnly = FilesOutput("read-only.png");
  ASSERT_TRUE(SaveLayer(document, document.CurrentLayer(), readOnly, error)) << error;
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
  EXPECT_FALSE(SaveLayer(document, document.CurrentLayer(), readOnly, error));
  EXPECT_EQ(error, "is read-only");
  std::filesystem::create_directories(FilesOutput("folder.png"));
  EXPECT_FALSE(SaveLayer(document, document.CurrentLayer(), FilesOutput("folder.png"), error));
  EXPECT_EQ(error, "is taken by a link or something other than a file, which is not written through");
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
  // Saved only where the name is free: an existing file (the same or a link) stays as it is.
  std::filesystem::remove(FilesOutput("link.png"));
  std::filesystem::create_symlink("mask.png", FilesOutput("link.png"));
  for (const char* existing : {"mask.png", "link.png"}) {
    EXPECT_FALSE(SaveLayer(opaque, opaque.CurrentLayer(), FilesOutput(existing), error, Existing::Keep()));
    EXPECT_EQ(error, "exists, and is not written over");
  }
  ASSERT_TRUE(LoadSelection(FilesOutput("mask.png"), 4, 4, error)) << "unchanged: " << error;
  std::filesystem::remove(FilesOutput("new.png"));
  EXPECT_TRUE(SaveLayer(opaque, opaque.CurrentLayer(), FilesOutput("new.png"), error, Existing::Keep())) << error;
  // A JPEG cut short, which libjpeg would hand over with its missing rows painted grey.
  const Document photo = testing::PatternDocument(ColorMode::kRgb, 8, 64, 64, false);
  ASSERT_TRUE(SaveLayer(photo, photo.CurrentLayer(), FilesOutput("whole.jpg"), error)) << error;
  std::ifstream whole(FilesOutput("whole.jpg"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  std::ofstream(FilesOutput("cut.jpg"), std::ios::binary) << bytes.substr(0, bytes.size() * 3 / 5);
  EXPECT_FALSE(LoadDocument(FilesOutput("cut.jpg"), {}, error));
  EXPECT_EQ(error, "is damaged or cut short");
  // Grey with alpha in JPEG 2000, which FreeImage reads as grey, its alpha dropped: a grey picture whose header is
  // made to say two components.
  const Document grey = testing::PatternDocument(ColorMode::kGrey, 8, 64, 64, false);
  ASSERT_TRUE(SaveLayer(grey, grey.CurrentLayer(), FilesOutput("grey.jp2"), error)) << error;
  std::ifstream jpeg2000(FilesOutput("grey.jp2"), std::ios::binary);
  std::string greyBytes((std::istreambuf_iterator<char>(jpeg2000)), std::istreambuf_iterator<char>());
  // The image header's number of components follows its height and width.
  const std::size_t components = greyBytes.find("ihdr") + 12;
  ASSERT_EQ(greyBytes.substr(components, 2), std::string("\0\1", 2));
  greyBytes[components + 1] = 2;
  std::ofstream(FilesOutput("grey-alpha.jp2"), std::ios::binary) << greyBytes;
  EXPECT_FALSE(LoadDocument(FilesOutput("grey-alpha.jp2"), {}, error));
  EXPECT_EQ(error, "is a grey JPEG 2000 picture with alpha, whose alpha the host's reader would drop");
  // Print files of inks, which would come back as colours without their profile.
  WriteCmykJpeg(FilesOutput("print.jpg"));
  TIFF* tiff = TIFFOpen(FilesOutput("print.tif").c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  const bool written = testing::WriteTiffPage(
      tiff, 8, 8, 4, ORIENTATION_TOPLEFT, [](std::uint32_t, std::uint8_t* samples) { std::fill_n(samples, 32, 40); });
  TIFFClose(tiff);
  ASSERT_TRUE(written);
  for (const char* print : {"print.jpg", "print.tif"}) {
    EXPECT_FALSE(LoadDocument(FilesOutput(print), {}, error)) << print;
    EXPECT_EQ(error, "is a CMYK picture, and the host opens RGB and grey photos as the program does") << print;
  }
}

// A layer saved over the file its document was read from replaces that file only as it was read, under the name
// saved to (the name read, or another link to the file); a file changed, replaced, removed or linked over since is
// left as it is now, and no file is made in its place.
TEST(HostFilesTest, ASaveOverTheFileReadReplacesOnlyThatFileAsItWasRead) {
  const std::filesystem::path folder = FilesOutput("as-read");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path photo = folder / "photo.png";
  const std::filesystem::path link = folder / "link.png";  // another link to the photo's file
  const std::filesystem::path other = folder / "other.png";
  const Document pattern = testing::PatternDocument(ColorMode::kRgb, 8, 6, 5, false);
  Document black("black", ColorMode::kRgb, 8, 6, 5);
  black.AddLayer(black.MakeLayer("Background", 0, false));
  const auto read = [](const std::filesystem::path& file) {
    std::ostringstream bytes;
    bytes << std::ifstream(file, std::ios::binary).rdbuf();
    return bytes.str();
  };
  struct Case {
    const char* how;
    std::function<void()> change;  // done between the read and the save
    std::filesystem::path savedTo;
    bool saved;
  };
  const Case cases[] = {
      {"untouched", [] {}, photo, true},
      {"saved under another link to it", [] {}, link, true},
      {"rewritten in place", [&] { std::ofstream(photo, std::ios::app) << "a newer edit"; }, photo, false},
      {"replaced by a new file",
       [&] {
         std::ofstream(other) << "a newer edit";
         std::filesystem::rename(other, photo);
       },
       photo, false},
      {"removed", [&] { std::filesystem::remove(photo); }, photo, false},
      {"a link put in its place",
       [&] {
         std::filesystem::remove(photo);
         std::filesystem::create_symlink("link.png", photo);
       },
       photo, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    std::filesystem::remove(link);
    std::filesystem::remove(photo);
    std::string error;
    ASSERT_TRUE(SaveLayer(pattern, pattern.CurrentLayer(), photo, error)) << error;
    std::filesystem::create_hard_link(photo, link);
    vl::os::FileLocation readFrom;
    ASSERT_TRUE(LoadDocument(photo, {}, error, &readFrom)) << error;
    c.change();
    const std::string before = read(c.savedTo);
    const std::string photoBefore = read(photo);
    EXPECT_EQ(SaveLayer(black, black.CurrentLayer(), c.savedTo, error, Existing::AsRead(readFrom)), c.saved);
    if (c.saved) {
      EXPECT_NE(read(c.savedTo), before);
      // Only the name saved to is replaced: the file's other link keeps the picture that was read.
      EXPECT_EQ(read(c.savedTo == photo ? link : photo), photoBefore);
    } else {
      EXPECT_EQ(error, kChangedSinceRead);
      EXPECT_EQ(read(photo), photoBefore);
      EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(photo)), c.how != std::string("removed"));
    }
  }
}

TEST(HostFilesTest, PixelMapsAreDrawnClippedAndOverACheckerboardWhereMasked) {
  // A 4 x 2 RGB map, planar; the mask makes its second column transparent.
  const std::uint8_t planes[3][8] = {{10, 20, 30, 40, 50, 60, 70, 80}, {1, 2, 3, 4, 5, 6, 7, 8}, {9, 9, 9, 9, 9, 9, 9, 9}};
  std::uint8_t planar[24];
  for (int plane = 0; plane < 3; ++plane) {
    std::copy(planes[plane], planes[plane] + 8, planar + plane * 8);
  }
  const std::uint8_t maskBytes[8] = {255, 0, 255, 255, 255, 0, 255, 255};
  PixelMask mask{nullptr, maskBytes, 4, 1, kPixelMaskSimple};
  PixelMap map{1, HostRect32{0, 0, 2, 4}, kImageModeRGB, 4, 1, 8, planar, &mask, 0, 0};
  std::vector<std::uint8_t> pixels(3 * 3 * 4, 0);
  HostDrawingTarget target{1, 3, 3, 12, pixels.data()};
  const HostRect32 source{0, 0, 2, 4};
  std::string error;
  // Drawn at row 1, column 1: only the top-left 2 x 2 of the map lands on the 3 x 3 target.
  ASSERT_EQ(DisplayPixels(&map, &source, 1, 1, &target, error), kHostNoError) << error;
  const auto pixel = [&](int x, int y) { return &pixels[static_cast<std::size_t>(y * 12 + x * 4)]; };
  EXPECT_EQ(pixel(0, 0)[3], 0) << "outside the drawn part";
  EXPECT_EQ(pixel(1, 1)[0], 9);   // blue
  EXPECT_EQ(pixel(1, 1)[1], 1);   // green
  EXPECT_EQ(pixel(1, 1)[2], 10);  // red
  EXPECT_EQ(pixel(1, 1)[3], 255);
  EXPECT_EQ(pixel(2, 1)[2], 0xFF) << "transparent: the checkerboard's light square";
  EXPECT_EQ(pixel(1, 2)[2], 50);
  const HostRect32 outside{0, 0, 3, 4};
  EXPECT_EQ(DisplayPixels(&map, &outside, 0, 0, &target, error), kHostBadParameters);
  EXPECT_NE(error.find("outside the pixel map"), std::string::npos);
  EXPECT_EQ(DisplayPixels(&map, &source, 0, 0, nullptr, error), kHostBadParameters);
}

}  // namespace
}  // namespace vl::host
