/*
 * Splits a byte range into page-multiple slices, one per thread, and runs the work on each through
 * RunOnThreads; FaultInParallel uses it to touch one byte per page.
 */
#include "platform/os/parallel_slices.h"

#include <algorithm>

#include "platform/os/thread.h"

namespace vl::os {

namespace {

constexpr size_t kSliceBytes = size_t{4} << 20;
constexpr size_t kPage = 4096;
constexpr int kMostThreads = 8;

}  // namespace

void InParallelSlices(size_t bytes, const std::function<void(size_t, size_t)>& work) {
  const int threads = static_cast<int>(
      std::min<size_t>({static_cast<size_t>(std::min(ProcessorsToRunOn(), kMostThreads)), bytes / kSliceBytes + 1}));
  // The even share rounded up to whole pages: 10485760 / 3 = 3495253 becomes 3497984, leaving
  // 3489792 to the last slice.
  const size_t part = (bytes / static_cast<size_t>(threads) + kPage - 1) / kPage * kPage;
  RunOnThreads(threads, [&work, bytes, part](int index) {
    const size_t offset = part * static_cast<size_t>(index);
    if (offset < bytes) work(offset, std::min(part, bytes - offset));
  });
}

void FaultInParallel(uint8_t* block, size_t bytes) {
  InParallelSlices(bytes, [block](size_t offset, size_t length) {
    for (size_t page = 0; page < length; page += kPage) block[offset + page] = 0;
  });
}

}  // namespace vl::os
