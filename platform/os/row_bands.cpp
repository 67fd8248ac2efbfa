#include "platform/os/row_bands.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "platform/os/thread.h"

namespace vl::os {

namespace {

// Rows a band: enough that taking one costs nothing beside converting it, few enough that the threads end together.
constexpr int kBandRows = 32;

}  // namespace

bool ForEachRowBand(int rows, const std::function<void(int first, int end)>& band) {
  const int bands = (rows + kBandRows - 1) / kBandRows;
  std::atomic<int> next{0};
  std::atomic<bool> outOfMemory{false};
  vl::os::RunOnThreads(std::min(bands, vl::os::ProcessorsToRunOn()), [&](int) {
    try {
      for (int index = next++; index < bands && !outOfMemory; index = next++) {
        band(index * kBandRows, std::min(rows, (index + 1) * kBandRows));
      }
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    }
  });
  return !outOfMemory;
}

}  // namespace vl::os
