/*
 * Moves pixels between FreeImage bitmaps and the program's top-first buffers. On load,
 * SplitDecodedBitmap converts a decoded bitmap in place to 24-bit or 48-bit colour and pulls any
 * alpha into a second bitmap. CopyBitmapToBuffer then copies each of them, lines flipped, into a
 * buffer whose depth follows from the bits per pixel. On save, MakeOutputBitmap joins the colour
 * buffer with an optional matching alpha buffer, or collapses it to grey, in a bitmap of the type
 * OutputTypeFor picks. The row copies rely on the exact layouts that SplitDecodedBitmap checks at
 * its end.
 */
#include "standalone/files/image_file_pixels.h"

#include <cstring>

#include "platform/codecs/grey_value.h"

namespace {

// On null, FreeImage refused the conversion: the bitmap is left as it was, and false makes the
// caller fail.
bool Replace(CFreeImageBitmap& bitmap, FIBITMAP* converted) {
  if (!converted) return false;
  bitmap.Reset(converted);
  return true;
}

}  // namespace

bool SplitDecodedBitmap(CFreeImageBitmap& bitmap, bool previewMode, CDecodedLayout& layout, CFreeImageBitmap& alpha) {
  // Both outputs are cleared first, so nothing of an earlier bitmap survives an early false
  // return.
  layout = {};
  alpha.Reset(nullptr);
  const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap.Get());
  const int bitsPerPixel = bitmap.GetBitsPerPixel();
  const bool indexed = type == FIT_BITMAP && bitsPerPixel <= 8;
  if (indexed) {
    const FREE_IMAGE_COLOR_TYPE colour = FreeImage_GetColorType(bitmap.Get());
    layout.grey = colour == FIC_MINISBLACK || colour == FIC_MINISWHITE;
  }
  layout.grey = layout.grey || type == FIT_UINT16;
  layout.sixteenBits = !previewMode && (type == FIT_UINT16 || type == FIT_RGB16 || type == FIT_RGBA16);
  // A palette's transparency becomes an alpha channel of its own.
  const bool transparentPalette = indexed && FreeImage_IsTransparent(bitmap.Get());
  // A 32-bit bitmap has alpha unless it is CMYK, whose fourth channel is ink. In preview mode
  // alpha is not split off; the 24-bit conversion drops it.
  layout.alpha = !previewMode && (type == FIT_RGBA16 || (type == FIT_BITMAP && bitsPerPixel == 32 &&
                                                         FreeImage_GetColorType(bitmap.Get()) != FIC_CMYK) ||
                                  transparentPalette);
  if (layout.alpha) {
    // FreeImage writes no grey with alpha: such a picture goes on in colour.
    layout.grey = false;
    // FreeImage_GetChannel needs a real alpha channel, so palette transparency is first expanded
    // to 32 bits.
    if (transparentPalette && !Replace(bitmap, FreeImage_ConvertTo32Bits(bitmap.Get()))) return false;
    alpha.Reset(FreeImage_GetChannel(bitmap.Get(), FICC_ALPHA));
    if (!alpha) return false;
  }
  if (layout.sixteenBits) {
    if (type != FIT_RGB16 && !Replace(bitmap, FreeImage_ConvertToRGB16(bitmap.Get()))) return false;
  } else if (FreeImage_GetImageType(bitmap.Get()) != FIT_BITMAP || bitmap.GetBitsPerPixel() != 24) {
    // 16-bit grey reaches 24 bits only through 8-bit grey (its high bytes).
    if (type == FIT_UINT16 && !Replace(bitmap, FreeImage_ConvertTo8Bits(bitmap.Get()))) return false;
    // Palette, 32-bit and, in preview mode, 16-bit colour all become 24-bit here.
    if (!Replace(bitmap, FreeImage_ConvertTo24Bits(bitmap.Get()))) return false;
  }
  // The copies rely on exactly these layouts.
  const FREE_IMAGE_TYPE converted = FreeImage_GetImageType(bitmap.Get());
  // For example, 16-bit grey outside preview mode ends as FIT_RGB16 at 48 bits and fits; any other
  // outcome fails the call.
  const bool colourFits = layout.sixteenBits ? (converted == FIT_RGB16 && bitmap.GetBitsPerPixel() == 48)
                                             : (converted == FIT_BITMAP && bitmap.GetBitsPerPixel() == 24);
  const bool alphaFits = !alpha || (alpha.GetWidth() == bitmap.GetWidth() && alpha.GetHeight() == bitmap.GetHeight() &&
                                    alpha.GetBitsPerPixel() == (layout.sixteenBits ? 16 : 8));
  return colourFits && alphaFits;
}

CSharedPixelBuffer CopyBitmapToBuffer(const CFreeImageBitmap& bitmap, int channels) {
  // 48 / (8 * 3) gives 2 bytes per sample and 24 / (8 * 3) gives 1; a 16-bit alpha gives 16 / (8 *
  // 1) = 2.
  const int bytesPerSample = bitmap.GetBitsPerPixel() / (8 * channels);
  CSharedPixelBuffer pixels(bitmap.GetWidth(), bitmap.GetHeight(), bytesPerSample, channels);
  uint8_t* destination = pixels.WritePixels();
  if (!destination) return {};
  const size_t rowBytes = static_cast<size_t>(bitmap.GetWidth()) * channels * bytesPerSample;
  const int height = bitmap.GetHeight();
  for (int line = 0; line < height; ++line)
    std::memcpy(destination + pixels.GetStride() * static_cast<size_t>(height - 1 - line),
                bitmap.GetBits() + static_cast<size_t>(bitmap.GetPitch()) * line, rowBytes);
  return pixels;
}

COutputType OutputTypeFor(int bytesPerSample, bool alpha, bool grey) {
  const bool sixteen = bytesPerSample == 2;
  if (alpha) return sixteen ? COutputType{FIT_RGBA16, 64} : COutputType{FIT_BITMAP, 32};
  if (grey) return sixteen ? COutputType{FIT_UINT16, 16} : COutputType{FIT_BITMAP, 8};
  return sixteen ? COutputType{FIT_RGB16, 48} : COutputType{FIT_BITMAP, 24};
}

bool MakeOutputBitmap(const CSharedPixelBuffer& pixels, const CSharedPixelBuffer& alpha, bool grey,
                      CFreeImageBitmap& bitmap) {
  const int width = pixels.GetWidth(), height = pixels.GetHeight(), bytesPerSample = pixels.GetBytesPerSample();
  const bool hasAlpha = !alpha.IsEmpty();
  if (hasAlpha && (alpha.GetWidth() != width || alpha.GetHeight() != height ||
                   alpha.GetBytesPerSample() != bytesPerSample || alpha.GetChannels() != 1))
    return false;
  const COutputType output = OutputTypeFor(bytesPerSample, hasAlpha, grey && !hasAlpha);
  bitmap.Reset(FreeImage_AllocateT(output.type, width, height, output.bitsPerPixel));
  if (!bitmap) return false;
  // An 8-bit bitmap is palette-indexed; the identity ramp makes index i show as grey i.
  if (output.type == FIT_BITMAP && output.bitsPerPixel == 8) {
    RGBQUAD* palette = FreeImage_GetPalette(bitmap.Get());
    for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  }
  // 24 or 48 bits give 3 channels, 32 or 64 give 4, and 8 or 16 give 1.
  const int channels = output.bitsPerPixel / (8 * bytesPerSample);
  const size_t sampleBytes = static_cast<size_t>(bytesPerSample);
  for (int line = 0; line < height; ++line) {
    const uint8_t* colour = pixels.ReadRow(height - 1 - line);
    const uint8_t* opacity = hasAlpha ? alpha.ReadRow(height - 1 - line) : nullptr;
    uint8_t* out = bitmap.GetBits() + static_cast<size_t>(bitmap.GetPitch()) * line;
    if (channels == 3) {
      std::memcpy(out, colour, static_cast<size_t>(width) * 3 * sampleBytes);
      continue;
    }
    for (int x = 0; x < width; ++x) {
      const uint8_t* pixel = colour + 3 * sampleBytes * x;
      if (channels == 1 && sampleBytes == 2) {
        const uint16_t grey = GreyOfPixel<uint16_t>(pixel);
        std::memcpy(out + 2 * x, &grey, 2);
      } else if (channels == 1) {
        out[x] = GreyOfPixel<uint8_t>(pixel);
      } else {
        // Four channels: the pixel's three colour samples in the buffer's order, then the alpha
        // sample from the same column.
        std::memcpy(out + 4 * sampleBytes * x, pixel, 3 * sampleBytes);
        std::memcpy(out + 4 * sampleBytes * x + 3 * sampleBytes, opacity + sampleBytes * x, sampleBytes);
      }
    }
  }
  return true;
}
