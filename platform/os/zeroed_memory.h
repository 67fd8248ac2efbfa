// Zero-filled working memory straight from the system, for the large per-worker scratch buffers of the image
// kernels: nothing is written when it is handed out (its pages are zero until first touched), and blocks of 1 MB or
// more are rounded up to whole 2 MB huge pages and ask for them, so that a worker touching tens of megabytes takes
// a few dozen page faults, not thousands.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace vl::os {

// The size of a huge page, on which large blocks start and to which they are rounded.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// A zero-filled block of at least `bytes` bytes, or null when the system has none. Free it with FreeZeroed and the
// same size.
void* AllocateZeroed(std::size_t bytes);
void FreeZeroed(void* memory, std::size_t bytes);
// Gives the pages of a block from AllocateZeroed (same size) back to the system; the block stays mapped and reads
// as zero again, as when it was handed out. Also for the end of such a block from a huge page boundary on.
void DiscardZeroed(void* memory, std::size_t bytes);

// Zero-filled pixel memory of the images, freed by its address alone (the block keeps its size in front of it).
// Blocks of 1 MB or more come straight from the system, start on a huge page and ask for huge pages, so that an
// image costs one page fault per 2 MB when first written; the part past the last whole huge page stays in small
// pages, and the block's size is kept in a small page of its own in front of it, so that handing a block out
// clears 4 KB on the calling thread, not a huge page. Smaller blocks come from the heap.
void* AllocatePixels(std::size_t bytes);
void FreePixels(void* memory);
// Gives the whole pages of [memory, memory + bytes), a part of one pixel block, back to the system: they read as
// zero again (should the system decline, they keep their bytes) and take no memory until written. Pages the range
// covers only in part stay as they are, so that the pixels around the range never change. For pixels that nothing
// reads again while their block lives on.
void DiscardPixelPages(void* memory, std::size_t bytes);
// Pixel blocks handed out and not yet freed, in the whole process (for leak checks).
long LivePixelBlocks();

// While one of these lives (a batch of photos, which sizes its images alike photo after photo), freed mapped pixel
// blocks are kept, up to a budget, and a block of the same size is handed out again, cleared, instead of a fresh
// one: on this system the first touch of fresh pages costs tens of times what clearing pages already there does.
// The last one to go gives the kept blocks back. Any thread may make or end one.
class PixelBlockKeeper {
 public:
  PixelBlockKeeper();
  ~PixelBlockKeeper();
  PixelBlockKeeper(const PixelBlockKeeper&) = delete;
  PixelBlockKeeper& operator=(const PixelBlockKeeper&) = delete;
};
// Whether a PixelBlockKeeper lives now.
bool PixelBlocksKept();
// Bytes of pixel blocks kept for reuse now (for tests).
std::size_t KeptPixelBytes();

// Pixel memory for standard containers of large byte blocks (a file's contents, an encoded picture): huge pages,
// and a resize does not write the new elements (fresh memory reads as zero) before the caller fills them.
template <typename T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <typename U>
  PixelAllocator(const PixelAllocator<U>&) noexcept {}
  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    void* memory = AllocatePixels(count * sizeof(T));
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, std::size_t) noexcept { FreePixels(memory); }
  template <typename U>
  void construct(U* where) noexcept {
    ::new (static_cast<void*>(where)) U;
  }
  template <typename U, typename... Arguments>
  void construct(U* where, Arguments&&... arguments) {
    ::new (static_cast<void*>(where)) U(std::forward<Arguments>(arguments)...);
  }
  template <typename U>
  bool operator==(const PixelAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace vl::os
