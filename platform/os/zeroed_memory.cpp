#include "platform/os/zeroed_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace vl::os {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Blocks of a huge page or more get a mapping aligned to huge pages (one spare huge page is mapped and the parts
// outside the aligned block are given back), so that every whole huge page of the block can be one.
std::size_t MappedBytes(std::size_t bytes) { return bytes >= kHugePage ? bytes + kHugePage : bytes; }

}  // namespace

void* AllocateZeroed(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  const std::size_t mapped = MappedBytes(bytes);
  void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  if (mapped == bytes) return memory;
  const auto start = reinterpret_cast<std::uintptr_t>(memory);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
  if (aligned > start) munmap(memory, aligned - start);
  const std::uintptr_t end = start + mapped, alignedEnd = aligned + bytes;
  const std::uintptr_t tail = (alignedEnd + 4095) & ~std::uintptr_t{4095};
  if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
  // Only advice: without huge pages the block works the same with small ones.
  madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void FreeZeroed(void* memory, std::size_t bytes) {
  if (memory == nullptr) return;
  if (bytes == 0) bytes = 1;
  munmap(memory, bytes);
}

}  // namespace vl::os
