#include "platform/os/zeroed_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace vl::os {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Blocks of half a huge page or more are rounded up to whole huge pages, so that each takes one page fault per
// 2 MB instead of one per 4 KB; smaller ones stay in small pages.
std::size_t BlockBytes(std::size_t bytes) {
  if (bytes == 0) return 1;
  return bytes >= kHugePage / 2 ? (bytes + kHugePage - 1) / kHugePage * kHugePage : bytes;
}

}  // namespace

void* AllocateZeroed(std::size_t requested) {
  const std::size_t bytes = BlockBytes(requested);
  const bool huge = bytes % kHugePage == 0;
  // A huge-page block gets a mapping aligned to huge pages: one spare huge page is mapped and the parts outside the
  // aligned block are given back.
  const std::size_t mapped = huge ? bytes + kHugePage : bytes;
  void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  if (!huge) return memory;
  const auto start = reinterpret_cast<std::uintptr_t>(memory);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
  if (aligned > start) munmap(memory, aligned - start);
  const std::uintptr_t end = start + mapped, alignedEnd = aligned + bytes;
  if (end > alignedEnd) munmap(reinterpret_cast<void*>(alignedEnd), end - alignedEnd);
  // Only advice: without huge pages the block works the same with small ones.
  madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void FreeZeroed(void* memory, std::size_t bytes) {
  if (memory == nullptr) return;
  munmap(memory, BlockBytes(bytes));
}

}  // namespace vl::os
