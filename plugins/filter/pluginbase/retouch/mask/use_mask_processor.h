// The Use Mask step: weights the feathered enhancement mask by the Use Mask amount, in place. Amount 128 keeps
// the mask, 0 makes it full everywhere (the enhancements then apply to the whole image); values between fade the
// mask towards full scale. The stop flag is read after every eighth row.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>

#include "image/image.h"
#include "processing/image_processor.h"
#include "processing/tile_kinds.h"

namespace VLAPIEX {

template <class MaskTile>
class CUseMaskProcessor : public CImageProcessor {
  using MaskInfo = typename MaskTile::InfoType;
  using MaskSample = typename MaskInfo::Sample;
  static_assert(MaskInfo::kChannels == 1, "masks have one channel");
  static constexpr bool kEightBit = kIs8BitFormat<MaskInfo>;

 public:
  using CImageProcessor::PrepareFromValues;

  // A new int holding the amount the parameters point to, limited to 0..128; null when an image or the amount
  // is missing.
  void* Prepare(CImage* source, CImage* destination, const void* parameters) override {
    if (source == nullptr || destination == nullptr || parameters == nullptr) return nullptr;
    return new (std::nothrow) int32_t(std::clamp(*static_cast<const int32_t*>(parameters), 0, 128));
  }

  void FreeContext(void* context) override { delete static_cast<int32_t*>(context); }

  bool ProcessTile(CImageTile* source, CImageTile* destination, void* context, const CancelFlag* stop) override {
    const auto* amountPointer = static_cast<const int32_t*>(context);
    const auto* from = dynamic_cast<const MaskTile*>(source);
    auto* to = dynamic_cast<MaskTile*>(destination);
    if (amountPointer == nullptr || from == nullptr || to == nullptr || IsStopRequested(stop)) return false;
    if (from->GetData() == nullptr || to->GetData() == nullptr) return false;
    const int32_t amount = *amountPointer;
    const int32_t width = std::min(from->GetWidth(), to->GetWidth());
    const int32_t height = std::min(from->GetHeight(), to->GetHeight());
    for (int32_t y = 0; y < height; ++y) {
      const MaskSample* in = from->ChannelRow(y, kMask);
      MaskSample* out = to->ChannelRow(y, kMask);
      for (int32_t x = 0; x < width; ++x) {
        const int32_t value = in[x];
        // 8388480 = 65535 x 128: amount 128 keeps the value, and a full value stays full in both depths.
        if constexpr (kEightBit) {
          out[x] = static_cast<MaskSample>(std::clamp(((value - 255) * amount * 256 + 8388480) >> 15, 0, 255));
        } else {
          out[x] = static_cast<MaskSample>(std::clamp(((value - 65535) * amount + 8388480) >> 7, 0, 65535));
        }
      }
      if (y % 8 == 0 && IsStopRequested(stop)) return false;
    }
    return true;
  }
};

}  // namespace VLAPIEX
