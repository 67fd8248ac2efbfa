// The enhancements processor: the last stage of every processing pass. It turns the smoothed luminance/chroma
// block image into the RGB or RGBA output (8 or 16 bits), sharpening and softening the luminance against its two
// blurred copies, moving hue, saturation and lightness through the colour-tone curves and blending with the
// unprocessed source by the skin mask and by the host's selection.
//
// The processor object holds only the colour-tone tables of the last amounts: every run's state is a
// SmoothFilterParams block per worker (its context), prepared from the engine's processing parameters, with a
// colour-tone filter of its own that reads the tables all contexts for the same amounts share. Per tile it picks one of
// ten kernels (enhancement_tile_kernel.h) by what the context and the images offer:
//
//   colour-tone filter   sharpen plane   soften plane   kernel (with a host selection: the ...Selection form)
//   none                 any             any            ConvertTile
//   set                  yes             yes            EnhanceTileSharpenSoften
//   set                  yes             no             EnhanceTileSharpen
//   set                  no              yes            EnhanceTileSoften
//   set                  no              no             EnhanceTile
//
// so sharpening and softening happen only in runs that have a colour-tone filter. Side images are taken at the
// working tile's linear index; one that is missing, has another tile count, another pixel format or a tile too
// small for the working tile counts as absent.
#pragma once

#include <cstdint>
#include <memory>

#include "enhance/color_tone_filter.h"
#include "enhance/color_tone_filter_cache.h"
#include "enhance/enhancements_factory.h"
#include "enhance/enhancement_tile_kernel.h"
#include "enhance/sharpen_curve.h"
#include "image/block_image.h"
#include "image/image.h"
#include "processing/image_processor.h"
#include "processing/tile_kinds.h"
#include "retouch/params/multi_layer_interface.h"
#include "retouch/params/processing_params.h"
#include "smoothing/image_smooth_filter.h"
#include "smoothing/smooth_filter_params.h"

namespace VLAPIEX {

// The context of a run: the parameter block with the enhancement fields filled and, when the run has any tone,
// sharpening or softening to do, a colour-tone filter it owns. The filter's tables come from toneTables (shared
// with the other contexts it served for the same amounts), or are built for this context alone when it is null.
// Null when the source image or the record is missing, or when the filter's tables cannot be allocated. Amounts
// are limited to what their parameters can give before they are used.
SmoothFilterParams* PrepareEnhancementContext(const CProcessingParams* params, CImage* sourceImage,
                                              const int64_t* maskLayerId, CColorToneFilterCache* toneTables = nullptr);
// A context holding a copy of the block. The copy never owns the block's filter: the block's owner keeps it.
SmoothFilterParams* CopyEnhancementContext(const SmoothFilterParams* block);
// Deletes the context and the filter it owns; null is ignored.
void FreeEnhancementContext(SmoothFilterParams* context);
// The colour-tone tables of a context, all null when it has no usable filter.
ColorToneTables ContextToneTables(const SmoothFilterParams& context);

// The largest amounts the filter's parameters give (scaled values at full size).
inline constexpr int32_t kMaxWarmth = 40;
inline constexpr int32_t kMaxTint = 40;
inline constexpr int32_t kMaxBrightness = 80;
inline constexpr int32_t kMaxContrast = 240;
inline constexpr int32_t kMaxSharpenAmount = 332;

// Side tiles of one working tile, checked against the area the kernel writes.
namespace enhancement_tiles {

// Pixels of the working tile that lie on allocated blocks, capped by the output tile.
inline void KernelArea(const CBlockTileIterator& work, int32_t blockSize, const CImageTile& output, int32_t* width,
                       int32_t* height) {
  *width = std::min(output.GetWidth(), (work.endBlockColumn - work.firstBlockColumn) * blockSize);
  *height = std::min(output.GetHeight(), (work.endBlockRow - work.firstBlockRow) * blockSize);
}

// The typed tile of an image at an index, when the image has expectedTiles tiles of that class and the tile
// holds at least width x height pixels; else null.
template <class Info>
CPlainTile<Info>* TypedTile(const CImage* image, int32_t index, int32_t expectedTiles, int32_t width, int32_t height) {
  if (image == nullptr || image->GetTileCount() != expectedTiles) return nullptr;
  if (image->GetTypeCode() != Info::kTypeCode || image->GetChannelCount() != Info::kChannels) return nullptr;
  auto* tile = dynamic_cast<CPlainTile<Info>*>(image->GetTile(index));
  if (tile == nullptr || tile->GetData() == nullptr) return nullptr;
  if (tile->GetWidth() < width || tile->GetHeight() < height) return nullptr;
  return tile;
}

// The plane tile at an index as a block range, when it covers width x height pixels; else an empty iterator.
template <int N>
CBlockTileIterator PlaneBlocks(const CImage* plane, int32_t index, int32_t expectedTiles, int32_t width,
                               int32_t height) {
  CBlockTileIterator blocks;
  if (plane == nullptr || plane->GetTileCount() != expectedTiles) return blocks;
  blocks.Init<Y_16Info, N>(plane->GetTile(index));
  if (blocks.image == nullptr || (blocks.endBlockColumn - blocks.firstBlockColumn) * N < width ||
      (blocks.endBlockRow - blocks.firstBlockRow) * N < height) {
    return CBlockTileIterator();
  }
  return blocks;
}

}  // namespace enhancement_tiles

// MaskTile, SourceTile and OutputTile are plain typed tiles; WorkTile is the working image's block tile and
// PlaneTile the luminance planes' block tile of the same block size.
template <class MaskTile, class SourceTile, class WorkTile, class OutputTile, class PlaneTile>
class CEnhancementsProcessor : public CImageProcessor, public CImageSmoothFilter {
 public:
  using MaskInfo = typename MaskTile::InfoType;
  using SourceInfo = typename SourceTile::InfoType;
  using WorkInfo = typename BlockTileTraits<WorkTile>::InfoType;
  using OutputInfo = typename OutputTile::InfoType;
  static constexpr int kBlockSize = BlockTileTraits<WorkTile>::kBlockSize;
  using Formats = EnhancementFormats<MaskInfo, SourceInfo, WorkInfo, kBlockSize, OutputInfo>;
  using Inputs = EnhancementTileInputs<Formats>;
  static_assert(std::is_same_v<MaskTile, CPlainTile<MaskInfo>> && std::is_same_v<SourceTile, CPlainTile<SourceInfo>> &&
                std::is_same_v<OutputTile, CPlainTile<OutputInfo>>);
  static_assert(std::is_same_v<PlaneTile, CBlockTile<Y_16Info, kBlockSize>>, "planes share the working block size");

  using CImageProcessor::PrepareFromParams;

  void* Prepare(CImage* working, CImage* output, const void* parameters) override {
    return CreateContext(working, output, static_cast<const SmoothFilterParams*>(parameters));
  }

  // A context with a copy of the block (the default block when it is null); the images are not used.
  static void* CreateContext(CImage* /*working*/, CImage* /*output*/, const SmoothFilterParams* block) {
    return CopyEnhancementContext(block);
  }

  void* PrepareFromParams(CImage* /*working*/, CImage* /*output*/, const CSDKValueList* /*definitions*/,
                          const CSDKValueDataList* /*values*/, const CProcessingParams* params, CImage* sourceImage,
                          const int64_t* maskLayerId) override {
    return PrepareEnhancementContext(params, sourceImage, maskLayerId, &toneTables_);
  }

  void FreeContext(void* context) override { FreeEnhancementContext(static_cast<SmoothFilterParams*>(context)); }

  bool ProcessTile(CImageTile* working, CImageTile* output, void* context, const CancelFlag* stop) override {
    if (IsStopRequested(stop)) return false;
    if (working == nullptr || output == nullptr || context == nullptr || working->GetOwner() == nullptr) return false;
    const auto& params = *static_cast<const SmoothFilterParams*>(context);
    CBlockTileIterator work;
    work.Init<WorkInfo, kBlockSize>(working);
    if (work.image == nullptr) return false;
    int32_t width, height;
    enhancement_tiles::KernelArea(work, kBlockSize, *output, &width, &height);
    const int32_t index = working->GetIndex();
    const int32_t tiles = working->GetOwner()->GetTileCount();

    CImage* sharpenPlane = params.sharpenPlane;
    CImage* softenPlane = params.softenPlane;
    const bool sharpen = params.sharpenOn && sharpenPlane != nullptr &&
                         enhancement_tiles::PlaneBlocks<kBlockSize>(sharpenPlane, index, tiles, width, height).image;
    const bool soften = params.softenOn && softenPlane != nullptr &&
                        enhancement_tiles::PlaneBlocks<kBlockSize>(softenPlane, index, tiles, width, height).image;
    CImageTile* sharpenTile = sharpen ? sharpenPlane->GetTile(index) : nullptr;
    CImageTile* softenTile = soften ? softenPlane->GetTile(index) : nullptr;
    CImageTile* selection = enhancement_tiles::TypedTile<M8_Info>(params.hostMaskImage, index, tiles, width, height);
    const bool tone = ContextToneTables(params).tone != nullptr;
    const bool S = selection != nullptr;

    if (!tone) {
      return S ? ConvertTileSelection(working, nullptr, nullptr, output, selection, params, stop)
               : ConvertTile(working, nullptr, nullptr, output, nullptr, params, stop);
    }
    if (sharpen && soften) {
      return S ? EnhanceTileSharpenSoftenSelection(working, sharpenTile, softenTile, output, selection, params, stop)
               : EnhanceTileSharpenSoften(working, sharpenTile, softenTile, output, nullptr, params, stop);
    }
    if (sharpen) {
      return S ? EnhanceTileSharpenSelection(working, sharpenTile, nullptr, output, selection, params, stop)
               : EnhanceTileSharpen(working, sharpenTile, nullptr, output, nullptr, params, stop);
    }
    if (soften) {
      return S ? EnhanceTileSoftenSelection(working, nullptr, softenTile, output, selection, params, stop)
               : EnhanceTileSoften(working, nullptr, softenTile, output, nullptr, params, stop);
    }
    return S ? EnhanceTileSelection(working, nullptr, nullptr, output, selection, params, stop)
             : EnhanceTile(working, nullptr, nullptr, output, nullptr, params, stop);
  }

  // The ten kernels: (working tile, sharpen plane tile, soften plane tile, output tile, selection tile, context,
  // stop byte); a kernel ignores the tiles it does not take. False when a tile it needs is unusable (nothing is
  // written) or when it stopped.
  static bool ConvertTile(CImageTile* w, CImageTile* b1, CImageTile* b2, CImageTile* o, CImageTile* a,
                          const SmoothFilterParams& p, const CancelFlag* stop) {
    return Run<false, false, false, false>(w, b1, b2, o, a, p, stop);
  }
  static bool ConvertTileSelection(CImageTile* w, CImageTile* b1, CImageTile* b2, CImageTile* o, CImageTile* a,
                                   const SmoothFilterParams& p, const CancelFlag* stop) {
    return Run<false, false, false, true>(w, b1, b2, o, a, p, stop);
  }
  static bool EnhanceTile(CImageTile* w, CImageTile* b1, CImageTile* b2, CImageTile* o, CImageTile* a,
                          const SmoothFilterParams& p, const CancelFlag* stop) {
    return Run<false, false, true, false>(w, b1, b2, o, a, p, stop);
  }
  static bool EnhanceTileSelection(CImageTile* w, CImageTile* b1, CImageTile* b2, CImageTile* o, CImageTile* a,
                                   const SmoothFilterParams& p, const CancelFlag* stop) {
    return Run<false, false, true, true>(w, b1, b2, o, a, p, stop);
  }
  static bool EnhanceTileSharpen(CImageTile* w, CImageTile* b1, CImageTile* b2, CImageTile* o, CImageTile* a,
                                 const SmoothFilterParams& p, const CancelFlag* stop) {
    return Run<true, false, true, false>(w, b1, b2, o, a, p, stop);
  }
  static bool EnhanceTileSharpenSelection(CImageTile* w, CImageTile* b1, CImageTile* b2, CImageTile* o, CImageTile* a,
                                          const SmoothFilterParams& p, const CancelFlag* stop) {
    return Run<true, false, true, true>(w, b1, b2, o, a, p, stop);
  }
  static bool EnhanceTileSoften(CImageTile* w, CImageTile* b1, CImageTile* b2, CImageTile* o, CImageTile* a,
                                const SmoothFilterParams& p, const CancelFlag* stop) {
    return Run<false, true, true, false>(w, b1, b2, o, a, p, stop);
  }
  static bool EnhanceTileSoftenSelection(CImageTile* w, CImageTile* b1, CImageTile* b2, CImageTile* o, CImageTile* a,
                                         const SmoothFilterParams& p, const CancelFlag* stop) {
    return Run<false, true, true, true>(w, b1, b2, o, a, p, stop);
  }
  static bool EnhanceTileSharpenSoften(CImageTile* w, CImageTile* b1, CImageTile* b2, CImageTile* o, CImageTile* a,
                                       const SmoothFilterParams& p, const CancelFlag* stop) {
    return Run<true, true, true, false>(w, b1, b2, o, a, p, stop);
  }
  static bool EnhanceTileSharpenSoftenSelection(CImageTile* w, CImageTile* b1, CImageTile* b2, CImageTile* o,
                                                CImageTile* a, const SmoothFilterParams& p, const CancelFlag* stop) {
    return Run<true, true, true, true>(w, b1, b2, o, a, p, stop);
  }

 private:
  CColorToneFilterCache toneTables_;

  template <bool kSharpen, bool kSoften, bool kTone, bool kSelection>
  static bool Run(CImageTile* working, CImageTile* sharpenTile, CImageTile* softenTile, CImageTile* output,
                  CImageTile* selectionTile, const SmoothFilterParams& params, const CancelFlag* stop) {
    if (working == nullptr || output == nullptr || working->GetOwner() == nullptr) return false;
    Inputs in;
    in.work.template Init<WorkInfo, kBlockSize>(working);
    in.output = dynamic_cast<OutputTile*>(output);
    if (in.work.image == nullptr || in.output == nullptr || in.output->GetData() == nullptr) return false;
    enhancement_tiles::KernelArea(in.work, kBlockSize, *output, &in.width, &in.height);
    const int32_t tiles = working->GetOwner()->GetTileCount();
    const auto blocksOf = [&](CImageTile* tile) {
      if (tile == nullptr || tile->GetOwner() == nullptr) return CBlockTileIterator();
      return enhancement_tiles::PlaneBlocks<kBlockSize>(tile->GetOwner(), tile->GetIndex(), tiles, in.width, in.height);
    };
    if constexpr (kSharpen) {
      in.sharpen = blocksOf(sharpenTile);
      if (in.sharpen.image == nullptr) return false;
      in.sharpenAmount = params.sharpenAmount;
      in.sharpenCurve = SharpenCurve();
    }
    if constexpr (kSoften) {
      in.soften = blocksOf(softenTile);
      if (in.soften.image == nullptr) return false;
    }
    if constexpr (kTone) {
      in.tables = ContextToneTables(params);
      if (in.tables.tone == nullptr) return false;
      if (params.blendThroughSkinMask && params.skinMask != nullptr) {
        CImage* mask = params.skinMask->GetEnhancementMaskScaled(params.maskLayer);
        in.mask = enhancement_tiles::TypedTile<MaskInfo>(
            mask, output->GetIndex(), output->GetOwner() ? output->GetOwner()->GetTileCount() : 0, in.width, in.height);
      }
    }
    if constexpr (kSelection) {
      if (selectionTile == nullptr) return false;
      in.selection = enhancement_tiles::TypedTile<M8_Info>(selectionTile->GetOwner(), selectionTile->GetIndex(), tiles,
                                                           in.width, in.height);
      if (in.selection == nullptr) return false;
    }
    if (kSelection || in.mask != nullptr) {
      const CImage* source = params.sourceImage;
      const int32_t sourceTiles = source != nullptr ? source->GetTileCount() : 0;
      in.source =
          enhancement_tiles::TypedTile<SourceInfo>(source, output->GetIndex(), sourceTiles, in.width, in.height);
      if (in.source == nullptr) return false;
    }
    return RunEnhancementKernel<Formats, kSharpen, kSoften, kTone, kSelection>(in, stop);
  }
};

// The eight members: name, skin mask, source, working blocks (format, size), output.
#define VL_ENHANCEMENTS_PROCESSOR_INSTANTIATIONS(X)                    \
  X(Rgb16, M16_Info, RRGGBB16Info, YCC16Info, 128, RRGGBB16Info)       \
  X(Rgba16, M16_Info, RRGGBBAA16Info, YCCT16Info, 128, RRGGBBAA16Info) \
  X(Rgb8, M8_Info, RRGGBB8Info, YCC16Info, 128, RRGGBB8Info)           \
  X(Rgba8, M8_Info, RRGGBBAA8Info, YCCT16Info, 128, RRGGBBAA8Info)     \
  X(YccHalf, M8_Info, YCC16Info, YCC16Info, 128, RRGGBB8Info)          \
  X(YcctHalf, M8_Info, YCCT16Info, YCCT16Info, 128, RRGGBBAA8Info)     \
  X(YccQuarter, M8_Info, YCC16Info, YCC16Info, 64, RRGGBB8Info)        \
  X(YcctQuarter, M8_Info, YCCT16Info, YCCT16Info, 64, RRGGBBAA8Info)

#define VL_ENHANCEMENTS_PROCESSOR_TYPE(mask, source, work, blockSize, output)                                   \
  CEnhancementsProcessor<CPlainTile<mask>, CPlainTile<source>, CBlockTile<work, blockSize>, CPlainTile<output>, \
                         CBlockTile<Y_16Info, blockSize>>
#define VL_ENHANCEMENTS_PROCESSOR_ALIAS(name, ...) \
  using CEnhancementsProcessor##name = VL_ENHANCEMENTS_PROCESSOR_TYPE(__VA_ARGS__);
#define VL_ENHANCEMENTS_PROCESSOR_EXTERN(name, ...) extern template class VL_ENHANCEMENTS_PROCESSOR_TYPE(__VA_ARGS__);

VL_ENHANCEMENTS_PROCESSOR_INSTANTIATIONS(VL_ENHANCEMENTS_PROCESSOR_ALIAS)
VL_ENHANCEMENTS_PROCESSOR_INSTANTIATIONS(VL_ENHANCEMENTS_PROCESSOR_EXTERN)


}  // namespace VLAPIEX
