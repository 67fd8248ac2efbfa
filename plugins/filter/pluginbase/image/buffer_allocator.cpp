// The general allocators and the registry of buffers they hand out, looked up by identity so that freeing a
// record twice, or one that was never registered, does nothing.
#include "image/buffer_allocator.h"

#include <algorithm>
#include <list>
#include <new>

namespace VLAPIEX {

namespace {

// A negative count gives null instead of turning into a huge size_t; nothrow new returns null when
// memory runs out, rather than throwing.
uint8_t* AllocateBytes(int32_t byteCount) {
  if (byteCount < 0) return nullptr;
  return new (std::nothrow) uint8_t[static_cast<size_t>(byteCount)];
}

// A function-local static is built on first use, so it does not depend on the order in which
// statics are set up.
CBufferAllocatorGeneral& ProcessAllocator() {
  static CBufferAllocatorGeneral allocator;
  return allocator;
}

std::list<RegisteredBuffer*>& RegisteredBufferList() {
  static std::list<RegisteredBuffer*> list;
  return list;
}

}  // namespace

uint8_t* CBufferAllocatorGeneral::Allocate(int32_t byteCount) { return AllocateBytes(byteCount); }

void CBufferAllocatorGeneral::Free(uint8_t* buffer) { delete[] buffer; }

uint8_t* CGenericMemoryAllocator::Allocate(int32_t byteCount) { return AllocateBytes(byteCount); }

void CGenericMemoryAllocator::Free(uint8_t* buffer) { delete[] buffer; }

RegisteredBuffer* AllocateRegisteredBuffer(int32_t byteCount) {
  CBufferAllocatorGeneral& allocator = ProcessAllocator();
  uint8_t* buffer = allocator.Allocate(byteCount);
  if (buffer == nullptr) return nullptr;
  // The record keeps its allocator so that FreeRegisteredBuffer frees the bytes through the
  // allocator that made them.
  auto* record = new RegisteredBuffer{&allocator, byteCount, buffer};
  RegisteredBufferList().push_back(record);
  return record;
}

void FreeRegisteredBuffer(RegisteredBuffer* record) {
  if (record == nullptr) return;
  auto& list = RegisteredBufferList();
  // A linear search by pointer identity; a record that is not found is left alone, buffer and all.
  const auto found = std::find(list.begin(), list.end(), record);
  if (found == list.end()) return;
  if (record->buffer != nullptr) record->allocator->Free(record->buffer);
  delete record;
  list.erase(found);
}

int RegisteredBufferCount() { return static_cast<int>(RegisteredBufferList().size()); }

}  // namespace VLAPIEX
