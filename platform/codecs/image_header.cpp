#include "platform/codecs/image_header.h"

#include <cstdio>

#include "platform/codecs/image_memory.h"
#include "platform/codecs/jpeg_frame_bound.h"
#include "platform/codecs/png_chunk_walk.h"
#include "platform/codecs/tiff_codec.h"

namespace {

// The PNG decoder allocates what a chunk declares before it reads the chunk, already for the header: a file of a
// few dozen bytes declaring 2 GB of text cost 2 GB and seconds. Its chunks must fit in the file, the header first.
bool PngChunksFit(std::FILE* stream) {
  const std::optional<std::vector<CPngChunkView>> chunks = WalkPngChunks(stream);
  return chunks && chunks->front().type == "IHDR" && chunks->front().size == 25;
}

// FreeImage's GIF decoder runs through the whole rectangle its first frame declares, however short the file, and
// its scan for frames reads on past the end of a file whose blocks never reach the trailer, forever: the first
// frame must lie inside the logical screen (whose size the header check has bounded) and the blocks must end in
// the trailer within the file.
bool GifBlocksFit(std::FILE* stream) {
  uint8_t header[13];
  if (std::fseek(stream, 0, SEEK_SET) != 0 || std::fread(header, 1, 13, stream) != 13) return false;
  const uint32_t screenWidth = header[6] | (header[7] << 8), screenHeight = header[8] | (header[9] << 8);
  if ((header[10] & 0x80) && std::fseek(stream, 3L << ((header[10] & 7) + 1), SEEK_CUR) != 0) return false;
  // Sub-blocks up to the empty one; false when the file ends first.
  auto skipSubBlocks = [stream] {
    for (;;) {
      const int length = std::fgetc(stream);
      if (length == EOF) return false;
      if (length == 0) return true;
      if (std::fseek(stream, length, SEEK_CUR) != 0) return false;
    }
  };
  bool firstFrame = true;
  for (;;) {
    const int introducer = std::fgetc(stream);
    if (introducer == 0x3B) return !firstFrame;
    if (introducer == 0x21) {
      if (std::fgetc(stream) == EOF || !skipSubBlocks()) return false;
      continue;
    }
    if (introducer != 0x2C) return false;
    uint8_t frame[9];
    if (std::fread(frame, 1, 9, stream) != 9) return false;
    if (firstFrame) {
      const uint32_t left = frame[0] | (frame[1] << 8), top = frame[2] | (frame[3] << 8);
      const uint32_t width = frame[4] | (frame[5] << 8), height = frame[6] | (frame[7] << 8);
      if (width == 0 || height == 0 || left + width > screenWidth || top + height > screenHeight) return false;
      firstFrame = false;
    }
    if ((frame[8] & 0x80) && std::fseek(stream, 3L << ((frame[8] & 7) + 1), SEEK_CUR) != 0) return false;
    // The code size, then the compressed data.
    if (std::fgetc(stream) == EOF || !skipSubBlocks()) return false;
  }
}

}  // namespace

bool IsPhotoFormat(FREE_IMAGE_FORMAT format) {
  switch (format) {
    case FIF_JPEG: case FIF_PNG: case FIF_TIFF: case FIF_BMP: case FIF_GIF: case FIF_WEBP: case FIF_JP2:
    case FIF_J2K: case FIF_RAW:
      return true;
    default:
      return false;
  }
}

ImageHeaderVerdict ReadImageHeader(CFreeImageSource& source, uint64_t maxPixels, bool retouched, int bound,
                                   CImageHeader& header) {
  FreeImageIO io = FreeImageSourceIO();
  if (std::fseek(source.stream, 0, SEEK_SET) != 0) return ImageHeaderVerdict::kUnreadable;
  header.format = FreeImage_GetFileTypeFromHandle(&io, &source, 0);
  if (!IsPhotoFormat(header.format) || !FreeImage_FIFSupportsReading(header.format))
    return ImageHeaderVerdict::kNotAPhoto;
  if (header.format == FIF_PNG && !PngChunksFit(source.stream)) return ImageHeaderVerdict::kDamaged;
  // A progressive decoder sets aside the coefficients of the whole picture and reads all its data before it finds
  // the data cut short, FreeImage's reading of the header among them.
  if (header.format == FIF_JPEG && !JpegDataCanFillFrame(source.stream)) return ImageHeaderVerdict::kDamaged;
  if (FreeImage_FIFSupportsNoPixels(header.format)) {
    if (std::fseek(source.stream, 0, SEEK_SET) != 0) return ImageHeaderVerdict::kUnreadable;
    header.bitmap.reset(FreeImage_LoadFromHandle(header.format, &io, &source, FIF_LOAD_NOPIXELS));
    uint32_t width = 0, height = 0;
    int bitsPerPixel = 0;
    // Grey with alpha whose header FreeImage cannot read (16 bits in tiles and planes) is measured by libtiff: the
    // TIFF decoder reads it.
    if (header.bitmap) {
      width = FreeImage_GetWidth(header.bitmap.get());
      height = FreeImage_GetHeight(header.bitmap.get());
      bitsPerPixel = static_cast<int>(FreeImage_GetBPP(header.bitmap.get()));
    } else if (header.format != FIF_TIFF || !ReadTiffGreyWithAlphaSize(source.stream, width, height, bitsPerPixel)) {
      return ImageHeaderVerdict::kUnreadable;
    }
    const uint64_t pixels = uint64_t{width} * uint64_t{height};
    if (pixels > maxPixels) return ImageHeaderVerdict::kTooManyPixels;
    const bool scaledDown = header.format == FIF_JPEG && bound > 0;
    if (!scaledDown) {
      header.memoryRefusal = MemoryRefusal(pixels, bitsPerPixel, retouched);
      if (!header.memoryRefusal.empty()) return ImageHeaderVerdict::kTooLittleMemory;
    }
  }
  if (header.format == FIF_GIF && !GifBlocksFit(source.stream)) return ImageHeaderVerdict::kUnreadable;
  return ImageHeaderVerdict::kDecode;
}
