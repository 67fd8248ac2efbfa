#include "image/buffer_allocator.h"

#include <gtest/gtest.h>

namespace VLAPIEX {
namespace {

TEST(BufferAllocator, RegisteredBufferIsFreedOnceWhateverTheCalls) {
  const int before = RegisteredBufferCount();
  RegisteredBuffer* record = AllocateRegisteredBuffer(100);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->byteCount, 100);
  ASSERT_NE(record->buffer, nullptr);
  record->buffer[99] = 1;
  EXPECT_EQ(RegisteredBufferCount(), before + 1);
  FreeRegisteredBuffer(record);
  EXPECT_EQ(RegisteredBufferCount(), before);
  // The record is gone: a second free must not touch it (the sanitizers report a double free).
  FreeRegisteredBuffer(record);
  FreeRegisteredBuffer(nullptr);
  EXPECT_EQ(RegisteredBufferCount(), before);
}

TEST(BufferAllocator, UnregisteredRecordIsLeftAlone) {
  uint8_t bytes[4] = {};
  RegisteredBuffer stranger{nullptr, 4, bytes};
  FreeRegisteredBuffer(&stranger);  // neither its allocator nor its stack buffer may be touched
  EXPECT_EQ(stranger.buffer, bytes);
}

TEST(BufferAllocator, GrowingScratchBuffer) {
  // The drawing's scratch buffer grows by freeing the old record and registering a larger one: the registry
  // holds one record throughout, and each new buffer has the asked size, all of it usable.
  const int before = RegisteredBufferCount();
  RegisteredBuffer* scratch = AllocateRegisteredBuffer(16);
  for (int32_t size : {64, 1024, 4096}) {
    FreeRegisteredBuffer(scratch);
    EXPECT_EQ(RegisteredBufferCount(), before);
    scratch = AllocateRegisteredBuffer(size);
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(scratch->byteCount, size);
    EXPECT_EQ(RegisteredBufferCount(), before + 1);
    for (int32_t i = 0; i < size; ++i) scratch->buffer[i] = static_cast<uint8_t>(i * 7 + size);
    for (int32_t i = 0; i < size; ++i) {
      ASSERT_EQ(scratch->buffer[i], static_cast<uint8_t>(i * 7 + size)) << size << " at " << i;
    }
  }
  FreeRegisteredBuffer(scratch);
  EXPECT_EQ(RegisteredBufferCount(), before);
}

TEST(BufferAllocator, NegativeCountsGiveNothing) {
  const int before = RegisteredBufferCount();
  EXPECT_EQ(AllocateRegisteredBuffer(-1), nullptr);
  EXPECT_EQ(RegisteredBufferCount(), before);
  CGenericMemoryAllocator general;
  EXPECT_EQ(general.Allocate(-5), nullptr);
  uint8_t* bytes = general.Allocate(32);
  ASSERT_NE(bytes, nullptr);
  general.Free(bytes);
  general.Free(nullptr);
}

}  // namespace
}  // namespace VLAPIEX
