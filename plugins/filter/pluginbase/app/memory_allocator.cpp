/*
 * Allocates byte blocks with nothrow array new, null on failure, and frees them with delete[].
 */
#include "app/memory_allocator.h"

#include <new>

void* CGenericMemoryAllocator::Allocate(uint32_t size) { return new (std::nothrow) uint8_t[size]; }

void CGenericMemoryAllocator::Free(void* block) { delete[] static_cast<uint8_t*>(block); }
