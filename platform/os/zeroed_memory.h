// Zero-filled working memory straight from the system, for the large per-worker scratch buffers of the image
// kernels: nothing is written when it is handed out (its pages are zero until first touched), and blocks of 1 MB or
// more are rounded up to whole 2 MB huge pages and ask for them, so that a worker touching tens of megabytes takes
// a few dozen page faults, not thousands.
#pragma once

#include <cstddef>

namespace vl::os {

// A zero-filled block of at least `bytes` bytes, or null when the system has none. Free it with FreeZeroed and the
// same size.
void* AllocateZeroed(std::size_t bytes);
void FreeZeroed(void* memory, std::size_t bytes);

}  // namespace vl::os
