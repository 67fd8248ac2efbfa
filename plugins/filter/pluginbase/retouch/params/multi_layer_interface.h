// The skin masks of one working image, by layer id, as the processors see them. The retouching engine owns the
// mask and hands it to the smoothing and enhancement stages, which read the masks tile by tile and never change
// them. Only layer -1 is ever made.
//
// This header holds the operations the processors call; the mask implementation adds the rest of its interface
// (layer updates and views) here.
#pragma once

#include <cstdint>

namespace VLAPIEX {

class CImage;

class CMultiLayerInterface {
 public:
  virtual ~CMultiLayerInterface() = default;
  // The feathered mask that limits the smoothing, at mask resolution (M8_Info or M16_Info values, the source's
  // tile layout), or null when no layer has the id.
  virtual CImage* GetSmoothingMask(int64_t layerId) = 0;
  // The feathered mask that limits the enhancements at the size they are applied at (M8_Info or M16_Info values,
  // the target's tile layout): the twice-size mask when the layer has one, else the mask-resolution one; null when
  // no layer has the id.
  virtual CImage* GetEnhancementMaskScaled(int64_t layerId) = 0;
};

}  // namespace VLAPIEX
