// Runs another processor over groups of consecutive tile pairs, one work item per group: an item names the
// group's first pair and the processor takes the next pairs by tile index with it. Meant for short per-tile work,
// where starting and collecting an item on the owning thread costs a fair part of the work itself; queue only
// every groupSize-th pair (0, groupSize, 2 groupSize, ...) and the whole image is processed once. The group size
// belongs to the context, so that runs with different worker counts may share the processor.
//
// The inner processor must read nothing of a neighbouring tile that a group running at the same time writes
// (one whose kernel reads only its own source tile qualifies). The pairs after the first take their valid flags
// here as ProcessPair sets them; the first pair's is set by whoever runs the item. An item whose pairs were not
// all finished returns false, so a refusal anywhere in the group is reported (and its first pair is marked not
// valid with it, although that pair may have finished).
#pragma once

#include <algorithm>
#include <cstdint>

#include "processing/image_processor.h"

namespace VLAPIEX {

class CTileGroupProcessor : public CImageProcessor {
 public:
  // `inner` is not owned and must outlive every context prepared here.
  explicit CTileGroupProcessor(CImageProcessor* inner) : inner_(inner) {}

  // A context for groups of groupSize pairs (at least 1); null when the inner processor refuses the images.
  void* PrepareGroups(CImage* source, CImage* destination, const void* parameters, int32_t groupSize) {
    if (inner_ == nullptr || source == nullptr || destination == nullptr) return nullptr;
    void* inner = inner_->Prepare(source, destination, parameters);
    return inner != nullptr ? new GroupContext{inner, source, destination, std::max(1, groupSize)} : nullptr;
  }

  // Pairs one at a time.
  void* Prepare(CImage* source, CImage* destination, const void* parameters) override {
    return PrepareGroups(source, destination, parameters, 1);
  }

  void FreeContext(void* context) override {
    auto* group = static_cast<GroupContext*>(context);
    if (group == nullptr) return;
    inner_->FreeContext(group->inner);
    delete group;
  }

  void ReleaseContextMemory(void* context) override {
    if (context != nullptr) inner_->ReleaseContextMemory(static_cast<GroupContext*>(context)->inner);
  }

  bool ProcessTile(CImageTile* source, CImageTile* destination, void* context, const CancelFlag* stop) override {
    auto* group = static_cast<GroupContext*>(context);
    if (group == nullptr || source == nullptr || destination == nullptr) return false;
    bool finished = inner_->ProcessTile(source, destination, group->inner, stop);
    const int32_t end = std::min(group->source->GetTileCount(), source->GetIndex() + group->groupSize);
    for (int32_t i = source->GetIndex() + 1; i < end; ++i) {
      CImageTile* sourceTile = group->source->GetTile(i);
      CImageTile* destinationTile = group->destination->GetTile(i);
      if (sourceTile == nullptr || destinationTile == nullptr) return false;
      // After a stop the kernel returns at once, and the pair is marked not valid.
      if (!ProcessPair(inner_, sourceTile, destinationTile, group->inner, stop)) finished = false;
    }
    return finished;
  }

 private:
  struct GroupContext {
    void* inner;
    CImage* source;
    CImage* destination;
    int32_t groupSize;
  };

  CImageProcessor* inner_;
};

}  // namespace VLAPIEX
