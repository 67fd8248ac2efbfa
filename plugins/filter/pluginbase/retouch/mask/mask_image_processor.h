// The colour-to-mask step of the skin masks: turns a tile of the RGB or RGBA mask source into a tile of skin
// membership. Each pixel goes to 16-bit HSL, the three components are looked up in the tone mask's curves, the
// smallest membership is kept and the mask opacity fades it towards full scale; with an ellipse the result is
// also limited by the layer's ellipse mask.
//
// One context per worker, each with a private copy of the tone mask, so workers share nothing and the caller may
// free its tone mask as soon as the contexts exist. The stop flag is read after every eighth row.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "app/values/four_char_code.h"
#include "app/values/sdk_value_list.h"
#include "image/color_tone_mask.h"
#include "image/image.h"
#include "processing/image_processor.h"
#include "processing/tile_kinds.h"
#include "retouch/mask/skin_membership.h"
#include "retouch/mask/mask_values.h"
#include "retouch/params/mask_ellipse.h"
#include "retouch/table/parameter_codes.h"

namespace VLAPIEX {

struct MaskContext {
  CColorToneMask* toneMask = nullptr;
  MaskEllipse ellipse;
  CImage* ellipseMask = nullptr;  // the layer's ellipse mask (the source's tile layout), or null
  uint8_t ownsToneMask = 0;
  int32_t opacity = 0;  // 0..128
};

template <class SourceTile, class MaskTile>
class CMaskImageProcessor : public CImageProcessor {
  using SourceInfo = typename SourceTile::InfoType;
  using MaskInfo = typename MaskTile::InfoType;
  using MaskSample = typename MaskInfo::Sample;
  static_assert(MaskInfo::kChannels == 1, "masks have one channel");
  static constexpr bool kEightBitSource = kIs8BitFormat<SourceInfo>;
  static constexpr bool kEightBitMask = kIs8BitFormat<MaskInfo>;
  static constexpr int32_t kMaskMax = kEightBitMask ? 255 : 65535;

 public:
  using CImageProcessor::PrepareFromValues;

  // A context copied from the MaskContext record the parameters point to. The context takes its own copy of the
  // record's tone mask and owns it, so no context ever frees what its caller holds. Null without a record or a
  // tone mask.
  void* Prepare(CImage* /*source*/, CImage* /*destination*/, const void* parameters) override {
    const auto* record = static_cast<const MaskContext*>(parameters);
    if (record == nullptr || record->toneMask == nullptr) return nullptr;
    std::unique_ptr<CColorToneMask> toneMask(new (std::nothrow) CColorToneMask());
    std::unique_ptr<MaskContext> context(new (std::nothrow) MaskContext(*record));
    if (toneMask == nullptr || context == nullptr) return nullptr;
    toneMask->CopyFrom(*record->toneMask);
    context->toneMask = toneMask.release();
    context->ownsToneMask = 1;
    context->opacity = std::clamp(record->opacity, 0, 128);
    return context.release();
  }

  // The context for a layer: the tone mask, the ellipse (null: none) with its ellipse mask, and the opacity from
  // vlSo. Null when the source, the destination or the tone mask is missing.
  void* PrepareMask(CImage* source, CImage* destination, const CSDKValueDataList* values,
                    const CSDKValueList* definitions, const CColorToneMask* toneMask, const MaskEllipse* ellipse,
                    CImage* ellipseMask) {
    if (source == nullptr || destination == nullptr || toneMask == nullptr) return nullptr;
    const MaskContext record = MaskRecord(values, definitions, toneMask, ellipse, ellipseMask);
    return Prepare(source, destination, &record);
  }

  // The record PrepareMask copies its context from; it points at the caller's tone mask, which it does not own.
  static MaskContext MaskRecord(const CSDKValueDataList* values, const CSDKValueList* definitions,
                                const CColorToneMask* toneMask, const MaskEllipse* ellipse, CImage* ellipseMask) {
    MaskContext record;
    record.toneMask = const_cast<CColorToneMask*>(toneMask);
    if (ellipse != nullptr) {
      record.ellipse = *ellipse;
      record.ellipseMask = ellipseMask;
    }
    record.ownsToneMask = 0;
    record.opacity = values != nullptr && definitions != nullptr
                         ? ClampedScaledValue(ParameterCode::kMaskOpacity, *values, *definitions)
                         : 0;
    return record;
  }
  void* PrepareMask(CImage* source, CImage* destination, const CSDKValueDataList* values,
                    const CSDKValueList* definitions, const CColorToneMask* toneMask) {
    return PrepareMask(source, destination, values, definitions, toneMask, nullptr, nullptr);
  }

  // The value-list preparations of the base lead here: record = tone mask, extra = ellipse.
  void* PrepareFromValues(CImage* source, CImage* destination, const CSDKValueDataList* values,
                          const CSDKValueList* definitions, const void* record, const void* extra,
                          CImage* extraImage) override {
    return PrepareMask(source, destination, values, definitions, static_cast<const CColorToneMask*>(record),
                       static_cast<const MaskEllipse*>(extra), extraImage);
  }
  void* PrepareFromValues(CImage* source, CImage* destination, const CSDKValueDataList* values,
                          const CSDKValueList* definitions, const void* record) override {
    return PrepareMask(source, destination, values, definitions, static_cast<const CColorToneMask*>(record));
  }

  void FreeContext(void* context) override {
    auto* mask = static_cast<MaskContext*>(context);
    if (mask == nullptr) return;
    if (mask->ownsToneMask != 0) delete mask->toneMask;
    delete mask;
  }

  bool ProcessTile(CImageTile* source, CImageTile* destination, void* context, const CancelFlag* stop) override {
    if (destination == nullptr || destination->GetOwner() == nullptr ||
        destination->GetOwner()->GetChannelCount() != 1 || IsStopRequested(stop)) {
      return false;
    }
    const auto* mask = static_cast<const MaskContext*>(context);
    // Tiles of another class would be read through the wrong pixel layout: they are left alone.
    const auto* from = dynamic_cast<const SourceTile*>(source);
    auto* to = dynamic_cast<MaskTile*>(destination);
    if (from == nullptr || to == nullptr || mask == nullptr || mask->toneMask == nullptr) return false;
    if (!mask->ellipse.IsEmpty() && mask->ellipseMask != nullptr) {
      // The ellipse tile that shares the source tile's index; a layout that has none (or a smaller one) is
      // refused rather than read past its end.
      const auto* limit = dynamic_cast<const MaskTile*>(mask->ellipseMask->GetTile(from->GetIndex()));
      if (limit == nullptr || limit->GetData() == nullptr || limit->GetWidth() < to->GetWidth() ||
          limit->GetHeight() < to->GetHeight()) {
        return false;
      }
      return Render(*from, *to, *mask, limit, stop);
    }
    return Render(*from, *to, *mask, nullptr, stop);
  }

 private:
  static bool Render(const SourceTile& source, MaskTile& destination, const MaskContext& context,
                     const MaskTile* limit, const CancelFlag* stop) {
    if (source.GetData() == nullptr || destination.GetData() == nullptr) return false;
    int32_t dx = 0, dy = 0;
    destination.GetOffsetTo(source, &dx, &dy);
    // Only mask pixels whose source pixel lies inside the source tile are written.
    const int32_t xBegin = std::max(0, dx), xEnd = std::min(destination.GetWidth(), source.GetWidth() + dx);
    const int32_t yBegin = std::max(0, dy), yEnd = std::min(destination.GetHeight(), source.GetHeight() + dy);
    constexpr int kStep = SourceTile::kSampleStep;
    constexpr int32_t kScale = kEightBitSource ? 256 : 1;
    const CColorToneMask& toneMask = *context.toneMask;
    const int32_t opacity = context.opacity;
    for (int32_t y = yBegin; y < yEnd; ++y) {
      const auto* red = source.ChannelRow(y - dy, kRed);
      const auto* green = source.ChannelRow(y - dy, kGreen);
      const auto* blue = source.ChannelRow(y - dy, kBlue);
      MaskSample* out = destination.ChannelRow(y, kMask);
      const MaskSample* bound = limit != nullptr ? limit->ChannelRow(y, kMask) : nullptr;
      for (int32_t x = xBegin; x < xEnd; ++x) {
        const int64_t at = int64_t{x - dx} * kStep;
        const Hsl16 hsl = RgbToHsl16(red[at] * kScale, green[at] * kScale, blue[at] * kScale);
        const int32_t membership = SkinMembership(toneMask, hsl);
        // 8388480 = 65535 x 128: opacity 128 keeps the membership, 0 gives full scale.
        const int32_t faded = std::clamp(((membership - 65535) * opacity + 8388480) >> 7, 0, 65535);
        int32_t value = kEightBitMask ? faded >> 8 : faded;
        if (bound != nullptr) value = std::min<int32_t>(value, bound[x]);
        out[x] = static_cast<MaskSample>(std::clamp(value, 0, kMaskMax));
      }
      if (y % 8 == 0 && IsStopRequested(stop)) return false;
    }
    return true;
  }
};

}  // namespace VLAPIEX
