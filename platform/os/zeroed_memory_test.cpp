/*
 * Checks the zero-filled allocators through the header's functions alone: blocks of any size read
 * zero and take writes, and those of 2 MB or more start on a 2 MB boundary; discarding a pixel
 * range zeroes only the whole pages inside it; and a PixelBlockKeeper hands a freed mapped block
 * of the same size out again, cleared, then gives every kept block back when it goes. The keeper
 * test reads the live and kept counters before and after its scope to show that nothing stays
 * behind.
 */
#include "platform/os/zeroed_memory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace vl::os {
namespace {

TEST(ZeroedMemory, BlocksOfAnySizeStartZeroAndAreWritable) {
  for (std::size_t bytes :
       {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{3} << 20, std::size_t{37} << 20}) {
    auto* memory = static_cast<unsigned char*>(AllocateZeroed(bytes));
    ASSERT_NE(memory, nullptr) << bytes;
    // A zero-byte block is still expected to give one usable byte, so that index 0 and usable - 1
    // stay in range.
    const std::size_t usable = bytes == 0 ? 1 : bytes;
    // A stride just under a 4 KB page reads at least one byte in each page, at a shifting offset,
    // without reading every byte.
    for (std::size_t i = 0; i < usable; i += 4093) EXPECT_EQ(memory[i], 0) << bytes;
    EXPECT_EQ(memory[usable - 1], 0);
    std::memset(memory, 0x5A, usable);
    EXPECT_EQ(memory[usable - 1], 0x5A);
    // Only the 3 MB and 37 MB blocks reach this check.
    if (bytes >= (std::size_t{2} << 20)) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % (std::size_t{2} << 20), 0u);
    }
    FreeZeroed(memory, bytes);
  }
  // Freeing null is expected to do nothing.
  FreeZeroed(nullptr, 10);
}

// A range given back reads as zero in its whole pages, and the pages it only touches keep every byte: the pixels
// beside a tile given back belong to other tiles.
TEST(ZeroedMemory, DiscardedPixelPagesReadZeroAndThePagesAroundThemKeepTheirBytes) {
  // The page size comes from the system rather than a fixed 4 KB, so that the expected whole-page
  // bounds match the pages DiscardPixelPages works on.
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  for (const std::size_t bytes : {std::size_t{64} << 10, std::size_t{5} << 20}) {  // from the heap and mapped
    auto* block = static_cast<unsigned char*>(AllocatePixels(bytes));
    ASSERT_NE(block, nullptr);
    const struct {
      std::size_t offset, length;
    } ranges[] = {{100, 3 * page + 50}, {5 * page, 2 * page}, {9 * page + 1, page - 2}, {12 * page, 0}};
    for (const auto& range : ranges) {
      const std::string what = std::to_string(bytes) + " bytes, range at " + std::to_string(range.offset);
      // Refilled before each range, so that each range is checked against a fully written block.
      std::memset(block, 0x5A, bytes);
      DiscardPixelPages(block + range.offset, range.length);
      const auto start = reinterpret_cast<std::uintptr_t>(block + range.offset);
      // Start rounds up and end rounds down: with 4096-byte pages and a page-aligned block, the
      // range at 100 of length 12338 gives firstWhole 4096 and endWhole 12288, so only pages 1 and
      // 2 read zero; a range inside one page gives endWhole <= firstWhole, and nothing reads zero.
      const std::uintptr_t firstWhole = (start + page - 1) / page * page,
                           endWhole = (start + range.length) / page * page;
      // bytes stands for no wrong byte, and the loop stops at the first wrong byte, so a failure
      // reports a single offset.
      std::size_t wrong = bytes;
      for (std::size_t i = 0; i < bytes && wrong == bytes; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(block + i);
        const bool given = address >= firstWhole && address < endWhole;
        if (block[i] != (given ? 0 : 0x5A)) wrong = i;
      }
      EXPECT_EQ(wrong, bytes) << what << ": the first byte that reads wrong";
    }
    FreePixels(block);
  }
  // Discarding from null is expected to do nothing.
  DiscardPixelPages(nullptr, 4096);
}

TEST(ZeroedMemory, AKeeperHandsFreedPixelBlocksOutAgainClearedAndGivesThemBackWhenItGoes) {
  constexpr std::size_t kPhoto = std::size_t{9} << 20;
  auto written = [](std::size_t bytes) {
    auto* block = static_cast<unsigned char*>(AllocatePixels(bytes));
    std::memset(block, 0x5A, bytes);
    return block;
  };
  auto allZero = [](const unsigned char* block, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i)
      if (block[i] != 0) return false;
    return true;
  };
  // Taken first, so that the final check covers only the blocks this test makes.
  const long live = LivePixelBlocks();
  // With no keeper, the freed 9 MB block is given back rather than kept.
  FreePixels(written(kPhoto));
  EXPECT_EQ(KeptPixelBytes(), 0u) << "nothing is kept without a keeper";
  {
    PixelBlockKeeper keeper;
    EXPECT_TRUE(PixelBlocksKept());
    unsigned char* first = written(kPhoto);
    FreePixels(first);
    // At least rather than exactly, so that whatever the keeper counts beyond the requested bytes
    // does not fail the test.
    EXPECT_GE(KeptPixelBytes(), kPhoto);
    // Another size maps afresh and leaves the kept block alone.
    unsigned char* other = written(kPhoto / 2);
    // The same size as first, so the kept block comes back, at first's address, with its 0x5A
    // bytes cleared.
    unsigned char* again = static_cast<unsigned char*>(AllocatePixels(kPhoto));
    EXPECT_EQ(again, first);
    EXPECT_TRUE(allZero(again, kPhoto));
    // A block written only in part (a vector reserved for the worst case) comes back cleared too.
    std::memset(again, 0x33, std::size_t{1} << 20);
    again[kPhoto - 1] = 0x33;
    FreePixels(again);
    again = static_cast<unsigned char*>(AllocatePixels(kPhoto));
    EXPECT_TRUE(allZero(again, kPhoto));
    // A small block is never kept.
    FreePixels(written(1000));
    FreePixels(other);
    FreePixels(again);
  }
  // The keeper's scope has ended, so nothing is kept and every block made here has been freed.
  EXPECT_FALSE(PixelBlocksKept());
  EXPECT_EQ(KeptPixelBytes(), 0u);
  EXPECT_EQ(LivePixelBlocks(), live);
}

}  // namespace
}  // namespace vl::os
