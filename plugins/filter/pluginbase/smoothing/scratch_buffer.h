// Zeroed scratch memory of the smoothing's per-worker contexts. calloc hands large blocks over as untouched zero
// pages, so preparing a context writes nothing up front; each worker touches its pages as it first uses them.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace VLAPIEX {

struct FreeScratch {
  void operator()(void* memory) const { std::free(memory); }
};
template <class T>
using ScratchBuffer = std::unique_ptr<T[], FreeScratch>;

template <class T>
ScratchBuffer<T> AllocateScratch(size_t count) {
  return ScratchBuffer<T>(static_cast<T*>(std::calloc(count > 0 ? count : 1, sizeof(T))));
}

}  // namespace VLAPIEX
