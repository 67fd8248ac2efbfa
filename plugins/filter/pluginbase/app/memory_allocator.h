// The memory allocator the application creates when a function is attached; the host filter plug-in allocates
// its tile buffers through it.
#pragma once

#include <cstdint>

class CGenericMemoryAllocator {
 public:
  virtual ~CGenericMemoryAllocator() = default;
  // A block of the size from the global array allocator; null when there is no memory.
  virtual void* Allocate(uint32_t size);
  virtual void Free(void* block);
};
