// Runs another processor and, once a pair is finished, gives back the memory of the tiles at its index in the
// images it was made with: for the last stage that reads them, so that a whole-image working buffer shrinks while
// the output it turns into grows, instead of the two being in memory at once.
//
// Contexts are the inner processor's own: prepare them through it (any of its forms) and run them through this
// one. The images must be read by nothing else once a pair of theirs is finished, which the caller ensures by the
// stages it queues; a pair that did not finish (stopped or refused) leaves its tiles as they are.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "processing/image_processor.h"

namespace VLAPIEX {

class CTileDiscardingProcessor : public CImageProcessor {
 public:
  // Neither `inner` nor the images are owned; all must outlive every pair run here.
  CTileDiscardingProcessor(CImageProcessor* inner, std::vector<CImage*> spent)
      : inner_(inner), spent_(std::move(spent)) {}

  void* Prepare(CImage* source, CImage* destination, const void* parameters) override {
    return inner_ != nullptr ? inner_->Prepare(source, destination, parameters) : nullptr;
  }

  void FreeContext(void* context) override {
    if (inner_ != nullptr) inner_->FreeContext(context);
  }

  void ReleaseContextMemory(void* context) override {
    if (inner_ != nullptr) inner_->ReleaseContextMemory(context);
  }

  bool ProcessTile(CImageTile* source, CImageTile* destination, void* context, const CancelFlag* stop) override {
    if (inner_ == nullptr || source == nullptr || !inner_->ProcessTileThreaded(source, destination, context, stop)) {
      return false;
    }
    for (CImage* image : spent_) {
      if (image != nullptr) image->DiscardTilePixels(source->GetIndex());
    }
    return true;
  }

 private:
  CImageProcessor* inner_;
  std::vector<CImage*> spent_;
};

}  // namespace VLAPIEX
