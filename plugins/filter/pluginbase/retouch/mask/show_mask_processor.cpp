/*
 * Makes show-mask processors and paints skin-colour membership over 8-bit display images.
 * CreateShowMaskProcessor picks the instantiation for a source format. RenderSkinMask reads the
 * mask settings from private copies of the lists and builds one tone mask from them. It then hands
 * that tone mask to a thread controller, which prepares the worker contexts, and queues the
 * selected tiles. Each context copies the tone mask, so the local one can go before any tile runs.
 * One tile runs on the calling thread; more run on workers, and the call returns when they are
 * done.
 */
#include "retouch/mask/show_mask_processor.h"

#include <algorithm>

#include "app/values/four_char_code.h"
#include "platform/os/thread.h"
#include "processing/image_processor_thread_controller.h"
#include "retouch/mask/mask_values.h"
#include "retouch/table/parameter_codes.h"

namespace VLAPIEX {

namespace {

template <class Info>
using Plain = CPlainTile<Info>;

template <class Info>
bool RenderSkinMask(CImage* source, CImage* destination, const CSDKValueDataList* values,
                    const CSDKValueList* definitions, const std::vector<int32_t>* tiles, CImage* extraMask) {
  // A null destination is not refused here: Prepare then yields no context, no tile is queued, and
  // the call still returns true.
  if (source == nullptr || values == nullptr || definitions == nullptr) return false;
  // Private copies: the lists belong to the user-interface thread and may change while the workers run.
  const CSDKValueDataList valueCopy = *values;
  const CSDKValueList definitionCopy = *definitions;
  const int32_t hue = ClampedHueValue(valueCopy, definitionCopy);
  const int32_t saturation = ClampedScaledValue(ParameterCode::kMaskSaturation, valueCopy, definitionCopy);
  const int32_t luminance = ClampedScaledValue(ParameterCode::kMaskLuminance, valueCopy, definitionCopy);
  const int32_t latitude = ClampedScaledValue(ParameterCode::kMaskLatitude, valueCopy, definitionCopy);
  const int32_t fuzziness = ClampedScaledValue(ParameterCode::kFuzziness, valueCopy, definitionCopy);
  const int32_t matte = ClampedScaledValue(ParameterCode::kMatte, valueCopy, definitionCopy);
  const int32_t opacity = ClampedScaledValue(ParameterCode::kMaskOpacity, valueCopy, definitionCopy);
  // The None matte paints nothing, so no tone mask is built and no worker starts.
  if (matte == 0) return false;

  auto toneMask = std::make_unique<CColorToneMask>();
  toneMask->Reset();
  toneMask->Build(hue, saturation, luminance, latitude, fuzziness);

  const int32_t tileCount = source->GetTileCount();
  // The max keeps at least one worker even when the platform reports zero processors.
  const int32_t hardware = std::max(1, vl::os::ProcessorsToRunOn());
  // The processor outlives the controller, whose destructor frees the contexts through it.
  CShowMaskProcessor<Plain<M8_Info>, Plain<Info>, Plain<Info>> processor;
  CImageProcessorThreadController controller;
  // Workers never outnumber tiles: 12 tiles on 8 hardware threads give 8 workers, and 3 tiles give
  // 3. With zero tiles the count is still 1.
  controller.SetMaxThreads(std::max(1, std::min(tileCount, hardware)));
  ShowMaskParams params;
  params.extraMask = extraMask;
  params.toneMask = toneMask.get();
  params.matte = matte;
  params.opacity = opacity;
  const int64_t job = controller.PrepareContexts(&processor, source, destination, &params);
  // Freeing the local tone mask is allowed here because each prepared context holds its own copy
  // of the tables.
  toneMask.reset();
  if (destination != nullptr) {
    for (int32_t i = 0; i < tileCount; ++i) {
      // The outer loop walks tile indices, so a tile listed twice is queued once. An empty list
      // queues nothing and the call still returns true.
      if (tiles != nullptr && std::find(tiles->begin(), tiles->end(), i) == tiles->end()) continue;
      CImageTile* from = source->GetTile(i);
      CImageTile* to = destination->GetTile(i);
      // A tile missing from either image is skipped, not treated as a failure.
      if (from != nullptr && to != nullptr) controller.EnqueueTile(job, from, to, false, true);
    }
  }
  // A single tile is processed inline, which avoids starting a worker thread for one job.
  if (tileCount == 1) {
    controller.RunAllInline(true);
  } else {
    controller.Run(true, CThreadController::kNoKey);
  }
  // The controller's destructor drops what RunAllInline left queued and frees the contexts.
  return true;
}

}  // namespace

// A luminance/chroma code gets a 16-bit source painted onto 8-bit RGB(A). Every other code gets
// the 8-bit RGB(A)-onto-same instantiation, whose Prepare then refuses a source of any other
// format. Allocation failure returns null.
CImageProcessor* CreateShowMaskProcessor(int32_t imageTypeCode, bool hasAlpha) {
  if (imageTypeCode == kImageTypeYcc) {
    if (hasAlpha) return new (std::nothrow) CShowMaskProcessor<Plain<M8_Info>, Plain<YCCT16Info>, Plain<RRGGBBAA8Info>>();
    return new (std::nothrow) CShowMaskProcessor<Plain<M8_Info>, Plain<YCC16Info>, Plain<RRGGBB8Info>>();
  }
  if (hasAlpha) return new (std::nothrow) CShowMaskProcessor<Plain<M8_Info>, Plain<RRGGBBAA8Info>, Plain<RRGGBBAA8Info>>();
  return new (std::nothrow) CShowMaskProcessor<Plain<M8_Info>, Plain<RRGGBB8Info>, Plain<RRGGBB8Info>>();
}

// Three-channel display images; the destination must have the same format.
bool RenderSkinMaskRGB(CImage* source, CImage* destination, const CSDKValueDataList* values,
                       const CSDKValueList* definitions, const std::vector<int32_t>* tiles, CImage* extraMask) {
  return RenderSkinMask<RRGGBB8Info>(source, destination, values, definitions, tiles, extraMask);
}

// Four-channel display images; alpha is copied from the source.
bool RenderSkinMaskRGBA(CImage* source, CImage* destination, const CSDKValueDataList* values,
                        const CSDKValueList* definitions, const std::vector<int32_t>* tiles, CImage* extraMask) {
  return RenderSkinMask<RRGGBBAA8Info>(source, destination, values, definitions, tiles, extraMask);
}

}  // namespace VLAPIEX
