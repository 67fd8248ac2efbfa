// Fresh pages made ready on other threads while their owner goes on with its work. This system takes one to three
// milliseconds per megabyte to fault fresh pages in on the thread that first writes them; a thread that fills a
// picture row by row or tile by tile (a decoder, a transfer from a host) finds them ready instead. The pages are
// faulted in by the kernel without writing to them, so the owner may write its pixels meanwhile.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace vl::os {

class PagePopulation {
 public:
  struct Block {
    std::uint8_t* start;
    std::size_t bytes;
  };

  // Starts faulting in the blocks' pages in the order given (a caller that fills them in another order gives them
  // in pieces in that order), on up to `threads` threads of its own; returns at once. Where the system cannot do so (an
  // older kernel, no thread), the pages are faulted in as they are first written, as without it.
  PagePopulation(const std::vector<Block>& blocks, int threads);
  // Waits for the parts begun; the others are left.
  ~PagePopulation();
  PagePopulation(const PagePopulation&) = delete;
  PagePopulation& operator=(const PagePopulation&) = delete;

 private:
  struct Part {
    std::uint8_t* start;
    std::size_t bytes;
  };

  std::vector<Part> parts_;
  std::atomic<std::size_t> next_{0};
  std::vector<std::thread> threads_;
};

}  // namespace vl::os
