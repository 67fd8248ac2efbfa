// A JPEG file whose data is less than any complete coding of its declared picture is known damaged from its frame
// header; every real file, however flat its picture and tight its coding, holds at least that much.
#include "platform/codecs/jpeg_frame_bound.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/codecs/free_image_stream.h"
#include "platform/codecs/image_header.h"

namespace {

constexpr uint8_t kBaseline = 0xC0, kProgressive = 0xC2, kLossless = 0xC3, kArithmeticProgressive = 0xCA;
// The sampling factors (across in the high half, down in the low) of a colour picture with its chroma halved both
// ways, of one at full chroma and of a grey one.
const std::vector<uint8_t> kChromaHalved{0x22, 0x11, 0x11}, kFullChroma{0x11, 0x11, 0x11}, kGrey{0x11};

// `size` bytes of a JPEG file: its start, a JFIF header, a frame header of the marker, size and components, and
// filler as its data.
std::vector<uint8_t> JpegWithFrame(uint8_t marker, uint16_t width, uint16_t height, const std::vector<uint8_t>& factors,
                                   size_t size) {
  std::vector<uint8_t> bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  const size_t length = 8 + 3 * factors.size();
  bytes.insert(bytes.end(), {0xFF, marker, 0, static_cast<uint8_t>(length), 8, static_cast<uint8_t>(height >> 8),
                             static_cast<uint8_t>(height), static_cast<uint8_t>(width >> 8),
                             static_cast<uint8_t>(width), static_cast<uint8_t>(factors.size())});
  for (size_t index = 0; index < factors.size(); ++index)
    bytes.insert(bytes.end(), {static_cast<uint8_t>(index + 1), factors[index], 0});
  bytes.resize(size, 0x55);
  return bytes;
}

// A flat grey picture as libjpeg writes it at its tightest: progressive, with Huffman tables made for the picture
// (one bit for each block's DC), at the lowest quality.
std::vector<uint8_t> FlatProgressiveJpeg(unsigned side, unsigned bitsPerPixel) {
  FIBITMAP* flat = FreeImage_Allocate(static_cast<int>(side), static_cast<int>(side), static_cast<int>(bitsPerPixel));
  if (bitsPerPixel == 8) {
    RGBQUAD* palette = FreeImage_GetPalette(flat);
    for (int index = 0; index < 256; ++index)
      palette[index] = {static_cast<BYTE>(index), static_cast<BYTE>(index), static_cast<BYTE>(index), 0};
  }
  for (unsigned y = 0; y < side; ++y)
    std::fill_n(FreeImage_GetScanLine(flat, static_cast<int>(y)), side * bitsPerPixel / 8, 128);
  FIMEMORY* memory = FreeImage_OpenMemory();
  std::vector<uint8_t> file;
  if (FreeImage_SaveToMemory(FIF_JPEG, flat, memory, JPEG_PROGRESSIVE | JPEG_QUALITYBAD)) {
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    file.assign(data, data + size);
  }
  FreeImage_CloseMemory(memory);
  FreeImage_Unload(flat);
  return file;
}

bool CanFill(std::vector<uint8_t> bytes) {
  std::FILE* stream = ::fmemopen(bytes.data(), bytes.size(), "rb");
  const bool fits = JpegDataCanFillFrame(stream);
  std::fclose(stream);
  return fits;
}

TEST(JpegFrameBound, TheLeastDataIsOneBitForEachBlockOfEachComponent) {
  struct Case {
    uint32_t width, height;
    std::vector<uint8_t> factors;
    uint64_t bytes;
  } cases[] = {
      // 2000 x 2000 luminance blocks and 1000 x 1000 of each chroma plane.
      {16000, 16000, kChromaHalved, 750000},
      {16000, 16000, kFullChroma, 1500000},
      {16000, 16000, kGrey, 500000},
      // 3 x 2 luminance blocks; chroma planes of 9 x 5 samples, 2 x 1 blocks each: ten bits.
      {17, 9, kChromaHalved, 2},
      // No bound: a height a DNL marker gives later, sampling factors out of range.
      {16000, 0, kChromaHalved, 0},
      {16000, 16000, {0x50, 0x11, 0x11}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeastHuffmanCodedBytes(c.width, c.height, static_cast<int>(c.factors.size()), c.factors.data()), c.bytes)
        << c.width << " x " << c.height;
  }
}

// A file of 88 KB declaring 16000 x 16000 pixels is refused before any decoder sees it; one as large as the least
// coding is left to the decoder, and so is a coding that gives no bound.
TEST(JpegFrameBound, AFileSmallerThanItsPictureNeedsIsDamaged) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    bool canFill;
  } cases[] = {
      {"progressive, 88 KB", JpegWithFrame(kProgressive, 16000, 16000, kChromaHalved, 88000), false},
      {"progressive, a byte short", JpegWithFrame(kProgressive, 16000, 16000, kChromaHalved, 749999), false},
      {"progressive, as large as the least coding", JpegWithFrame(kProgressive, 16000, 16000, kChromaHalved, 750000),
       true},
      {"baseline grey, 88 KB", JpegWithFrame(kBaseline, 16000, 16000, kGrey, 88000), false},
      {"arithmetic-coded, 88 KB", JpegWithFrame(kArithmeticProgressive, 16000, 16000, kChromaHalved, 88000), true},
      {"lossless, 88 KB", JpegWithFrame(kLossless, 16000, 16000, kChromaHalved, 88000), true},
      {"height given later", JpegWithFrame(kProgressive, 16000, 0, kChromaHalved, 88000), true},
      {"no frame before the end", {0xFF, 0xD8, 0xFF, 0xD9}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(CanFill(c.file), c.canFill) << c.what;

  // Judged before FreeImage reads the header, which decodes a progressive picture whole: a real file of 64 x 64 pixels
  // whose frame header says 4000 x 4000 (46875 bytes at the least).
  FreeImage_Initialise(FALSE);
  std::vector<uint8_t> refused = FlatProgressiveJpeg(64, 24);
  const uint8_t progressiveFrame[] = {0xFF, 0xC2};
  const auto frame =
      std::search(refused.begin(), refused.end(), std::begin(progressiveFrame), std::end(progressiveFrame));
  ASSERT_NE(frame, refused.end());
  const uint8_t height4000Width4000[] = {0x0F, 0xA0, 0x0F, 0xA0};
  std::copy(std::begin(height4000Width4000), std::end(height4000Width4000), frame + 5);
  std::FILE* stream = ::fmemopen(refused.data(), refused.size(), "rb");
  CFreeImageSource source{stream, nullptr};
  CImageHeader header;
  EXPECT_EQ(ReadImageHeader(source, uint64_t{1} << 40, true, 0, header), ImageHeaderVerdict::kDamaged);
  std::fclose(stream);
  FreeImage_DeInitialise();
}

// The flattest picture, in the tightest coding libjpeg writes (progressive, its Huffman tables made for the picture:
// one bit for each block's DC), is never refused; cut to a quarter, it is.
TEST(JpegFrameBound, AFlatProgressivePhotoFitsAndItsFirstQuarterDoesNot) {
  FreeImage_Initialise(FALSE);
  for (const unsigned bitsPerPixel : {8u, 24u}) {
    SCOPED_TRACE(bitsPerPixel == 8 ? "grey" : "colour");
    const std::vector<uint8_t> file = FlatProgressiveJpeg(1024, bitsPerPixel);
    ASSERT_FALSE(file.empty());
    const size_t size = file.size();
    EXPECT_TRUE(CanFill(file)) << size << " bytes";
    EXPECT_FALSE(CanFill(std::vector<uint8_t>(file.begin(), file.begin() + file.size() / 4))) << size << " bytes";
  }
  FreeImage_DeInitialise();
}

}  // namespace
