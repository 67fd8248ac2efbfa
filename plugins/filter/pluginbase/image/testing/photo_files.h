// For tests on real photos: where the committed test data and the pictures written for a person to look at lie,
// and a photo read into or written from 8-bit R, G, B memory through FreeImage (a test binary that reads or writes
// photos links FreeImage).
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vl::testing {

// A file of the committed test data: under VL_TESTDATA, which the build sets for every test, else in the working
// folder.
inline std::string TestData(const std::string& name) {
  const char* folder = std::getenv("VL_TESTDATA");
  return folder ? std::string(folder) + "/" + name : name;
}

// Where a test writes a picture for a person to look at: VL_TEST_OUTPUT (set by the build for every test, else the
// temporary folder: a test binary run by hand must not leave pictures in whatever folder it was started from), in
// the given subfolder (none when empty), which is made.
inline std::filesystem::path TestOutput(const std::string& subfolder, const std::string& name) {
  const char* folder = std::getenv("VL_TEST_OUTPUT");
  std::filesystem::path path = folder ? std::filesystem::path(folder) : std::filesystem::temp_directory_path();
  if (!subfolder.empty()) path /= subfolder;
  std::filesystem::create_directories(path);
  return path / name;
}

// A box of a picture, right and bottom edges excluded.
struct Rect {
  int32_t x0, y0, x1, y1;
  bool Contains(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// A photo as 8-bit R, G, B, rows top first, with the colour profile it carried (empty when none).
struct RgbPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;
  std::vector<uint8_t> profile;
  uint8_t* At(int32_t x, int32_t y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  const uint8_t* At(int32_t x, int32_t y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// The photo of a file in any format FreeImage reads, converted to 8-bit RGB; empty (width 0) when it cannot be
// read. JPEG files are decoded with the accurate inverse transform: the fast one shifts the colours by itself.
inline RgbPicture ReadRgbPicture(const std::string& path) {
  RgbPicture picture;
  const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
  FIBITMAP* loaded = FreeImage_Load(format, path.c_str(), format == FIF_JPEG ? JPEG_ACCURATE : 0);
  if (loaded == nullptr) return picture;
  if (FIICCPROFILE* profile = FreeImage_GetICCProfile(loaded); profile != nullptr && profile->data != nullptr) {
    const auto* bytes = static_cast<const uint8_t*>(profile->data);
    picture.profile.assign(bytes, bytes + profile->size);
  }
  FIBITMAP* bitmap = FreeImage_ConvertTo24Bits(loaded);
  FreeImage_Unload(loaded);
  picture.width = static_cast<int32_t>(FreeImage_GetWidth(bitmap));
  picture.height = static_cast<int32_t>(FreeImage_GetHeight(bitmap));
  picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
  for (int32_t y = 0; y < picture.height; ++y) {
    // FreeImage rows run bottom-up; its pixels are in the byte order of FI_RGBA_*.
    const BYTE* row = FreeImage_GetScanLine(bitmap, picture.height - 1 - y);
    for (int32_t x = 0; x < picture.width; ++x) {
      uint8_t* out = picture.At(x, y);
      out[0] = row[x * 3 + FI_RGBA_RED];
      out[1] = row[x * 3 + FI_RGBA_GREEN];
      out[2] = row[x * 3 + FI_RGBA_BLUE];
    }
  }
  FreeImage_Unload(bitmap);
  return picture;
}

// Writes a box of a picture as a PNG file, each pixel enlarged to zoom x zoom; the whole picture when the box is
// empty. Any picture type with width, height and At(x, y) giving its R, G and B bytes will do.
template <class Picture>
bool WriteRgbPng(const Picture& picture, const std::filesystem::path& path, int32_t zoom = 1, Rect box = {0, 0, 0, 0}) {
  if (box.x1 <= box.x0 || box.y1 <= box.y0) box = {0, 0, picture.width, picture.height};
  const int32_t width = (box.x1 - box.x0) * zoom, height = (box.y1 - box.y0) * zoom;
  FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
  if (bitmap == nullptr) return false;
  for (int32_t y = 0; y < height; ++y) {
    BYTE* row = FreeImage_GetScanLine(bitmap, height - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      const auto* pixel = picture.At(box.x0 + x / zoom, box.y0 + y / zoom);
      row[x * 3 + FI_RGBA_RED] = static_cast<BYTE>(pixel[0]);
      row[x * 3 + FI_RGBA_GREEN] = static_cast<BYTE>(pixel[1]);
      row[x * 3 + FI_RGBA_BLUE] = static_cast<BYTE>(pixel[2]);
    }
  }
  const bool written = FreeImage_Save(FIF_PNG, bitmap, path.string().c_str(), 0) != 0;
  FreeImage_Unload(bitmap);
  return written;
}

}  // namespace vl::testing
