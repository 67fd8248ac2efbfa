// The show-mask processor: paints a skin mask over a picture so that the user sees which pixels the retouching
// will touch. Every pixel is darkened towards black (Black matte) or faded towards white (White matte) in
// proportion to how little it belongs to the mask. The mask is either a mask image (the engine's smoothing mask,
// optionally multiplied by the host's selection) or the skin-colour membership computed per pixel from a tone
// mask (the mask view and the viewer's display images, through RenderSkinMaskRGB / RenderSkinMaskRGBA).
//
// The processor holds nothing; its context is a copy of the parameters with a private copy of the tone mask, so
// workers read their tables without sharing. The stop flag is read after rows 0, 8, 16, ...
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "app/values/sdk_value_list.h"
#include "image/color_tone_mask.h"
#include "image/image.h"
#include "processing/image_processor.h"
#include "processing/tile_kinds.h"
#include "retouch/mask/skin_membership.h"
#include "retouch/mask/show_mask_params.h"

namespace VLAPIEX {

// A context: the parameters with the tone mask replaced by a copy the context owns.
struct ShowMaskContext {
  ShowMaskParams params;
  std::unique_ptr<CColorToneMask> toneMask;
};

namespace show_mask {

// 16-bit RGB of a luminance/chroma pixel, each channel clamped to 0..65535.
inline int32_t YccRed(int32_t y, int32_t cr) { return std::clamp((1526 * y + 2092 * cr + 512) >> 10, 0, 65535); }
inline int32_t YccGreen(int32_t y, int32_t cr, int32_t cb) {
  return std::clamp((1526 * y - 1066 * cr - 516 * cb + 512) >> 10, 0, 65535);
}
inline int32_t YccBlue(int32_t y, int32_t cb) { return std::clamp((1526 * y + 2644 * cb + 512) >> 10, 0, 65535); }
inline int32_t To8Bit(int32_t value16) { return std::min(255, (value16 + 127) >> 8); }

// The membership factor a (0..255) of an 8-bit colour under the tone mask, faded by the opacity: with opacity 0
// A = 65535 (the whole picture shows), with 128 A = the membership.
inline int32_t ToneFactor(const CColorToneMask& toneMask, int32_t red, int32_t green, int32_t blue, int32_t opacity) {
  const int32_t m = SkinMembership(toneMask, RgbToHsl16(red << 8, green << 8, blue << 8));
  // 8388480 = 65535 x 128; the shift is arithmetic.
  const int32_t weight = std::clamp(((m - 65535) * opacity + 8388480) >> 7, 0, 65535);
  return weight >> 8;
}

// The complement a White matte adds for a factor: 255 for 0, 0 for 255.
inline int32_t WhiteComplement(int32_t factor) { return ((256 - factor) * 255) >> 8; }

// The 8-bit mask tile of an image at a source tile's index, when it covers width x height pixels; else null.
inline const CPlainTile<M8_Info>* MaskTileAt(const CImage* image, int32_t index, int32_t width, int32_t height) {
  if (image == nullptr || index < 0 || index >= image->GetTileCount()) return nullptr;
  const auto* tile = dynamic_cast<const CPlainTile<M8_Info>*>(image->GetTile(index));
  if (tile == nullptr || tile->GetData() == nullptr) return nullptr;
  if (tile->GetWidth() < width || tile->GetHeight() < height) return nullptr;
  return tile;
}

// An 8-bit mask image usable as a show-mask input: one channel, type 6.
inline bool IsMask8(const CImage* image) {
  return image != nullptr && image->GetTypeCode() == kImageTypeMask8 && image->GetChannelCount() == 1;
}

}  // namespace show_mask

// One instantiation per (source, destination) format pair: 8-bit RGB(A) onto the same format, or a
// luminance/chroma tile (32-bit samples) onto 8-bit RGB(A).
template <class MaskTile, class SourceTile, class DestinationTile>
class CShowMaskProcessor : public CImageProcessor {
  using SourceInfo = typename SourceTile::InfoType;
  using DestinationInfo = typename DestinationTile::InfoType;
  static constexpr bool kYccSource = kIsYccFormat<SourceInfo>;
  static constexpr bool kSourceAlpha = SourceInfo::kChannels == 4;
  static constexpr bool kDestinationAlpha = DestinationInfo::kChannels == 4;
  static_assert(kIs8BitFormat<DestinationInfo>, "the matte is painted on 8-bit pictures");

 public:
  using CImageProcessor::PrepareFromValues;

  // A new context, or null when an image is missing or not of this instantiation's formats, or when the
  // parameters hold neither a tone mask nor a mask.
  void* Prepare(CImage* source, CImage* destination, const void* parameters) override {
    const auto* params = static_cast<const ShowMaskParams*>(parameters);
    if (source == nullptr || destination == nullptr || params == nullptr) return nullptr;
    if (params->toneMask == nullptr && params->mask == nullptr) return nullptr;
    if (source->GetTypeCode() != SourceInfo::kTypeCode || source->GetChannelCount() != SourceInfo::kChannels) {
      return nullptr;
    }
    if (destination->GetTypeCode() != DestinationInfo::kTypeCode ||
        destination->GetChannelCount() != DestinationInfo::kChannels) {
      return nullptr;
    }
    if (params->toneMask == nullptr && !show_mask::IsMask8(params->mask)) return nullptr;
    auto context = std::unique_ptr<ShowMaskContext>(new (std::nothrow) ShowMaskContext());
    if (context == nullptr) return nullptr;
    context->params = *params;
    // A selection that is not an 8-bit mask counts as absent.
    if (!show_mask::IsMask8(params->extraMask)) context->params.extraMask = nullptr;
    if (params->toneMask != nullptr) {
      context->toneMask.reset(new (std::nothrow) CColorToneMask());
      if (context->toneMask == nullptr) return nullptr;
      context->toneMask->CopyFrom(*params->toneMask);
    }
    context->params.toneMask = context->toneMask.get();
    return context.release();
  }

  void FreeContext(void* context) override { delete static_cast<ShowMaskContext*>(context); }

  bool ProcessTile(CImageTile* source, CImageTile* destination, void* context, const CancelFlag* stop) override {
    const auto* state = static_cast<const ShowMaskContext*>(context);
    if (state == nullptr || IsStopRequested(stop)) return false;
    const auto* from = dynamic_cast<const SourceTile*>(source);
    auto* to = dynamic_cast<DestinationTile*>(destination);
    if (from == nullptr || to == nullptr || from->GetData() == nullptr || to->GetData() == nullptr) return false;
    const int32_t width = std::min(from->GetWidth(), to->GetWidth());
    const int32_t height = std::min(from->GetHeight(), to->GetHeight());
    const int32_t index = from->GetIndex();
    const ShowMaskParams& params = state->params;
    const auto* extra = show_mask::MaskTileAt(params.extraMask, index, width, height);
    const CColorToneMask* toneMask = params.toneMask;
    const auto* mask = toneMask == nullptr ? show_mask::MaskTileAt(params.mask, index, width, height) : nullptr;
    // A mask image without a matching tile is outside the contract: the tile is left alone.
    if (toneMask == nullptr && mask == nullptr) return false;
    const bool white = params.matte == 1;
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* maskRow = mask != nullptr ? mask->ChannelRow(y, kMask) : nullptr;
      const uint8_t* extraRow = extra != nullptr ? extra->ChannelRow(y, kMask) : nullptr;
      for (int32_t x = 0; x < width; ++x) {
        int32_t rgb[3];
        int32_t alpha = 255;
        ReadSource(*from, x, y, rgb, &alpha);
        const int32_t factor = toneMask != nullptr
                                   ? show_mask::ToneFactor(*toneMask, rgb[0], rgb[1], rgb[2], params.opacity)
                                   : maskRow[x * CPlainTile<M8_Info>::kSampleStep];
        const int32_t extraFactor = extraRow != nullptr ? extraRow[x * CPlainTile<M8_Info>::kSampleStep] : 255;
        int32_t add = 0;
        if (white) {
          add = show_mask::WhiteComplement(factor);
          if (extraRow != nullptr) add += show_mask::WhiteComplement(extraFactor);
        }
        for (int c = 0; c < 3; ++c) {
          int32_t value = (rgb[c] * factor) >> 8;
          if (extraRow != nullptr) value = (value * extraFactor) >> 8;
          *to->ChannelAddress(x, y, c) = static_cast<uint8_t>(std::clamp(value + add, 0, 255));
        }
        if constexpr (kDestinationAlpha) *to->ChannelAddress(x, y, kAlpha) = static_cast<uint8_t>(alpha);
      }
      if (y % 8 == 0 && IsStopRequested(stop)) return false;
    }
    return true;
  }

 private:
  static void ReadSource(const SourceTile& tile, int32_t x, int32_t y, int32_t* rgb, int32_t* alpha) {
    if constexpr (kYccSource) {
      const int32_t luma = *tile.ChannelAddress(x, y, kY);
      const int32_t cr = *tile.ChannelAddress(x, y, kC1);
      const int32_t cb = *tile.ChannelAddress(x, y, kC2);
      rgb[0] = show_mask::To8Bit(show_mask::YccRed(luma, cr));
      rgb[1] = show_mask::To8Bit(show_mask::YccGreen(luma, cr, cb));
      rgb[2] = show_mask::To8Bit(show_mask::YccBlue(luma, cb));
      if constexpr (kSourceAlpha) *alpha = show_mask::To8Bit(std::clamp<int32_t>(*tile.ChannelAddress(x, y, kT), 0, 65535));
    } else {
      rgb[0] = *tile.ChannelAddress(x, y, kRed);
      rgb[1] = *tile.ChannelAddress(x, y, kGreen);
      rgb[2] = *tile.ChannelAddress(x, y, kBlue);
      if constexpr (kSourceAlpha) *alpha = *tile.ChannelAddress(x, y, kAlpha);
    }
  }
};

}  // namespace VLAPIEX
