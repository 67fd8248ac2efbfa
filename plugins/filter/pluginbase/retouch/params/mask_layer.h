// The record of one skin-mask layer: the masks rendered for one mask source, their whole-image views, the images
// the layer was made for and the values it was last rendered from. The multi-layer mask owns its layers.
#pragma once

#include <cstdint>
#include <memory>

#include "app/values/sdk_value_list.h"
#include "image/image.h"
#include "retouch/params/mask_ellipse.h"

namespace VLAPIEX {

struct MaskLayer {
  // Mask-resolution masks: the mask source's size and tile layout.
  std::unique_ptr<CImage> rawMask;          // skin membership after the opacity step
  std::unique_ptr<CImage> ellipseMask;      // only with a non-empty ellipse: full inside, feathered
  std::unique_ptr<CImage> smoothingMask;    // feathered raw mask that limits the smoothing
  std::unique_ptr<CImage> enhancementMask;  // feathered raw mask with the Use Mask step: limits the enhancements
  // Twice-size masks with the target's layout, only when source and target widths differ; the engine fills them.
  std::unique_ptr<CImage> smoothingMaskScaled;
  std::unique_ptr<CImage> enhancementMaskScaled;
  // Whole-image views over the six images; each exists exactly when its image does.
  std::unique_ptr<CImage> rawMaskView;
  std::unique_ptr<CImage> ellipseMaskView;
  std::unique_ptr<CImage> smoothingMaskView;
  std::unique_ptr<CImage> enhancementMaskView;
  std::unique_ptr<CImage> smoothingMaskScaledView;
  std::unique_ptr<CImage> enhancementMaskScaledView;
  CImage* source = nullptr;  // not owned
  CImage* target = nullptr;  // not owned
  CSDKValueDataList values;
  CSDKValueList definitions;
  int64_t id = -1;
  MaskEllipse ellipse;
  int32_t useMaskAmount = 0;  // 0..128
  uint8_t enhancementsOn = 0;
};

}  // namespace VLAPIEX
