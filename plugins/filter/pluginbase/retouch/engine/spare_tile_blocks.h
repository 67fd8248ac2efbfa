// The pixel blocks of the source tiles a final render gives back, a few of them kept for the next tiles read
// again: the item that reads the next tile mostly starts as soon as the one before has ended, and a block's fresh
// pages cost this system milliseconds each to fault in, where pixels written over pages it has cost only the copy.
// At most `kept` blocks stay, the largest; the others go back to the system at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/os/zeroed_memory.h"

namespace VLAPIEX {

class CSpareTileBlocks {
 public:
  explicit CSpareTileBlocks(size_t kept) : kept_(kept) {}
  ~CSpareTileBlocks() { Clear(); }
  CSpareTileBlocks(const CSpareTileBlocks&) = delete;
  CSpareTileBlocks& operator=(const CSpareTileBlocks&) = delete;

  // Takes over a block of pixel memory (from vl::os::AllocatePixels) that holds at least `bytes`; null is ignored.
  void Keep(uint8_t* data, int64_t bytes) {
    if (data == nullptr) return;
    blocks_.emplace_back(bytes, data);
    std::sort(blocks_.begin(), blocks_.end());
    if (blocks_.size() > kept_) {
      vl::os::FreePixels(blocks_.front().second);
      blocks_.erase(blocks_.begin());
    }
  }

  // The smallest kept block that holds `bytes`, or a fresh one; null when memory is short. The caller owns it.
  uint8_t* Take(int64_t bytes) {
    const auto fits =
        std::find_if(blocks_.begin(), blocks_.end(), [bytes](const auto& block) { return block.first >= bytes; });
    if (fits == blocks_.end()) return static_cast<uint8_t*>(vl::os::AllocatePixels(static_cast<size_t>(bytes)));
    uint8_t* data = fits->second;
    blocks_.erase(fits);
    return data;
  }

  // Every kept block goes back to the system.
  void Clear() {
    for (const auto& block : blocks_) vl::os::FreePixels(block.second);
    blocks_.clear();
  }

  size_t Count() const { return blocks_.size(); }

 private:
  size_t kept_;
  std::vector<std::pair<int64_t, uint8_t*>> blocks_;  // bytes, block: smallest first
};

}  // namespace VLAPIEX
