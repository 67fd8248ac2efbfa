// The enhancements processor's factory and the preparation of its per-worker contexts.
#include "enhance/enhancements_processor.h"

#include <algorithm>
#include <memory>
#include <new>

#include "enhance/color_tone_filter_cache.h"

namespace VLAPIEX {

// Each entry of the instantiation list becomes an explicit instantiation here, matching the extern
// declarations in the header, so the eight processor classes are compiled once, in this file.
#define VL_ENHANCEMENTS_PROCESSOR_DEFINITION(name, ...) template class VL_ENHANCEMENTS_PROCESSOR_TYPE(__VA_ARGS__);
VL_ENHANCEMENTS_PROCESSOR_INSTANTIATIONS(VL_ENHANCEMENTS_PROCESSOR_DEFINITION)

SmoothFilterParams* PrepareEnhancementContext(const CProcessingParams* params, CImage* sourceImage,
                                              const int64_t* maskLayerId, CColorToneFilterCache* toneTables) {
  if (params == nullptr) return nullptr;
  // The run works on a private copy of the record, released on every way out.
  const CProcessingParams record = *params;
  std::unique_ptr<SmoothFilterParams> block(new (std::nothrow) SmoothFilterParams);
  if (!block) return nullptr;
  block->sourceImage = sourceImage;
  block->sharpenPlane = record.sharpenPlane;
  block->softenPlane = record.softenPlane;
  if (maskLayerId != nullptr) block->maskLayer = *maskLayerId;
  // A missing source image ends the preparation; the unique_ptr then deletes the half-filled
  // block.
  if (sourceImage == nullptr) return nullptr;

  // The flags are stored as 0 or 1 whatever nonzero value the record holds.
  block->blendThroughSkinMask = record.blendThroughSkinMask != 0 ? 1 : 0;
  block->sharpenOn = record.sharpenOn != 0 ? 1 : 0;
  block->softenOn = record.softenOn != 0 ? 1 : 0;
  // Out-of-range amounts are limited, not refused: a sharpen amount of 500 becomes 332 and a
  // negative one 0.
  block->sharpenAmount = std::clamp(record.sharpenAmount, 0, kMaxSharpenAmount);

  int32_t contrast = std::clamp(record.contrast, -kMaxContrast, kMaxContrast);
  const int32_t brightness = std::clamp(record.brightness, -kMaxBrightness, kMaxBrightness);
  const int32_t tint = std::clamp(record.tint, -kMaxTint, kMaxTint);
  const int32_t warmth = std::clamp(record.warmth, -kMaxWarmth, kMaxWarmth);
  // A negative contrast works at half strength (truncated toward zero: -7 gives -3).
  if (contrast < 0) contrast /= 2;

  // Tone counts only after the halving: a contrast of -1 becomes 0 and alone gives no filter.
  const bool anyTone = contrast != 0 || brightness != 0 || tint != 0 || warmth != 0;
  // Sharpening and softening also need the filter, because a context without one is converted
  // without them.
  if ((anyTone || block->sharpenOn || block->softenOn) && record.enhancementsOn != 0 && record.matte == 0) {
    CColorToneFilterCache ownTables;
    // Without a shared cache, a local one serves this call alone.
    CColorToneFilterCache& tables = toneTables != nullptr ? *toneTables : ownTables;
    std::unique_ptr<CColorToneFilter> filter = tables.Get(contrast, brightness, tint, warmth);
    if (!filter) return nullptr;
    block->colorToneFilter = filter.release();
    // Marks the filter for deletion by FreeEnhancementContext; copies clear this mark.
    block->ownsFilters = 1;
  }
  block->skinMask = record.skinMask;
  block->hostMaskImage = record.hostMaskImage;
  return block.release();
}

SmoothFilterParams* CopyEnhancementContext(const SmoothFilterParams* block) {
  SmoothFilterParams* context =
      block != nullptr ? new (std::nothrow) SmoothFilterParams(*block) : new (std::nothrow) SmoothFilterParams;
  // The copy shares the block's filter pointer, so the filter lives only as long as the block's
  // owner keeps it.
  if (context != nullptr) context->ownsFilters = 0;
  return context;
}

void FreeEnhancementContext(SmoothFilterParams* context) {
  if (context == nullptr) return;
  if (context->ownsFilters) {
    delete context->colorToneFilter;
    context->colorToneFilter = nullptr;
  }
  delete context;
}

ColorToneTables ContextToneTables(const SmoothFilterParams& context) {
  // A filter of another type, or one missing any table, gives all-null tables, which ProcessTile
  // treats as no tone.
  const auto* filter = dynamic_cast<const CColorToneFilter*>(context.colorToneFilter);
  if (filter == nullptr || filter->GetHueTable() == nullptr || filter->GetSaturationTable() == nullptr ||
      filter->GetToneTable() == nullptr) {
    return {};
  }
  return {filter->GetHueTable(), filter->GetSaturationTable(), filter->GetToneTable()};
}

CImageProcessor* CreateEnhancementsProcessor(int32_t imageTypeCode, bool hasAlpha, int32_t scaleShift) {
  if (imageTypeCode == kImageTypeRgb16) {
    if (hasAlpha) return new (std::nothrow) CEnhancementsProcessorRgba16;
    return new (std::nothrow) CEnhancementsProcessorRgb16;
  }
  if (scaleShift == 0) {
    if (hasAlpha) return new (std::nothrow) CEnhancementsProcessorRgba8;
    return new (std::nothrow) CEnhancementsProcessorRgb8;
  }
  if (scaleShift == 1) {
    if (hasAlpha) return new (std::nothrow) CEnhancementsProcessorYcctHalf;
    return new (std::nothrow) CEnhancementsProcessorYccHalf;
  }
  // Any scale shift other than 0 and 1, a negative one too, reaches the members with 64-pixel
  // blocks.
  if (hasAlpha) return new (std::nothrow) CEnhancementsProcessorYcctQuarter;
  return new (std::nothrow) CEnhancementsProcessorYccQuarter;
}

}  // namespace VLAPIEX
