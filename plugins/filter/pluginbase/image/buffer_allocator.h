// Byte-buffer allocators and the process-wide registry of buffers handed out through them. The control toolkit's
// drawing keeps one growing scratch buffer this way; the application owns one CGenericMemoryAllocator per attached
// filter function. The image core allocates its pixel memory directly and uses none of these.
//
// The registry takes no lock: it belongs to the user-interface thread.
#pragma once

#include <cstdint>

namespace VLAPIEX {

class CBufferAllocator {
 public:
  virtual ~CBufferAllocator() = default;
  // A new uninitialised block of byteCount bytes, or null (no memory, or a negative count).
  virtual uint8_t* Allocate(int32_t byteCount) = 0;
  // Frees a block made by Allocate of the same allocator; null is ignored.
  virtual void Free(uint8_t* buffer) = 0;
};

class CBufferAllocatorGeneral : public CBufferAllocator {
 public:
  uint8_t* Allocate(int32_t byteCount) override;
  void Free(uint8_t* buffer) override;
};

class CGenericMemoryAllocator {
 public:
  virtual ~CGenericMemoryAllocator() = default;
  virtual uint8_t* Allocate(int32_t byteCount);
  virtual void Free(uint8_t* buffer);
};

// One registered buffer: the allocator that made it, its size and the bytes. The registry owns the record; the
// caller keeps it as its handle and uses its buffer.
struct RegisteredBuffer {
  CBufferAllocatorGeneral* allocator = nullptr;
  int32_t byteCount = 0;
  uint8_t* buffer = nullptr;
};

// Allocates byteCount bytes through the process-wide allocator and registers them; null (and nothing recorded)
// when the allocation fails.
RegisteredBuffer* AllocateRegisteredBuffer(int32_t byteCount);
// Frees a registered buffer and its record. Null, and a record not in the registry (freed before, or never
// registered), are ignored, so a second free is harmless.
void FreeRegisteredBuffer(RegisteredBuffer* record);
// Number of records in the registry.
int RegisteredBufferCount();

}  // namespace VLAPIEX
