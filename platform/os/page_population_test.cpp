#include "platform/os/page_population.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/os/zeroed_memory.h"

namespace vl::os {
namespace {

// Pages made ready beside a thread that writes into them keep every byte it wrote, and read as zero where it wrote
// nothing; blocks that start or end inside a page are taken whole.
TEST(PagePopulation, ThePagesKeepWhatTheirOwnerWritesMeanwhile) {
  constexpr std::size_t kBlock = std::size_t{24} << 20;
  auto* memory = static_cast<std::uint8_t*>(AllocatePixels(kBlock));
  ASSERT_NE(memory, nullptr);
  {
    // Three parts given out of order, the first starting inside a page.
    const PagePopulation population({{memory + 100, kBlock / 3 - 100},
                                     {memory + 2 * (kBlock / 3), kBlock - 2 * (kBlock / 3)},
                                     {memory + kBlock / 3, kBlock / 3}},
                                    3);
    // From the end, against the threads' order: they come to pages written before them.
    for (std::size_t at = kBlock; at >= 2;) {
      at -= 2;
      memory[at] = static_cast<std::uint8_t>(at / 2 % 251 + 1);
    }
  }
  for (std::size_t at = 0; at < kBlock; ++at) {
    ASSERT_EQ(memory[at], at % 2 == 0 ? static_cast<std::uint8_t>(at / 2 % 251 + 1) : 0) << at;
  }
  FreePixels(memory);
}

// Nothing to do, or no thread to do it with: nothing is done, and nothing waits.
TEST(PagePopulation, EmptyBlocksAndNoThreadsDoNothing) {
  struct Case {
    std::vector<PagePopulation::Block> blocks;
    int threads;
  };
  std::vector<std::uint8_t> bytes(4096, 7);
  const Case cases[] = {{{}, 4},
                        {{{nullptr, 4096}, {bytes.data(), 0}}, 4},
                        {{{bytes.data(), bytes.size()}}, 0},
                        {{{bytes.data(), bytes.size()}}, -1}};
  for (const Case& c : cases) {
    const PagePopulation population(c.blocks, c.threads);
  }
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(4096, 7));
}

}  // namespace
}  // namespace vl::os
