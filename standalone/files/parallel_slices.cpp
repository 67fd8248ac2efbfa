/*
 * Splits a byte range into page-aligned slices and runs a callback on each, one slice on the
 * calling thread and the others on helper threads, returning only after every slice is done.
 * FaultInParallel uses it to write one zero byte per 4096-byte step across a block.
 */
#include "standalone/files/parallel_slices.h"

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "platform/os/thread.h"

namespace {

constexpr size_t kSliceBytes = size_t{4} << 20;
constexpr size_t kPage = 4096;
constexpr int kMostThreads = 8;

}  // namespace

void InParallelSlices(size_t bytes, const std::function<void(size_t, size_t)>& work) {
  // Slice count is the processor count capped at 8, or bytes / 4 MiB + 1 if smaller; e.g. 10 MiB
  // on 16 processors gives min(8, 3) = 3, and anything under 4 MiB gives 1.
  const int threads = static_cast<int>(std::min<size_t>(
      {static_cast<size_t>(std::min(vl::os::LogicalProcessorCount(), kMostThreads)), bytes / kSliceBytes + 1}));
  // Each slice is bytes / threads rounded up to whole pages; e.g. 10485760 / 3 = 3495253 becomes
  // 3497984, so the last slice holds the remaining 3489792 bytes.
  const size_t part = (bytes / static_cast<size_t>(threads) + kPage - 1) / kPage * kPage;
  std::vector<std::thread> helpers;
  for (int index = 1; index < threads; ++index) {
    const size_t offset = part * static_cast<size_t>(index);
    if (offset >= bytes) break;
    const size_t length = std::min(part, bytes - offset);
    // `work` is captured by reference, which holds because every helper is joined before this
    // function returns.
    std::thread helper = vl::os::StartThread([&work, offset, length] { work(offset, length); });
    // Without a thread the slice is done here.
    if (helper.joinable()) {
      helpers.push_back(std::move(helper));
    } else {
      work(offset, length);
    }
  }
  // The caller's own first slice runs while the helpers work; with 0 bytes, part is 0 and this is
  // the only call, work(0, 0).
  work(0, std::min(part, bytes));
  for (std::thread& helper : helpers) helper.join();
}

void FaultInParallel(uint8_t* block, size_t bytes) {
  InParallelSlices(bytes, [block](size_t offset, size_t length) {
    // Slices start on page multiples, so each step lands on the block's own 4096-byte boundaries;
    // the zero overwrites whatever byte was there.
    for (size_t page = 0; page < length; page += kPage) block[offset + page] = 0;
  });
}
