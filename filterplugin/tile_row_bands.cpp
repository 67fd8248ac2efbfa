#include "filterplugin/tile_row_bands.h"

#include <algorithm>
#include <atomic>

#include "platform/os/thread.h"
#include "processing/worker_pool.h"

namespace velourette {

namespace {

// Enough rows that a band is worth a hand-over to another thread, few enough that a 1024-row tile makes work
// for every processor.
constexpr int32_t kBandRows = 64;

// The most threads this thread's bands may go to; 0 when no CTileRowThreadLimit lives on it.
thread_local int32_t rowThreadLimit = 0;

}  // namespace

CTileRowThreadLimit::CTileRowThreadLimit(int32_t threads) : before_(rowThreadLimit) {
  rowThreadLimit = std::max(1, threads);
}

CTileRowThreadLimit::~CTileRowThreadLimit() { rowThreadLimit = before_; }

bool ForEachTileRowBand(int32_t rows, const std::function<bool(int32_t first, int32_t end)>& band) {
  const int32_t bands = (rows + kBandRows - 1) / kBandRows;
  int32_t threads = std::min(bands, vl::os::ProcessorsToRunOn());
  if (rowThreadLimit > 0) threads = std::min(threads, rowThreadLimit);
  if (threads <= 1) return rows <= 0 || band(0, rows);
  std::atomic<bool> failed{false};
  CWorkerPool::Common().RunShared(bands, threads, [&](int, int index) {
    const int32_t first = index * kBandRows;
    if (!band(first, std::min(rows, first + kBandRows))) failed = true;
  });
  return !failed;
}

}  // namespace velourette
