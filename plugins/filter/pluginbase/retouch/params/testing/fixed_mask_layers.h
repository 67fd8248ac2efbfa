// A skin mask for tests of the stages that read it: one fixed image per accessor for layer -1, nothing else; it
// never renders.
#pragma once

#include <cstdint>

#include "retouch/params/mask_layer.h"
#include "retouch/params/multi_layer_interface.h"

namespace vl::testing {

// Answers only for layer -1: GetSmoothingMask returns the first image and GetEnhancementMaskScaled
// the second. Every other accessor returns null, and nothing is rendered or kept as a layer.
class CFixedMaskLayers : public VLAPIEX::CMultiLayerInterface {
 public:
  using CImage = VLAPIEX::CImage;

  CFixedMaskLayers(CImage* smoothingMask, CImage* enhancementMask)
      : smoothingMask_(smoothingMask), enhancementMask_(enhancementMask) {}

  bool UpdateLayer(int64_t, CImage*, CImage*, const CSDKValueDataList*, const CSDKValueList*, int32_t, bool,
                   const VLAPIEX::MaskEllipse*, VLAPIEX::CImageProcessorThreadController*) override {
    // Reports that no layer was updated and leaves the images untouched.
    return false;
  }
  VLAPIEX::MaskLayer* FindLayer(int64_t) override { return nullptr; }
  void RemoveLayer(int64_t) override {}
  // -1 is the one id the two image accessors answer to, so a caller asking for the default layer
  // gets the images.
  int64_t GetDefaultLayerId() const override { return -1; }
  CImage* GetSmoothingMask(int64_t layerId) override { return layerId == -1 ? smoothingMask_ : nullptr; }
  CImage* GetEnhancementMask(int64_t) override { return nullptr; }
  CImage* GetSmoothingMaskScaled(int64_t) override { return nullptr; }
  CImage* GetEnhancementMaskScaled(int64_t layerId) override { return layerId == -1 ? enhancementMask_ : nullptr; }
  CImage* GetSmoothingMaskView(int64_t) override { return nullptr; }
  CImage* GetEnhancementMaskView(int64_t) override { return nullptr; }
  CSDKValueDataList* GetLayerValues(int64_t) override { return nullptr; }
  CSDKValueList* GetLayerDefinitions(int64_t) override { return nullptr; }
  VLAPIEX::MaskEllipse* GetLayerEllipse(int64_t) override { return nullptr; }
  // Always empty: no member adds to layers_.
  const LayerMap& GetLayers() const override { return layers_; }
  void ReleaseRenderingScratch() override {}

 protected:
  // Lets a subclass swap the images between stages; the pointers are only stored, never freed
  // here.
  void SetImages(CImage* smoothingMask, CImage* enhancementMask) {
    smoothingMask_ = smoothingMask;
    enhancementMask_ = enhancementMask;
  }

 private:
  CImage* smoothingMask_;
  CImage* enhancementMask_;
  LayerMap layers_;
};

}  // namespace vl::testing
