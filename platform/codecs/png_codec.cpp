#include "platform/codecs/png_codec.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "platform/codecs/grey_value.h"

namespace {

// libpng reports a failure by a jump back to the coding's setjmp, never by returning: what is left in between
// must hold nothing that needs destroying.
[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* encoded = static_cast<CPixelBytes*>(png_get_io_ptr(png));
  bool appended = true;
  try {
    encoded->insert(encoded->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    appended = false;
  }
  if (!appended) png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

void PutBigEndian(uint8_t* to, uint16_t value) {
  to[0] = static_cast<uint8_t>(value >> 8);
  to[1] = static_cast<uint8_t>(value & 0xFF);
}

// One bitmap line as a PNG row: grey and alpha, or red, green, blue and alpha; 16-bit samples big-endian. Never
// inlined: its locals would join those of the coding's setjmp, which GCC must then warn may be clobbered by the jump.
[[gnu::noinline]] void GatherLine(const uint8_t* line, int width, bool sixteen, bool grey, uint8_t* row) {
  for (int x = 0; x < width; ++x) {
    if (!sixteen) {
      // FreeImage's 32-bit pixels: blue, green, red, alpha.
      const uint8_t* pixel = line + 4 * x;
      if (grey) {
        row[2 * x] = GreyOfPixel<uint8_t>(pixel);
        row[2 * x + 1] = pixel[3];
      } else {
        const uint8_t samples[4] = {pixel[2], pixel[1], pixel[0], pixel[3]};
        std::memcpy(row + 4 * x, samples, 4);
      }
      continue;
    }
    uint16_t pixel[4];
    std::memcpy(pixel, line + 8 * x, sizeof(pixel));
    if (grey) {
      PutBigEndian(row + 4 * x, GreyOfPixel<uint16_t>(line + 8 * x));
      PutBigEndian(row + 4 * x + 2, pixel[3]);
    } else {
      for (int sample = 0; sample < 4; ++sample) PutBigEndian(row + 8 * x + 2 * sample, pixel[sample]);
    }
  }
}

// The libpng writer of one picture, destroyed on every way out.
class CPngWriter {
 public:
  CPngWriter() : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, IgnoreWarning)) {
    if (png_) info_ = png_create_info_struct(png_);
  }
  CPngWriter(const CPngWriter&) = delete;
  CPngWriter& operator=(const CPngWriter&) = delete;
  ~CPngWriter() { png_destroy_write_struct(&png_, &info_); }

  bool IsReady() const { return png_ && info_; }
  png_structp Png() const { return png_; }
  png_infop Info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

}  // namespace

bool EncodePngWithAlpha(FIBITMAP* bitmap, bool grey, CPixelBytes& encoded) {
  if (!bitmap) return false;
  const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
  const unsigned bitsPerPixel = FreeImage_GetBPP(bitmap);
  const bool sixteen = type == FIT_RGBA16 && bitsPerPixel == 64;
  if (!sixteen && (type != FIT_BITMAP || bitsPerPixel != 32)) return false;
  const CPngWriter writer;
  if (!writer.IsReady()) return false;
  const int width = static_cast<int>(FreeImage_GetWidth(bitmap)),
            height = static_cast<int>(FreeImage_GetHeight(bitmap));
  const size_t rowBytes = static_cast<size_t>(width) * (grey ? 2 : 4) * (sixteen ? 2 : 1);
  std::vector<uint8_t> row;
  try {
    row.resize(rowBytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  encoded.clear();
  // No local is changed after the setjmp: the jump back would leave it undefined.
  if (setjmp(png_jmpbuf(writer.Png()))) {
    encoded.clear();
    return false;
  }
  png_set_write_fn(writer.Png(), &encoded, AppendToBytes, FlushNothing);
  png_set_IHDR(writer.Png(), writer.Info(), static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               sixteen ? 16 : 8, grey ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer.Png(), writer.Info());
  // FreeImage keeps the bottom line first.
  for (int line = height - 1; line >= 0; --line) {
    GatherLine(FreeImage_GetScanLine(bitmap, line), width, sixteen, grey, row.data());
    png_write_row(writer.Png(), row.data());
  }
  png_write_end(writer.Png(), nullptr);
  return true;
}
