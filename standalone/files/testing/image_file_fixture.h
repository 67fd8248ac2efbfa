// For the image-file tests: a fresh folder per test and FreeImage bitmaps made, saved and read back around the
// code under test.
#pragma once

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codecs/jpeg2000_boxes.h"
#include "platform/text/utf.h"

namespace vl::testing {

// The bitmap's pixel bytes, line by line without padding.
inline std::string PixelBytes(FIBITMAP* bitmap) {
  // Each line is appended without the padding up to FreeImage's pitch, since FreeImage_GetLine
  // gives only the bytes the line's pixels take; the lines go in FreeImage's order, bottom line
  // first.
  std::string bytes;
  for (unsigned line = 0; line < FreeImage_GetHeight(bitmap); ++line)
    bytes.append(reinterpret_cast<const char*>(FreeImage_GetScanLine(bitmap, static_cast<int>(line))),
                 FreeImage_GetLine(bitmap));
  return bytes;
}

class ImageFileTest : public ::testing::Test {
 protected:
  // The folder is named by the process id, and anything an earlier run left under that name is
  // removed first, so FileCount sees only this test's files.
  void SetUp() override {
    FreeImage_Initialise(FALSE);
    folder_ = std::filesystem::temp_directory_path() / ("vl_image_file_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  // Subclasses that override this call it last, as FastCodecTest does after restoring the fast
  // codecs.
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    FreeImage_DeInitialise();
  }

  // Names are taken relative to the test's folder and handed back in UTF-16, the form the code
  // under test takes paths in.
  std::u16string Path(const char* name) const { return vl::text::Utf8ToUtf16((folder_ / name).string()); }
  // Binary mode, so the bytes come back exactly as stored.
  static std::string Read(const std::u16string& path) {
    std::ifstream in(vl::text::Utf16ToUtf8(path), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }
  static void Write(const std::u16string& path, const std::string& bytes) {
    std::ofstream(vl::text::Utf16ToUtf8(path), std::ios::binary) << bytes;
  }
  // Counts every entry directly in the folder, without descending into subfolders.
  int FileCount() const { return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder_), {})); }

  // A bitmap whose sample at (x, line, channel) is given; lines count from the bottom as in FreeImage.
  static FIBITMAP* MakeBitmap(FREE_IMAGE_TYPE type, int width, int height, int bitsPerPixel,
                              const std::function<int(int, int, int)>& sample) {
    FIBITMAP* bitmap = FreeImage_AllocateT(type, width, height, bitsPerPixel);
    // A FIT_RGB16 bitmap has 48 bits per pixel in three 16-bit samples, so it has 3 channels;
    // other types get one byte per channel, e.g. 24 bits give 3 and 32 give 4.
    const int channels = type == FIT_RGB16 ? 3 : bitsPerPixel / 8;
    for (int line = 0; line < height; ++line) {
      uint8_t* bits = FreeImage_GetScanLine(bitmap, line);
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < channels; ++c) {
          const int value = sample(x, line, c);
          // The value the callback gives is cut to 16 bits here and to 8 bits below.
          if (type == FIT_RGB16)
            reinterpret_cast<uint16_t*>(bits)[x * 3 + c] = static_cast<uint16_t>(value);
          else
            bits[x * channels + c] = static_cast<uint8_t>(value);
        }
    }
    return bitmap;
  }
  // The bitmap is unloaded after a successful save, so the caller must not touch it again.
  static void SaveBitmap(FIBITMAP* bitmap, FREE_IMAGE_FORMAT format, const std::u16string& path, int flags = 0) {
    ASSERT_TRUE(FreeImage_Save(format, bitmap, vl::text::Utf16ToUtf8(path).c_str(), flags));
    FreeImage_Unload(bitmap);
  }
  static void AttachProfile(FIBITMAP* bitmap, std::vector<uint8_t> profile) {
    FreeImage_CreateICCProfile(bitmap, profile.data(), static_cast<long>(profile.size()));
  }
  // An empty vector means FreeImage could not load the file and no JPEG 2000 header yielded a
  // profile either.
  static std::vector<uint8_t> ProfileOf(const std::u16string& path) {
    FIBITMAP* bitmap = FreeImage_Load(FreeImage_GetFileType(vl::text::Utf16ToUtf8(path).c_str()),
                                      vl::text::Utf16ToUtf8(path).c_str(), 0);
    if (!bitmap) return {};
    FIICCPROFILE* profile = FreeImage_GetICCProfile(bitmap);
    std::vector<uint8_t> bytes;
    if (profile && profile->data) bytes.assign(static_cast<uint8_t*>(profile->data),
                                               static_cast<uint8_t*>(profile->data) + profile->size);
    FreeImage_Unload(bitmap);
    // FreeImage leaves a JP2 file's profile unread.
    if (std::FILE* file = bytes.empty() ? std::fopen(vl::text::Utf16ToUtf8(path).c_str(), "rb") : nullptr) {
      if (std::optional<CJpeg2000Header> header = ReadJpeg2000Header(file)) bytes = std::move(header->profile);
      std::fclose(file);
    }
    return bytes;
  }
  // FreeImage's JPEG 2000 writer writes no profile: the test puts it into the file.
  static void PutProfileIntoJpeg2000(const std::u16string& path, std::span<const uint8_t> profile) {
    const std::string bytes = Read(path);
    std::vector<uint8_t> file(bytes.begin(), bytes.end());
    ASSERT_TRUE(PutJpeg2000Profile(file, profile));
    Write(path, std::string(file.begin(), file.end()));
  }

  std::filesystem::path folder_;
};

}  // namespace vl::testing
