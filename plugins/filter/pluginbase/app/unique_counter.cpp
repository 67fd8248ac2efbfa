#include "app/unique_counter.h"

#include <atomic>

#include "platform/os/clock.h"

namespace {
std::atomic<int64_t> uniqueCounter{0};
}  // namespace

int64_t NextUniqueCounter() {
  if (uniqueCounter.load() == 0) {
    // The seed is the wall time in seconds, taken through 32 bits as the stored ids are.
    const auto seed = static_cast<int64_t>(static_cast<int32_t>(vl::os::CurrentClock().WallMilliseconds() / 1000));
    int64_t expected = 0;
    uniqueCounter.compare_exchange_strong(expected, seed);
  }
  return uniqueCounter.fetch_add(1) + 1;
}

void ResetUniqueCounter() { uniqueCounter.store(0); }
