#include "platform/os/page_population.h"

#include <sys/mman.h>

#include <algorithm>

#include "platform/os/thread.h"

namespace vl::os {

namespace {

// Parts of one huge page: a thread takes one at a time, so the threads keep to the order of the blocks.
constexpr std::uintptr_t kPartBytes = std::uintptr_t{2} << 20;
constexpr std::uintptr_t kPageBytes = 4096;

}  // namespace

PagePopulation::PagePopulation(const std::vector<Block>& blocks, int threads) {
  for (const Block& block : blocks) {
    if (block.start == nullptr || block.bytes == 0) continue;
    // madvise takes whole pages: the page the block starts in is part of its mapping.
    auto at = reinterpret_cast<std::uintptr_t>(block.start) & ~(kPageBytes - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(block.start) + block.bytes;
    while (at < end) {
      const std::uintptr_t partEnd = std::min(end, (at + kPartBytes) & ~(kPartBytes - 1));
      parts_.push_back(Part{reinterpret_cast<std::uint8_t*>(at), partEnd - at});
      at = partEnd;
    }
  }
  const int count =
      static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 0)), parts_.size()));
  for (int index = 0; index < count; ++index) {
    std::thread thread = StartThread([this] {
      for (std::size_t part = next_++; part < parts_.size(); part = next_++) {
        // Only a hint: a part the kernel does not populate is faulted in when it is written.
        madvise(parts_[part].start, parts_[part].bytes, MADV_POPULATE_WRITE);
      }
    });
    if (thread.joinable()) threads_.push_back(std::move(thread));
  }
}

PagePopulation::~PagePopulation() {
  // Parts not begun are left: their owner is done with the blocks, or gives them up.
  next_ = parts_.size();
  for (std::thread& thread : threads_) thread.join();
}

}  // namespace vl::os
