#include "standalone/files/shared_pixel_buffer.h"

#include <new>

CSharedPixelBuffer::CSharedPixelBuffer(int width, int height, int bytesPerSample, int channels) {
  if (width <= 0 || height <= 0 || channels <= 0 || (bytesPerSample != 1 && bytesPerSample != 2)) return;
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels) * bytesPerSample;
  const size_t stride = (rowBytes + 15) / 16 * 16;
  auto body = std::make_shared<Body>();
  try {
    body->bytes.resize(stride * static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    return;
  }
  body->width = width;
  body->height = height;
  body->bytesPerSample = bytesPerSample;
  body->channels = channels;
  body->stride = stride;
  body_ = std::move(body);
}

const uint8_t* CSharedPixelBuffer::ReadRow(int row) const {
  if (!body_ || row < 0 || row >= body_->height) return nullptr;
  return body_->bytes.data() + body_->stride * static_cast<size_t>(row);
}

uint8_t* CSharedPixelBuffer::WriteRow(int row) {
  if (!body_ || row < 0 || row >= body_->height) return nullptr;
  if (!Separate()) return nullptr;
  return body_->bytes.data() + body_->stride * static_cast<size_t>(row);
}

uint8_t* CSharedPixelBuffer::WritePixels() {
  if (!body_) return nullptr;
  if (!Separate()) return nullptr;
  return body_->bytes.data();
}

bool CSharedPixelBuffer::Separate() {
  if (body_.use_count() <= 1) return true;
  try {
    body_ = std::make_shared<Body>(*body_);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
