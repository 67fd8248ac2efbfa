/*
 * Wraps a shared pixel buffer's rows in an engine image without a copy and keeps a handle to the
 * buffer as a member.
 */
#include "standalone/pixel_buffer_image.h"

CPixelBufferImage::CPixelBufferImage(int32_t typeCode, const CSharedPixelBuffer& pixels)
    : VLAPIEX::CImage(typeCode, pixels.GetWidth(), pixels.GetHeight(), static_cast<int32_t>(pixels.GetStride()),
                      pixels.GetChannels(), const_cast<uint8_t*>(pixels.ReadPixels()), false),
      pixels_(pixels) {}
