// Zeroed scratch memory of the smoothing's per-worker contexts: handed out without writing a byte (pages are zero
// until first touched, large blocks in huge pages), so preparing contexts costs nothing up front and each worker
// touches its pages as it first uses them, with few page faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/os/zeroed_memory.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VL_SCRATCH_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define VL_SCRATCH_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define VL_SCRATCH_POISON(address, size) ((void)(address), (void)(size))
#define VL_SCRATCH_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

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

// Many scratch blocks in one zeroed allocation: reserved first, then mapped at once. Blocks start on 64 bytes and
// are separated by a guard, which address-sanitizer builds poison, so that an overrun of one block is reported
// instead of landing in the next.
class CScratchArena {
 public:
  CScratchArena() = default;
  CScratchArena(const CScratchArena&) = delete;
  CScratchArena& operator=(const CScratchArena&) = delete;
  ~CScratchArena() {
    if (memory_) VL_SCRATCH_UNPOISON(memory_.get(), bytes_);
  }

  // Reserves a block; returns its offset in the arena.
  std::size_t Reserve(std::size_t bytes) {
    const std::size_t offset = bytes_;
    const std::size_t rounded = (bytes + kAlign - 1) / kAlign * kAlign;
    guards_.push_back(offset + rounded);
    bytes_ += rounded + kGuard;
    return offset;
  }
  // The blocks reserved from here on form the arena's tail, which DiscardTail gives back on its own. The tail starts
  // on a huge page boundary, so that giving it back leaves the huge pages before it whole.
  void BeginTail() {
    bytes_ = (bytes_ + vl::os::kHugePageBytes - 1) / vl::os::kHugePageBytes * vl::os::kHugePageBytes;
    tail_ = bytes_;
  }
  // Maps every reserved block; false when the system has no memory.
  bool Allocate() {
    memory_ = AllocateScratch<uint8_t>(bytes_);
    if (!memory_) return false;
    for (std::size_t guard : guards_) VL_SCRATCH_POISON(memory_.get() + guard, kGuard);
    return true;
  }
  // Gives every page back to the system; the arena stays mapped and reads as zero, as when it was allocated.
  void Discard() {
    if (memory_) vl::os::DiscardZeroed(memory_.get(), memory_.get_deleter().bytes);
  }
  // Gives the tail's pages back to the system (nothing without a tail); it reads as zero again.
  void DiscardTail() {
    if (memory_ && tail_ > 0 && bytes_ > tail_) vl::os::DiscardZeroed(memory_.get() + tail_, bytes_ - tail_);
  }
  uint8_t* At(std::size_t offset) const { return memory_.get() + offset; }
  std::size_t Bytes() const { return bytes_; }

 private:
  static constexpr std::size_t kAlign = 64;
  static constexpr std::size_t kGuard = 64;
  ScratchBuffer<uint8_t> memory_;
  std::size_t bytes_ = 0;
  std::size_t tail_ = 0;
  std::vector<std::size_t> guards_;
};

}  // namespace VLAPIEX
