// Work over a large block of memory split among several threads. Fresh pages cost this system one to three
// milliseconds per megabyte to fault in on the thread that first writes them (a 24-megapixel photo: 70 MB, a fifth
// of a second); several threads fault them in side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vl::os {

// Runs work(offset, length) over 0 .. bytes in page-aligned slices, on up to eight threads at once (the calling
// thread included); returns when all are done.
void InParallelSlices(size_t bytes, const std::function<void(size_t offset, size_t length)>& work);

// Faults in every page of a freshly mapped block (which reads as zero) by writing a zero to it, side by side.
void FaultInParallel(uint8_t* block, size_t bytes);

}  // namespace vl::os
