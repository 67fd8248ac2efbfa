// How a decoded bitmap becomes the program's three-channel buffer and back. The retouch works on colour only: a
// picture's alpha channel is kept beside the buffer and joined to the result again, a greyscale picture is spread
// over three equal channels and written as greyscale again (grey_value.h), and 16-bit samples stay 16-bit.
#pragma once

#include <FreeImage.h>

#include "standalone/files/free_image_bitmap.h"
#include "platform/codecs/shared_pixel_buffer.h"

// What a bitmap's samples were beside their colour.
struct CDecodedLayout {
  bool grey = false;
  bool sixteenBits = false;
  bool alpha = false;
};

// Converts the decoded bitmap in place to 24-bit blue-green-red or, for 16-bit pictures outside preview mode,
// 48-bit red-green-blue, moving its alpha channel (outside preview mode) into `alpha`: 8-bit or 16-bit grey.
// False when FreeImage refuses a conversion.
bool SplitDecodedBitmap(CFreeImageBitmap& bitmap, bool previewMode, CDecodedLayout& layout, CFreeImageBitmap& alpha);

// The bitmap's lines as a new buffer of `channels` channels, top line first; empty without memory.
CSharedPixelBuffer CopyBitmapToBuffer(const CFreeImageBitmap& bitmap, int channels);

// The FreeImage type and bits per pixel the writer encodes for pixels of this depth with or without alpha, as grey
// or colour.
struct COutputType {
  FREE_IMAGE_TYPE type = FIT_BITMAP;
  int bitsPerPixel = 24;
};
COutputType OutputTypeFor(int bytesPerSample, bool alpha, bool grey);

// Fills `bitmap` with what the writer encodes: the pixels (three channels) joined with the kept alpha channel (one
// channel of the same size and depth; empty for none), or as one grey channel (GreyOfPixel) when `grey` and there
// is no alpha. False without memory or when the alpha channel does not fit the pixels.
bool MakeOutputBitmap(const CSharedPixelBuffer& pixels, const CSharedPixelBuffer& alpha, bool grey,
                      CFreeImageBitmap& bitmap);
