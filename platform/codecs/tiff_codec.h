// TIFF pictures read and written by libtiff itself, the library under FreeImage's TIFF plugin, with that plugin's
// settings: strips of 8 or 16-bit RGB, RGB with alpha or grey read as its loader reads them, and written as its
// writer writes them (LZW with horizontal differencing, its rows per strip, RGB or min-is-black, unassociated
// alpha, 72 dpi, the colour profile). The pixels and bytes are FreeImage's, but they go straight between the
// file's bytes and the program's buffer, turned on the way, and the strips, which LZW codes independently, are
// decoded and encoded on all processors at once: on a 24-megapixel 16-bit photo FreeImage's one thread spends
// seconds on them. Two differences: colour stored multiplied by its alpha comes out straight, and goes back
// multiplied when asked (CTiffPicture, CTiffDescription); and grey with alpha, whose alpha FreeImage's loader loses
// (it takes it for a palette's transparency), comes out as grey with its alpha, from strips or tiles, interleaved or
// in separate planes, and goes back as grey with its alpha, which FreeImage's writer cannot write.
#pragma once

#include <atomic>

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "platform/codecs/shared_pixel_buffer.h"

struct CTiffPicture {
  // Upright, three channels: 8-bit samples in blue-green-red order, 16-bit ones in red-green-blue order; a grey
  // picture has three equal channels.
  CSharedPixelBuffer pixels;
  // The alpha channel at the same size and depth, upright; empty when there is none.
  CSharedPixelBuffer alpha;
  bool grey = false;
  // The file stores its colour multiplied by the alpha ("associated" alpha); `pixels` hold it straight, as the
  // program retouches every picture (associated_alpha.h).
  bool associatedAlpha = false;
  // The embedded colour profile; empty when there is none.
  std::vector<uint8_t> profile;
};

enum class TiffDecodeOutcome { kDecoded, kNotTaken, kDamaged, kNoMemory };

// Decodes the first picture of a TIFF file stored in strips (grey with alpha also in tiles or separate planes),
// turned upright for the orientation. kNotTaken for any other picture (tiles, palettes, CMYK, YCbCr, other depths,
// separate planes, uncommon compressions, ...) and one of more than `maxPixels` pixels: FreeImage then decides,
// but for grey with alpha (ReadTiffGreyWithAlpha). kDamaged when a strip cannot be decoded, which
// FreeImage's loader reports as a parsing error; kNoMemory when the memory for the picture is not there.
TiffDecodeOutcome DecodeTiff(std::span<const uint8_t> file, uint16_t orientation, uint64_t maxPixels,
                             CTiffPicture& picture);
// The same from an open file, read strip by strip at their positions by all threads at once instead of whole
// first; kNotTaken for a stream without a file behind it, and once `abandon` (when given) is set (the threads stop
// at their next strip).
TiffDecodeOutcome DecodeTiff(std::FILE* file, uint16_t orientation, uint64_t maxPixels, CTiffPicture& picture,
                             const std::atomic<bool>* abandon = nullptr);

// The orientation tag (1 to 8) of the open file's first picture; 1 when it has none that is valid.
uint16_t ReadTiffOrientation(std::FILE* file);

// Whether the open file's first picture stores its colour multiplied by its one extra sample, the alpha: what
// FreeImage's loader hands over as it is stored.
bool ReadTiffAssociatedAlpha(std::FILE* file);

// Whether the open file's first picture is grey with samples beyond its grey: FreeImage's loader takes the first
// of them for a palette's transparency and gives an alpha looked up by the grey level. Such a picture is read by
// DecodeTiff or refused.
bool ReadTiffGreyWithAlpha(std::FILE* file);

// The size and bits per pixel of the open file's first picture when it is grey with alpha that DecodeTiff reads;
// false for any other. FreeImage cannot read the header of some of them (16 bits in tiles and separate planes).
bool ReadTiffGreyWithAlphaSize(std::FILE* file, uint32_t& width, uint32_t& height, int& bitsPerPixel);

// What a written file says of its picture beyond the pixels and the profile: its resolution in dots per inch (unless
// told, a new FreeImage bitmap's 2835 dots per metre, which FreeImage's writer rounds to whole inches), an XMP
// packet (none when empty), and whether the alpha is associated: the straight colour is then stored multiplied by
// it, as the file that was read stored it, instead of FreeImage's unassociated alpha (but for a picture opaque
// everywhere, which is the same either way and is written as FreeImage writes it).
struct CTiffDescription {
  double xDotsPerInch = 72;
  double yDotsPerInch = 72;
  std::span<const uint8_t> xmp;
  bool associatedAlpha = false;
};

// Writes upright three-channel pixels of 8 or 16 bits in the stored orientation, as colour or, when `grey`, as one
// grey sample (grey_value.h), joined with the alpha channel (one channel of the same size and depth; empty for none),
// with the profile and the description, into the empty file, whose bytes are written while the strips are coded. False
// without memory, when the alpha channel does not fit the pixels or when the file cannot be written; the file then
// holds part of the picture.
bool EncodeTiff(const CSharedPixelBuffer& pixels, const CSharedPixelBuffer& alpha, uint16_t orientation, bool grey,
                std::span<const uint8_t> profile, std::FILE* file, const CTiffDescription& description = {});
