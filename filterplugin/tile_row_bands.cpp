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

thread_local bool rowsOnThisThread = false;

}  // namespace

CTileRowsOnThisThread::CTileRowsOnThisThread() : before_(rowsOnThisThread) { rowsOnThisThread = true; }

CTileRowsOnThisThread::~CTileRowsOnThisThread() { rowsOnThisThread = before_; }

bool ForEachTileRowBand(int32_t rows, const std::function<bool(int32_t first, int32_t end)>& band) {
  const int32_t bands = (rows + kBandRows - 1) / kBandRows;
  if (bands <= 1 || rowsOnThisThread) return rows <= 0 || band(0, rows);
  std::atomic<bool> failed{false};
  CWorkerPool::Common().RunShared(bands, std::min(bands, vl::os::ProcessorsToRunOn()), [&](int, int index) {
    const int32_t first = index * kBandRows;
    if (!band(first, std::min(rows, first + kBandRows))) failed = true;
  });
  return !failed;
}

}  // namespace velourette
