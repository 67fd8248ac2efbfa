// A working image over the pixels of a shared pixel buffer, without a copy: the image keeps the buffer's body
// alive for as long as the engine holds it, whatever happens to the open image's own handles meanwhile (the user
// moves to another image, the batch frees a saved one).
#pragma once

#include <cstdint>

#include "image/image.h"
#include "platform/codecs/shared_pixel_buffer.h"

class CPixelBufferImage : public VLAPIEX::CImage {
 public:
  // Over `pixels`'s rows as they are (three channels, the buffer's stride). The engine only reads a source image;
  // a destination must be over a buffer that was taken for writing (WritePixels), so that no other handle sees
  // the render's writes.
  CPixelBufferImage(int32_t typeCode, const CSharedPixelBuffer& pixels);

 private:
  CSharedPixelBuffer pixels_;
};
