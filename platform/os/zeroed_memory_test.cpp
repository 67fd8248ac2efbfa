#include "platform/os/zeroed_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace vl::os {
namespace {

TEST(ZeroedMemory, BlocksOfAnySizeStartZeroAndAreWritable) {
  for (std::size_t bytes :
       {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{3} << 20, std::size_t{37} << 20}) {
    auto* memory = static_cast<unsigned char*>(AllocateZeroed(bytes));
    ASSERT_NE(memory, nullptr) << bytes;
    const std::size_t usable = bytes == 0 ? 1 : bytes;
    for (std::size_t i = 0; i < usable; i += 4093) EXPECT_EQ(memory[i], 0) << bytes;
    EXPECT_EQ(memory[usable - 1], 0);
    std::memset(memory, 0x5A, usable);
    EXPECT_EQ(memory[usable - 1], 0x5A);
    if (bytes >= (std::size_t{2} << 20)) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % (std::size_t{2} << 20), 0u);
    }
    FreeZeroed(memory, bytes);
  }
  FreeZeroed(nullptr, 10);
}

}  // namespace
}  // namespace vl::os
