// Zeroed scratch memory of the smoothing's per-worker contexts: handed out without writing a byte (pages are zero
// until first touched, large blocks in huge pages), so preparing contexts costs nothing up front and each worker
// touches its pages as it first uses them, with few page faults.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/os/zeroed_memory.h"

namespace VLAPIEX {

struct FreeScratch {
  std::size_t bytes = 0;
  void operator()(void* memory) const { vl::os::FreeZeroed(memory, bytes); }
};
template <class T>
using ScratchBuffer = std::unique_ptr<T[], FreeScratch>;

template <class T>
ScratchBuffer<T> AllocateScratch(std::size_t count) {
  const std::size_t bytes = (count > 0 ? count : 1) * sizeof(T);
  return ScratchBuffer<T>(static_cast<T*>(vl::os::AllocateZeroed(bytes)), FreeScratch{bytes});
}

}  // namespace VLAPIEX
