// The skin masks of one working image, by layer id, as the engine and the processors see them. The retouching
// engine owns the mask, updates layer -1 before each pass and hands the mask to the smoothing and enhancement
// stages, which read the masks tile by tile and never change them. Only layer -1 is ever made.
//
// Mask values are 8 or 16 bits, matching the mask source's depth: full scale means the masked effect applies
// fully, 0 that the pixel stays untouched. Every accessor gives null for an id without a layer.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

class CSDKValueDataList;
class CSDKValueList;

namespace VLAPIEX {

class CImage;
class CImageProcessorThreadController;
struct MaskEllipse;
struct MaskLayer;

class CMultiLayerInterface {
 public:
  using LayerMap = std::map<int64_t, std::unique_ptr<MaskLayer>>;

  virtual ~CMultiLayerInterface() = default;
  // Renders the layer from the values (creating it for source and target on first use). True when the layer
  // exists and was rendered; returns only when every step has finished.
  virtual bool UpdateLayer(int64_t layerId, CImage* source, CImage* target, const CSDKValueDataList* values,
                           const CSDKValueList* definitions, int32_t useMaskAmount, bool enhancementsOn,
                           const MaskEllipse* ellipse, CImageProcessorThreadController* controller) = 0;
  virtual MaskLayer* FindLayer(int64_t layerId) = 0;
  virtual void RemoveLayer(int64_t layerId) = 0;
  virtual int64_t GetDefaultLayerId() const = 0;
  // The feathered mask that limits the smoothing, at mask resolution (the mask source's tile layout).
  virtual CImage* GetSmoothingMask(int64_t layerId) = 0;
  // The feathered, Use Mask weighted mask that limits the enhancements, at mask resolution.
  virtual CImage* GetEnhancementMask(int64_t layerId) = 0;
  // The twice-size copies (the target's layout) when the layer has them, else the mask-resolution masks.
  virtual CImage* GetSmoothingMaskScaled(int64_t layerId) = 0;
  virtual CImage* GetEnhancementMaskScaled(int64_t layerId) = 0;
  // Whole-image views (one tile spanning the mask) of what the Scaled accessors return.
  virtual CImage* GetSmoothingMaskView(int64_t layerId) = 0;
  virtual CImage* GetEnhancementMaskView(int64_t layerId) = 0;
  virtual CSDKValueDataList* GetLayerValues(int64_t layerId) = 0;
  virtual CSDKValueList* GetLayerDefinitions(int64_t layerId) = 0;
  virtual MaskEllipse* GetLayerEllipse(int64_t layerId) = 0;
  virtual const LayerMap& GetLayers() const = 0;
  // Frees what only rendering the layers again reads (their raw masks and the feathering's work images), keeping
  // the finished masks: a final render that reads the masks once and then drops them. A layer cannot be rendered
  // again afterwards.
  virtual void ReleaseRenderingScratch() = 0;
};

}  // namespace VLAPIEX
