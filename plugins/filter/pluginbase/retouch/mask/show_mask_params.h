// What the show-mask processor paints with, and the entry points that make it or paint with it; the image engine
// and the mask view include this without the kernels.
#pragma once

#include <cstdint>
#include <vector>

#include "app/values/sdk_value_list.h"
#include "image/color_tone_mask.h"
#include "image/image.h"
#include "processing/image_processor.h"

namespace VLAPIEX {

// What the show-mask processor paints with. Mask images must have the source's tile layout.
struct ShowMaskParams {
  CImage* extraMask = nullptr;           // 8-bit mask multiplied in (the host's selection), or null
  CImage* mask = nullptr;                // 8-bit mask, or null
  CColorToneMask* toneMask = nullptr;    // skin-colour membership tables, or null
  int32_t matte = 2;                     // 1 White, anything else Black
  int32_t opacity = 128;                 // scaled vlSo, 0..128
};

// The processor for a source of this type code (4: luminance/chroma) with or without alpha; the caller owns it.
CImageProcessor* CreateShowMaskProcessor(int32_t imageTypeCode, bool hasAlpha);

// Paints the skin-colour membership of the mask settings in the lists over an 8-bit RGB (RGBA) display image into
// a destination of the same layout (may be the same image), on min(tiles, hardware threads) workers; returns when
// every selected tile is painted. With a tile list only the listed tiles are painted. False, painting nothing,
// when the source or a list is missing or the matte vlSa is None.
bool RenderSkinMaskRGB(CImage* source, CImage* destination, const CSDKValueDataList* values,
                       const CSDKValueList* definitions, const std::vector<int32_t>* tiles, CImage* extraMask);
bool RenderSkinMaskRGBA(CImage* source, CImage* destination, const CSDKValueDataList* values,
                        const CSDKValueList* definitions, const std::vector<int32_t>* tiles, CImage* extraMask);

}  // namespace VLAPIEX
