// The rows of one tile passing between the host and the working images, shared out among the processors: the host
// serves a tile plane by plane on one thread, and the copies of its rows into and out of the working tiles (whose
// memory is fresh, each page cleared by the system on its first write) are the host's larger share of a run.
#pragma once

#include <cstdint>
#include <functional>

namespace velourette {

// Calls band(first, end) for bands of rows that together cover 0 .. rows once, on the threads of the common worker
// pool (the calling thread among them), and returns when all are done; false when a band returned false (the
// others still run).
bool ForEachTileRowBand(int32_t rows, const std::function<bool(int32_t first, int32_t end)>& band);

// While one lives, ForEachTileRowBand on its thread shares the bands among at most `threads` threads, and with one
// copies every band on this thread: for tiles read again while a render's workers hold processors, where a band
// handed over to the pool would wait for one. The render's idle processors are its to take: a tile its workers
// wait for is copied on all of them.
class CTileRowThreadLimit {
 public:
  explicit CTileRowThreadLimit(int32_t threads);
  ~CTileRowThreadLimit();
  CTileRowThreadLimit(const CTileRowThreadLimit&) = delete;
  CTileRowThreadLimit& operator=(const CTileRowThreadLimit&) = delete;

 private:
  int32_t before_;
};

}  // namespace velourette
