// Fixtures of the enhancement tests: a small fake skin mask, and one run of an enhancements processor over a
// source with its working block image, blurred planes, selection and output, all laid out alike and filled from
// functions of the pixel position.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "enhance/enhancements_processor.h"
#include "image/block_image.h"
#include "image/generic_image.h"
#include "image/image.h"
#include "processing/image_processor_thread_controller.h"
#include "processing/testing/image_fixtures.h"
#include "retouch/params/testing/fixed_mask_layers.h"
#include "processing/tile_kinds.h"
#include "processing/ycc_conversion.h"
#include "retouch/params/multi_layer_interface.h"
#include "retouch/params/processing_params.h"

namespace VLAPIEX::testing {

// Layer -1 of a skin mask: one enhancement mask image laid out like a model, values from a function.
class CFakeSkinMask final : public vl::testing::CFixedMaskLayers {
 public:
  CFakeSkinMask() : CFixedMaskLayers(nullptr, nullptr) {}
  template <class MaskInfo>
  static std::unique_ptr<CFakeSkinMask> Make(const CImage& model,
                                             const std::function<int32_t(int32_t, int32_t)>& value) {
    auto mask = std::make_unique<CFakeSkinMask>();
    auto image = MakeImageLike<MaskInfo>(model);
    Fill<MaskInfo>(*image, [&](int32_t x, int32_t y, int) { return value(x, y); });
    mask->image_ = std::move(image);
    mask->SetImages(nullptr, mask->image_.get());
    return mask;
  }

 private:
  std::unique_ptr<CImage> image_;
};

// A colour per pixel position: R, G, B and alpha in 0..255 or 0..65535 by depth.
using ColorFunction = std::function<void(int32_t x, int32_t y, int32_t rgba[4])>;

inline void VariedColor(int32_t x, int32_t y, int32_t rgba[4], bool sixteen) {
  const uint32_t hash = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
  const int32_t scale = sixteen ? 257 : 1;
  rgba[0] = static_cast<int32_t>((hash >> 3) % 256) * scale;
  rgba[1] = static_cast<int32_t>((hash >> 11) % 256) * scale;
  rgba[2] = static_cast<int32_t>((hash >> 19) % 256) * scale;
  rgba[3] = static_cast<int32_t>((hash >> 5) % 256) * scale;
  if (sixteen) rgba[1] += static_cast<int32_t>(hash % 200);
}

// One enhancement run over a width x height source with square tiles. The members of the Processor's family
// decide the formats: an RGB(A) source with a whole-image buffer, or a working-space level image at reduced
// scale (whose colour is the function's 16-bit colour converted, T the alpha on the 16-bit scale).
template <class Processor>
struct EnhanceRun {
  using F = typename Processor::Formats;
  using SourceInfo = typename F::SourceInfo;
  using WorkInfo = typename F::WorkInfo;
  using OutputInfo = typename F::OutputInfo;
  using MaskInfo = typename F::MaskInfo;
  static constexpr int N = F::kBlockSize;
  static constexpr bool kHasAlpha = OutputInfo::kChannels == 4;
  static constexpr bool kYccSource = kIsYccFormat<SourceInfo>;
  static constexpr bool kSixteen = !kIs8BitFormat<OutputInfo>;
  static constexpr int32_t kScaleShift = kYccSource ? (N == 64 ? 2 : 1) : 0;
  static constexpr int32_t kTypeCode = kSixteen ? kImageTypeRgb16 : kImageTypeRgb8;

  int32_t width;
  int32_t height;
  std::unique_ptr<CImage> source;
  std::unique_ptr<CImage> working;
  std::unique_ptr<CImage> sharpenPlane;
  std::unique_ptr<CImage> softenPlane;
  std::unique_ptr<CImage> output;
  std::unique_ptr<CImage> selection;
  std::unique_ptr<CFakeSkinMask> mask;
  CProcessingParams params;
  Processor processor;

  EnhanceRun(int32_t w, int32_t h, int32_t tileSize, const ColorFunction& color) : width(w), height(h) {
    if constexpr (kYccSource) {
      source = MakeTiledImage<SourceInfo>(w, h, tileSize, tileSize);
      Fill<SourceInfo>(*source, [&](int32_t x, int32_t y, int c) {
        int32_t rgba[4];
        color(x, y, rgba);
        const YccValue ycc = RgbToYcc16(rgba[0], rgba[1], rgba[2]);
        const int32_t values[4] = {ycc.y, ycc.c1, ycc.c2, rgba[3]};
        return values[c];
      });
    } else {
      source = std::make_unique<CImage>(kTypeCode, w, h, SourceInfo::kChannels, false);
      source->BuildTileLayout(tileSize, tileSize, true);
      Fill<SourceInfo>(*source, [&](int32_t x, int32_t y, int c) {
        int32_t rgba[4];
        color(x, y, rgba);
        return rgba[c];
      });
    }
    working.reset(CreateBlockImage(kHasAlpha, kScaleShift));
    working->AttachToSource(source.get(), false);
    // The working image as the plain copy leaves it: 8-bit values and alpha widened by 256.
    SetWorking([&](int32_t x, int32_t y, int32_t out[4]) {
      int32_t values[4];
      SourceToWorking(x, y, values);
      for (int c = 0; c < 4; ++c) out[c] = values[c];
    });
    sharpenPlane.reset(CreateBlockImageY16(kScaleShift));
    sharpenPlane->AttachToSource(source.get(), false);
    softenPlane.reset(CreateBlockImageY16(kScaleShift));
    softenPlane->AttachToSource(source.get(), false);
    SetPlanes([&](int32_t x, int32_t y, int32_t& b1, int32_t& b2) { b1 = b2 = WorkingAt(x, y)[0]; });
    output = MakeImageLike<OutputInfo>(*source);
    ClearOutput(77);
    params.enhancementsOn = 1;
  }

  // The working-space values (Y, C1, C2, T) of the source pixel.
  void SourceToWorking(int32_t x, int32_t y, int32_t values[4]) const {
    if constexpr (kYccSource) {
      for (int c = 0; c < SourceInfo::kChannels; ++c) values[c] = Pixel<SourceInfo>(*source, x, y, c);
      if constexpr (SourceInfo::kChannels == 3) values[3] = 65535;
    } else {
      const int32_t k = kSixteen ? 1 : 256;
      const YccValue ycc =
          RgbToYcc16(Pixel<SourceInfo>(*source, x, y, kRed) * k, Pixel<SourceInfo>(*source, x, y, kGreen) * k,
                     Pixel<SourceInfo>(*source, x, y, kBlue) * k);
      values[0] = ycc.y, values[1] = ycc.c1, values[2] = ycc.c2;
      values[3] = SourceInfo::kChannels == 4 ? Pixel<SourceInfo>(*source, x, y, 3) * k : 65535;
    }
  }

  // The unprocessed pixel at the output's depth.
  void Original(int32_t x, int32_t y, int32_t o[3]) const {
    if constexpr (kYccSource) {
      const Rgb16Value rgb = Ycc16ToRgb16(Pixel<SourceInfo>(*source, x, y, 0), Pixel<SourceInfo>(*source, x, y, 1),
                                          Pixel<SourceInfo>(*source, x, y, 2));
      o[0] = Narrow16To8(rgb.r), o[1] = Narrow16To8(rgb.g), o[2] = Narrow16To8(rgb.b);
    } else {
      for (int c = 0; c < 3; ++c) o[c] = Pixel<SourceInfo>(*source, x, y, c);
    }
  }

  uint16_t* WorkingAt(int32_t x, int32_t y) const {
    return static_cast<CBlockImage<WorkInfo, N>&>(*working).GetPixel(x, y);
  }

  void SetWorking(const std::function<void(int32_t, int32_t, int32_t[4])>& value) {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        int32_t v[4] = {0, 0, 0, 65535};
        value(x, y, v);
        uint16_t* pixel = WorkingAt(x, y);
        for (int c = 0; c < WorkInfo::kChannels; ++c) pixel[c] = static_cast<uint16_t>(v[c]);
      }
    }
  }

  void SetPlanes(const std::function<void(int32_t, int32_t, int32_t&, int32_t&)>& value) {
    auto& b1 = static_cast<CBlockImage<Y_16Info, N>&>(*sharpenPlane);
    auto& b2 = static_cast<CBlockImage<Y_16Info, N>&>(*softenPlane);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        int32_t sharpen = 0, soften = 0;
        value(x, y, sharpen, soften);
        *b1.GetPixel(x, y) = static_cast<uint16_t>(sharpen);
        *b2.GetPixel(x, y) = static_cast<uint16_t>(soften);
      }
    }
  }

  void SetSelection(const std::function<int32_t(int32_t, int32_t)>& value) {
    selection = MakeImageLike<M8_Info>(*source);
    Fill<M8_Info>(*selection, [&](int32_t x, int32_t y, int) { return value(x, y); });
  }

  template <class Info = MaskInfo>
  void SetMask(const std::function<int32_t(int32_t, int32_t)>& value) {
    mask = CFakeSkinMask::Make<Info>(*source, value);
  }

  void ClearOutput(int32_t value) {
    Fill<OutputInfo>(*output, [&](int32_t, int32_t, int) { return value; });
  }

  // Ties the images into the record as the image engine does before it prepares the contexts.
  void Bind() {
    params.sharpenPlane = sharpenPlane.get();
    params.softenPlane = softenPlane.get();
    params.hostMaskImage = selection.get();
    params.skinMask = mask.get();
  }

  void* Prepare() {
    Bind();
    const int64_t layer = -1;
    return processor.PrepareFromParams(working.get(), output.get(), &params.definitions, &params.values, &params,
                                       source.get(), &layer);
  }

  // Every tile in order on the calling thread with one context.
  void RunSequential() {
    void* context = Prepare();
    for (int32_t i = 0; i < working->GetTileCount(); ++i) {
      processor.ProcessTile(working->GetTile(i), output->GetTile(i), context, nullptr);
    }
    processor.FreeContext(context);
  }

  // One work item per tile on a thread controller with the given number of workers, a context for each.
  void RunThreaded(int workers) {
    CImageProcessorThreadController controller;
    controller.SetMaxThreads(workers);
    const int64_t job = controller.RegisterProcessor(&processor);
    CImageProcessorThreadController::JobContexts* contexts = controller.FindJobContexts(job);
    for (int i = 0; i < workers; ++i) contexts->freeContexts.push_back(Prepare());
    for (int32_t i = 0; i < working->GetTileCount(); ++i) {
      controller.EnqueueTile(job, working->GetTile(i), output->GetTile(i), false, true);
    }
    controller.Run(true, static_cast<uintptr_t>(job));
    controller.EndJob(job);
  }

  int32_t Out(int32_t x, int32_t y, int c) const { return Pixel<OutputInfo>(*output, x, y, c); }

  std::vector<int32_t> OutputValues() const {
    std::vector<int32_t> values;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        for (int c = 0; c < OutputInfo::kChannels; ++c) values.push_back(Out(x, y, c));
      }
    }
    return values;
  }
};

}  // namespace VLAPIEX::testing
