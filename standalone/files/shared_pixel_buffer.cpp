/*
 * Pixel buffers whose body, rows padded to a 16-byte stride, is shared between copies through
 * shared_ptr and duplicated only when a handle that shares it asks to write. ReadRow never copies;
 * WriteRow and WritePixels first call Separate. A handle built from bad sizes or failed allocation
 * has no body, and every accessor then returns null.
 */
#include "standalone/files/shared_pixel_buffer.h"

#include <cstring>
#include <new>

#include "platform/os/zeroed_memory.h"

CSharedPixelBuffer::Body::~Body() { vl::os::FreePixels(bytes); }

std::shared_ptr<CSharedPixelBuffer::Body> CSharedPixelBuffer::NewBody(int width, int height, int bytesPerSample,
                                                                      int channels, size_t stride) {
  std::shared_ptr<Body> body;
  try {
    // Allocation failure gives an empty handle rather than an exception escaping to callers.
    body = std::make_shared<Body>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  body->bytes = static_cast<uint8_t*>(vl::os::AllocatePixels(stride * static_cast<size_t>(height)));
  if (!body->bytes) return nullptr;
  body->width = width;
  body->height = height;
  body->bytesPerSample = bytesPerSample;
  body->channels = channels;
  body->stride = stride;
  return body;
}

CSharedPixelBuffer::CSharedPixelBuffer(int width, int height, int bytesPerSample, int channels) {
  // Bad sizes leave body_ empty; e.g. 4 bytes per sample is refused.
  if (width <= 0 || height <= 0 || channels <= 0 || (bytesPerSample != 1 && bytesPerSample != 2)) return;
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels) * bytesPerSample;
  // Row bytes rounded up to 16: width 6, 3 channels, 1 byte makes 18, stored as 32.
  const size_t stride = (rowBytes + 15) / 16 * 16;
  body_ = NewBody(width, height, bytesPerSample, channels, stride);
}

const uint8_t* CSharedPixelBuffer::ReadRow(int row) const {
  if (!body_ || row < 0 || row >= body_->height) return nullptr;
  return body_->bytes + body_->stride * static_cast<size_t>(row);
}

uint8_t* CSharedPixelBuffer::WriteRow(int row) {
  if (!body_ || row < 0 || row >= body_->height) return nullptr;
  if (!Separate()) return nullptr;
  return body_->bytes + body_->stride * static_cast<size_t>(row);
}

uint8_t* CSharedPixelBuffer::WritePixels() {
  if (!body_) return nullptr;
  if (!Separate()) return nullptr;
  return body_->bytes;
}

bool CSharedPixelBuffer::Separate() {
  // A sole owner writes in place, so WritePixels returns the same address as before.
  if (body_.use_count() <= 1) return true;
  std::shared_ptr<Body> clone =
      NewBody(body_->width, body_->height, body_->bytesPerSample, body_->channels, body_->stride);
  if (!clone) return false;
  // Copies whole strides, padding included, so the clone matches byte for byte.
  std::memcpy(clone->bytes, body_->bytes, body_->stride * static_cast<size_t>(body_->height));
  // Other handles keep the old body, untouched by this handle's writes.
  body_ = std::move(clone);
  return true;
}
