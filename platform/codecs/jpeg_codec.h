// JPEG pictures read and written by libjpeg itself, the library under FreeImage's JPEG plugin, with that plugin's
// settings: the accurate inverse transform and smooth chroma upsampling when reading (as the loader asks for),
// quality scaling with baseline tables, the given chroma sampling and a JFIF header at 72 dpi when writing. The
// pixels and bytes are FreeImage's, but they go straight between the file's bytes and the program's buffer, band
// by band and turned on the way, without FreeImage's whole-picture bitmaps and the copies between them (on a
// 24-megapixel photo those cost more than the decoding itself).
#pragma once

#include <atomic>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/codecs/pixel_bytes.h"
#include "platform/codecs/shared_pixel_buffer.h"

struct CJpegPicture {
  // Upright, three channels of 8 bits in blue-green-red order; a grey picture has three equal channels.
  CSharedPixelBuffer pixels;
  bool grey = false;
  // The embedded colour profile; empty when there is none.
  std::vector<uint8_t> profile;
};

// libjpeg's warnings about the picture's data itself (its other warnings concern markers it does not know): a
// decoder that meets damaged or missing data goes on, paints the gap grey and only says so in such a message.
bool IsJpegDamageMessage(const char* message);

enum class JpegDecodeOutcome { kDecoded, kNotTaken, kDamaged, kNoMemory };

// Decodes a colour (YCbCr or RGB) or greyscale JPEG, turned upright for the Exif orientation and, with a bound,
// scaled down by the decoder as FreeImage's size hint does. kNotTaken for any other picture (CMYK, ...), one of
// more than `maxPixels` pixels and one the decoder gives up on: FreeImage then decides. kDamaged when the decoder
// had to fill in damaged or missing data, as FreeImage's loader reports it. kNoMemory when the memory for the
// picture is not there. Once `abandon` (when given) is set, the decode stops at the next band of rows: kNotTaken.
JpegDecodeOutcome DecodeJpeg(std::span<const uint8_t> file, uint16_t orientation, int bound, uint64_t maxPixels,
                             CJpegPicture& picture, const std::atomic<bool>* abandon = nullptr);

// Where DecodeJpegRows puts a picture's rows in place of a buffer of the decoder's own, for a caller that keeps the
// picture in another form: Begin hears the stored size once the header is read and says whether it takes the
// picture; Take gets each band of stored rows, top to bottom, as blue-green-red samples (one sample a pixel for a
// grey picture). A sink that hands the bands on to another thread may give the decoder the memory of the next band
// in BandMemory, which Take then gets back filled: the decoder's thread, which alone decodes the picture, is spared
// a copy of every band (null, as by default, for the decoder's own buffer).
class CJpegRowSink {
 public:
  virtual ~CJpegRowSink() = default;
  virtual bool Begin(int storedWidth, int storedHeight, bool grey) = 0;
  virtual uint8_t* BandMemory(int /*rows*/, size_t /*bandStride*/) { return nullptr; }
  virtual void Take(int storedY, int rows, const uint8_t* band, size_t bandStride) = 0;
};

// DecodeJpeg at full size into the sink, as stored, with the colour profile into `profile`: kNotTaken also when
// the sink does not take the picture.
JpegDecodeOutcome DecodeJpegRows(std::span<const uint8_t> file, uint64_t maxPixels, CJpegRowSink& sink,
                                 std::vector<uint8_t>& profile);

// The luminance's sampling factors (chroma planes at full size, halved across, ...) for chroma planes of
// 1 / `chromaStepX` by 1 / `chromaStepY` of the picture's size, the subsamplings FreeImage's writer offers:
// 4:2:0, 4:2:2, 4:1:1, and 4:4:4 for any other.
struct CLumaSampling {
  int x = 1;
  int y = 1;
};
CLumaSampling LumaSamplingFor(int chromaStepX, int chromaStepY);

// Encodes upright three-channel 8-bit pixels in the stored orientation, as one grey channel when `grey`, at the
// quality with chroma planes of 1 / `chromaStepX` by 1 / `chromaStepY` of the size, with the profile. With more
// than one worker, bands of the picture are transformed on that many threads at once and only the entropy coding
// is left to one: the same bytes, sooner, for some more work in all. False without memory.
bool EncodeJpeg(const CSharedPixelBuffer& pixels, uint16_t orientation, bool grey, int quality, int chromaStepX,
                int chromaStepY, std::span<const uint8_t> profile, CPixelBytes& encoded, int workers = 1);

// Where EncodeJpegRows takes a picture's rows from, for a caller that keeps the picture in another form: Give fills
// `rows` rows from `firstRow` with blue-green-red samples, rows `bandStride` bytes apart, or says false when it
// cannot (without memory: the encoding then fails). Called from several threads at once, for different rows.
class CJpegRowSource {
 public:
  virtual ~CJpegRowSource() = default;
  virtual bool Give(int firstRow, int rows, uint8_t* band, size_t bandStride) const = 0;
};

// EncodeJpeg of an upright colour picture of width x height pixels from the source, at the quality without chroma
// subsampling and without a profile.
bool EncodeJpegRows(int width, int height, const CJpegRowSource& source, int quality, CPixelBytes& encoded,
                    int workers);
