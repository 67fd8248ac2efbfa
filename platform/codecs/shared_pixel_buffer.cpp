#include "platform/codecs/shared_pixel_buffer.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/os/zeroed_memory.h"
#include "platform/os/parallel_slices.h"

namespace {

// A photo's worth of pixels. Faulting in fresh pages costs a hundred times what clearing pages already there does
// (parallel_slices.h): bodies this large are faulted in by several threads at once, and freed ones are kept for the
// next body of the same size.
constexpr size_t kLargeBody = size_t{8} << 20;
constexpr size_t kKeptBodies = 2;

// Large blocks freed by the photos before, for bodies of the same size.
class CKeptBlocks {
 public:
  // A kept block of exactly `bytes` bytes, or null. Blocks of other sizes go first: a photo of another size would
  // otherwise hold its memory beside the new one's.
  uint8_t* Take(size_t bytes) {
    std::vector<std::pair<size_t, uint8_t*>> others;
    uint8_t* found = nullptr;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      for (auto block = blocks_.begin(); block != blocks_.end(); ++block) {
        if (block->first != bytes) continue;
        found = block->second;
        blocks_.erase(block);
        break;
      }
      if (!found) others.swap(blocks_);
    }
    for (const auto& block : others) vl::os::FreePixels(block.second);
    return found;
  }
  // Keeps the block, freeing the oldest kept one beyond the few it holds.
  void Keep(size_t bytes, uint8_t* block) {
    uint8_t* oldest = nullptr;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      blocks_.emplace_back(bytes, block);
      if (blocks_.size() > kKeptBodies) {
        oldest = blocks_.front().second;
        blocks_.erase(blocks_.begin());
      }
    }
    vl::os::FreePixels(oldest);
  }
  void FreeAll() {
    std::vector<std::pair<size_t, uint8_t*>> blocks;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      blocks.swap(blocks_);
    }
    for (const auto& block : blocks) vl::os::FreePixels(block.second);
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<size_t, uint8_t*>> blocks_;
};

// Never destroyed: a body freed while the process ends still finds it.
CKeptBlocks& KeptBlocks() {
  static auto* blocks = new CKeptBlocks();
  return *blocks;
}

}  // namespace

CSharedPixelBuffer::Body::~Body() {
  const size_t bytes = stride * static_cast<size_t>(height);
  // While the process keeps all its freed pixel blocks (a batch), they are kept there, once.
  if (bytes >= kLargeBody && !vl::os::PixelBlocksKept()) {
    KeptBlocks().Keep(bytes, this->bytes);
  } else {
    vl::os::FreePixels(this->bytes);
  }
}

std::shared_ptr<CSharedPixelBuffer::Body> CSharedPixelBuffer::NewBody(int width, int height, int bytesPerSample,
                                                                      int channels, size_t stride, Fill fill) {
  std::shared_ptr<Body> body;
  try {
    body = std::make_shared<Body>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  const size_t bytes = stride * static_cast<size_t>(height);
  uint8_t* kept = bytes >= kLargeBody ? KeptBlocks().Take(bytes) : nullptr;
  body->bytes = kept ? kept : static_cast<uint8_t*>(vl::os::AllocatePixels(bytes));
  if (!body->bytes) return nullptr;
  body->width = width;
  body->height = height;
  body->bytesPerSample = bytesPerSample;
  body->channels = channels;
  body->stride = stride;
  uint8_t* start = body->bytes;
  if (fill == Fill::kZeroes && kept) {
    vl::os::InParallelSlices(bytes, [start](size_t offset, size_t length) { std::memset(start + offset, 0, length); });
  } else if (fill == Fill::kZeroes && bytes >= kLargeBody) {
    vl::os::FaultInParallel(start, bytes);
  }
  return body;
}

CSharedPixelBuffer::CSharedPixelBuffer(int width, int height, int bytesPerSample, int channels) {
  if (width <= 0 || height <= 0 || channels <= 0 || (bytesPerSample != 1 && bytesPerSample != 2)) return;
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels) * bytesPerSample;
  const size_t stride = (rowBytes + 15) / 16 * 16;
  body_ = NewBody(width, height, bytesPerSample, channels, stride, Fill::kZeroes);
}

void CSharedPixelBuffer::FreeKeptBodies() { KeptBlocks().FreeAll(); }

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

uint8_t* CSharedPixelBuffer::OverwritePixels() {
  if (!body_) return nullptr;
  if (!Separate(false)) return nullptr;
  return body_->bytes;
}

bool CSharedPixelBuffer::Separate(bool copy) {
  if (body_.use_count() <= 1) return true;
  std::shared_ptr<Body> clone = NewBody(body_->width, body_->height, body_->bytesPerSample, body_->channels,
                                        body_->stride, Fill::kCopy);
  if (!clone) return false;
  if (!copy) {
    body_ = std::move(clone);
    return true;
  }
  const uint8_t* from = body_->bytes;
  uint8_t* to = clone->bytes;
  const size_t bytes = body_->stride * static_cast<size_t>(body_->height);
  if (bytes >= kLargeBody) {
    vl::os::InParallelSlices(bytes, [from, to](size_t offset, size_t length) { std::memcpy(to + offset, from + offset, length); });
  } else {
    std::memcpy(to, from, bytes);
  }
  body_ = std::move(clone);
  return true;
}
