#include "platform/os/zeroed_memory.h"

#include <sys/mman.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/os/parallel_slices.h"

namespace vl::os {

namespace {

constexpr std::size_t kHugePage = kHugePageBytes;

// Blocks of half a huge page or more are rounded up to whole huge pages, so that each takes one page fault per
// 2 MB instead of one per 4 KB; smaller ones stay in small pages.
std::size_t BlockBytes(std::size_t bytes) {
  if (bytes == 0) return 1;
  return bytes >= kHugePage / 2 ? (bytes + kHugePage - 1) / kHugePage * kHugePage : bytes;
}

// A huge-page-aligned mapping of at least `bytes` bytes (rounded up to small pages only), asking for huge pages.
void* MapAligned(std::size_t bytes) {
  const std::size_t mapped = bytes + kHugePage;
  void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(memory);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
  if (aligned > start) munmap(memory, aligned - start);
  const std::uintptr_t end = start + mapped, alignedEnd = aligned + bytes;
  if (end > alignedEnd) munmap(reinterpret_cast<void*>(alignedEnd), end - alignedEnd);
  // Only advice: without huge pages the block works the same with small ones.
  madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

std::size_t SmallPageBytes(std::size_t bytes) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

// In front of every pixel block: its mapped size (0 for a heap block). 64 bytes keep the pixels cache-line
// aligned.
struct PixelHeader {
  std::size_t mappedBytes;
};
constexpr std::size_t kPixelHeader = 64;
static_assert(sizeof(PixelHeader) <= kPixelHeader);
constexpr std::size_t kMappedPixels = kHugePage / 2;

std::size_t PageBytes() {
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

// A mapped pixel block of at least `bytes` bytes, header included: it starts one small page before a huge-page
// boundary and asks for huge pages from that boundary on. The header and the first pixels share that small page,
// so writing the header faults in 4 KB alone: with the block starting on the boundary, the allocating thread would
// take the first huge page's fault and clear all of its 2 MB, one image after another, while the workers that fill
// the image clear the rest side by side. Null when nothing can be mapped.
void* MapPixels(std::size_t bytes, std::size_t* mappedBytes) {
  const std::size_t page = PageBytes();
  const std::size_t length = SmallPageBytes(std::max(bytes, page));
  const std::size_t mapped = length + kHugePage;
  void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(memory);
  const std::uintptr_t boundary = (start + page + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
  const std::uintptr_t block = boundary - page, end = start + mapped, blockEnd = block + length;
  if (block > start) munmap(memory, block - start);
  if (end > blockEnd) munmap(reinterpret_cast<void*>(blockEnd), end - blockEnd);
  madvise(reinterpret_cast<void*>(boundary), length - page, MADV_HUGEPAGE);
  *mappedBytes = length;
  return reinterpret_cast<void*>(block);
}

std::atomic<long> livePixelBlocks{0};

// Enough for all that a 24-megapixel photo's render and files free and ask for again (with 512 MB the photo-sized
// blocks of the decode and the output found the budget spent and were mapped and faulted afresh for every photo),
// and a bound on what a batch of mixed sizes holds that no later photo takes.
constexpr std::size_t kKeptBudget = std::size_t{768} << 20;
// Blocks this large are cleared by several threads.
constexpr std::size_t kClearInParallel = std::size_t{8} << 20;

// Freed mapped pixel blocks, by mapped size, while a keeper lives.
struct KeptBlocks {
  std::mutex mutex;
  int keepers = 0;
  std::size_t bytes = 0;
  std::vector<std::pair<std::size_t, void*>> blocks;
};

// Never destroyed: a block freed while the process ends still finds it. Made in static storage rather than on the
// heap, so that a module that is unloaded (the filter module is loaded for each call) takes it along instead of
// leaving it behind on every load.
KeptBlocks& Kept() {
  alignas(KeptBlocks) static unsigned char storage[sizeof(KeptBlocks)];
  static auto* kept = new (storage) KeptBlocks();
  return *kept;
}

// Keeps a freed block when a keeper lives and the budget allows; false when the caller must unmap it.
bool KeepBlock(void* block, std::size_t mappedBytes) {
  KeptBlocks& kept = Kept();
  const std::lock_guard lock(kept.mutex);
  if (kept.keepers == 0 || kept.bytes + mappedBytes > kKeptBudget) return false;
  kept.blocks.emplace_back(mappedBytes, block);
  kept.bytes += mappedBytes;
  return true;
}

// Zeroes a page-aligned range of a kept block: the pages in memory are cleared in place; the others (never written,
// or swapped out) are given back, so that they read as zero again and a block whose user wrote only part of it (a
// byte vector reserved for the worst case) costs no page faults here.
void ClearKept(unsigned char* start, std::size_t length) {
  const std::size_t page = PageBytes();
  std::vector<unsigned char> resident((length + page - 1) / page);
  if (mincore(start, length, resident.data()) != 0) {
    std::memset(start, 0, length);
    return;
  }
  for (std::size_t first = 0; first < resident.size();) {
    const bool inMemory = (resident[first] & 1) != 0;
    std::size_t end = first + 1;
    while (end < resident.size() && ((resident[end] & 1) != 0) == inMemory) ++end;
    const std::size_t runBytes = std::min(end * page, length) - first * page;
    if (inMemory) {
      std::memset(start + first * page, 0, runBytes);
    } else if (madvise(start + first * page, runBytes, MADV_DONTNEED) != 0) {
      std::memset(start + first * page, 0, runBytes);
    }
    first = end;
  }
}

// A kept block of exactly `mappedBytes`, cleared, or null.
void* TakeKeptBlock(std::size_t mappedBytes) {
  KeptBlocks& kept = Kept();
  void* block = nullptr;
  {
    const std::lock_guard lock(kept.mutex);
    if (kept.blocks.empty()) return nullptr;
    // The most recently freed block of the size: its pages are the likeliest still in the caches.
    for (auto entry = kept.blocks.rbegin(); entry != kept.blocks.rend(); ++entry) {
      if (entry->first != mappedBytes) continue;
      block = entry->second;
      kept.blocks.erase(std::next(entry).base());
      kept.bytes -= mappedBytes;
      break;
    }
  }
  if (block == nullptr) return nullptr;
  auto* bytes = static_cast<unsigned char*>(block);
  if (mappedBytes >= kClearInParallel) {
    InParallelSlices(mappedBytes, [bytes](std::size_t offset, std::size_t length) { ClearKept(bytes + offset, length); });
  } else {
    ClearKept(bytes, mappedBytes);
  }
  return block;
}

}  // namespace

PixelBlockKeeper::PixelBlockKeeper() {
  KeptBlocks& kept = Kept();
  const std::lock_guard lock(kept.mutex);
  ++kept.keepers;
}

PixelBlockKeeper::~PixelBlockKeeper() {
  KeptBlocks& kept = Kept();
  std::vector<std::pair<std::size_t, void*>> released;
  {
    const std::lock_guard lock(kept.mutex);
    if (--kept.keepers > 0) return;
    released.swap(kept.blocks);
    kept.bytes = 0;
  }
  for (const auto& [mappedBytes, block] : released) munmap(block, mappedBytes);
}

bool PixelBlocksKept() {
  KeptBlocks& kept = Kept();
  const std::lock_guard lock(kept.mutex);
  return kept.keepers > 0;
}

std::size_t KeptPixelBytes() {
  KeptBlocks& kept = Kept();
  const std::lock_guard lock(kept.mutex);
  return kept.bytes;
}

void* AllocatePixels(std::size_t bytes) {
  if (bytes > SIZE_MAX - kHugePage - kPixelHeader) return nullptr;
  const std::size_t total = bytes + kPixelHeader;
  void* block = nullptr;
  std::size_t mappedBytes = 0;
  if (total >= kMappedPixels) {
    mappedBytes = SmallPageBytes(std::max(total, PageBytes()));
    block = TakeKeptBlock(mappedBytes);
    if (block == nullptr) block = MapPixels(total, &mappedBytes);
  } else {
    block = std::calloc(1, total);
  }
  if (block == nullptr) return nullptr;
  static_cast<PixelHeader*>(block)->mappedBytes = mappedBytes;
  livePixelBlocks.fetch_add(1, std::memory_order_relaxed);
  return static_cast<unsigned char*>(block) + kPixelHeader;
}

void FreePixels(void* memory) {
  if (memory == nullptr) return;
  livePixelBlocks.fetch_sub(1, std::memory_order_relaxed);
  void* block = static_cast<unsigned char*>(memory) - kPixelHeader;
  const std::size_t mappedBytes = static_cast<PixelHeader*>(block)->mappedBytes;
  if (mappedBytes > 0) {
    if (!KeepBlock(block, mappedBytes)) munmap(block, mappedBytes);
  } else {
    std::free(block);
  }
}

void DiscardPixelPages(void* memory, std::size_t bytes) {
  if (memory == nullptr || bytes == 0) return;
  const std::size_t page = PageBytes();
  const auto start = reinterpret_cast<std::uintptr_t>(memory);
  const std::uintptr_t first = (start + page - 1) / page * page, end = (start + bytes) / page * page;
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

long LivePixelBlocks() { return livePixelBlocks.load(std::memory_order_relaxed); }

void* AllocateZeroed(std::size_t requested) {
  const std::size_t bytes = BlockBytes(requested);
  if (bytes % kHugePage == 0) return MapAligned(bytes);
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return memory == MAP_FAILED ? nullptr : memory;
}

void DiscardZeroed(void* memory, std::size_t bytes) {
  if (memory == nullptr) return;
  madvise(memory, BlockBytes(bytes), MADV_DONTNEED);
}

void FreeZeroed(void* memory, std::size_t bytes) {
  if (memory == nullptr) return;
  munmap(memory, BlockBytes(bytes));
}

}  // namespace vl::os
