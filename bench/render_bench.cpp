// The final render's heavy stages in their order on a 24-megapixel portrait (6000 x 4000 in the host's 1024-pixel
// preset tiles), 8- and 16-bit RGB, on 1, 2, 4 and 8 workers: the luminance/chroma pyramid of the source, the skin
// mask from a half-size copy and its doubling, the smoothing into the block image, the two luminance-plane blurs and
// the enhancements into the destination, with the filter's default values (sharpness and softness raised so that
// the blurs run), the mask and the enhancements on.
// Cold: every image, mask and context is new, as in a one-shot run of the program. Warm: a second render over the
// same images and mask, as a viewer re-renders. Counters: the process's peak resident memory during the render
// (the source included), its page faults, and the resident growth of each step for the breakdown.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/values/four_char_code.h"
#include "app/values/sdk_value_list.h"
#include "enhance/enhancements_factory.h"
#include "image/block_image.h"
#include "image/image.h"
#include "platform/os/thread.h"
#include "processing/gaussian_blur_processor.h"
#include "processing/image_copy_processor.h"
#include "processing/image_processor_thread_controller.h"
#include "processing/scale_down_bilinear_processor.h"
#include "processing/scale_up2_bicubic_processor.h"
#include "processing/ycc_image_pyramid.h"
#include "retouch/mask/multi_layer_mask.h"
#include "retouch/params/filter_parameter_table.h"
#include "retouch/params/parameter_block.h"
#include "retouch/params/processing_params.h"
#include "smoothing/image_smooth_processor.h"

namespace {

using namespace VLAPIEX;

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;

// Resident memory of the process in MB: the current value and the peak since the last reset.
double ProcStatusMB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t length = std::strlen(key);
  while (std::getline(status, line)) {
    if (line.compare(0, length, key) == 0) return std::stod(line.substr(length + 1)) / 1024.0;
  }
  return 0;
}
// FNV-1a over the destination's pixels: equal for every worker count, and the figure that shows a change of
// the code left the output alone.
uint32_t OutputHash(const CImage& image) {
  uint32_t hash = 2166136261u;
  const int64_t rowBytes = int64_t{image.GetWidth()} * image.GetPixelSize() / 8;
  for (int32_t y = 0; y < image.GetHeight(); ++y) {
    const uint8_t* row = image.GetBuffer() + int64_t{y} * image.GetRowStride();
    for (int64_t i = 0; i < rowBytes; ++i) hash = (hash ^ row[i]) * 16777619u;
  }
  return hash;
}

void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }
long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// A portrait-like texture: soft gradients, a few strong edges and pixel noise, in 16-bit RGB.
void Texture(int32_t x, int32_t y, int32_t rgb[3]) {
  const uint32_t hash = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u) ^ 3u;
  const int32_t noise = static_cast<int32_t>(hash % 1601) - 800;
  const int32_t edge = ((x / 97 + y / 131) % 3 == 0) ? 15000 : 0;
  rgb[0] = std::clamp(52000 + edge / 2 + noise + (x % 700) * 6, 0, 65535);
  rgb[1] = std::clamp(36000 + edge / 2 + noise / 2 + (y % 500) * 4, 0, 65535);
  rgb[2] = std::clamp(30000 + noise - (x % 300) * 5, 0, 65535);
}

// The host's image: 8-bit pixels in memory order B, G, R, 16-bit ones R, G, B; the preset tiles as views.
std::unique_ptr<CImage> HostImage(bool sixteen, bool fill) {
  auto image = std::make_unique<CImage>(sixteen ? kImageTypeRgb16 : kImageTypeRgb8, kWidth, kHeight, 3, false);
  if (fill) {
    for (int32_t y = 0; y < kHeight; ++y) {
      uint8_t* row = image->GetBuffer() + int64_t{y} * image->GetRowStride();
      for (int32_t x = 0; x < kWidth; ++x) {
        int32_t rgb[3];
        Texture(x, y, rgb);
        if (sixteen) {
          auto* pixel = reinterpret_cast<uint16_t*>(row) + 3 * x;
          for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint16_t>(rgb[c]);
        } else {
          for (int c = 0; c < 3; ++c) row[3 * x + c] = static_cast<uint8_t>(rgb[2 - c] >> 8);
        }
      }
    }
  }
  image->BuildPresetTileLayout(2, true);
  return image;
}

// The engine's parameter block of the filter's defaults for a final render, and its value lists.
struct RenderParameters {
  CProcessingParams block;
  EngineSettings settings;
  RenderParameters() {
    // The defaults with sharpness and softness at 40, so that both luminance-plane blurs run.
    CSDKValueList session = FilterParameterDefaults();
    session.SetValueById(FourCC("stvM"), 40);
    session.SetValueById(FourCC("rgBl"), 40);
    SmoothingSettings levels;
    BuildLevelThresholdTable(levels);
    EnginePassFacts pass;
    pass.hasMask = true;
    pass.sourceWidth = kWidth;
    pass.sourceHeight = kHeight;
    pass.finalRender = true;
    BuildParameterBlock(block, settings, levels, session, -1, pass, block.definitions, block.values);
    block.scaleShift = 0;
  }
};

// What the filter function keeps between renders: the destination and the source's pyramid. The engine makes the
// mask, the block image, the luminance planes, the processors and every context anew for each final render.
struct KeptImages {
  std::unique_ptr<CImage> destination;
  std::unique_ptr<CYCCImagePyramid> pyramid;
};

// Bytes of the images of one render, for the breakdown of its memory.
struct RenderBytes {
  double source = 0, destination = 0, pyramid = 0, halfCopy = 0, mask = 0, block = 0, planes = 0;
  double pyramidMs = 0, maskMs = 0, stagesMs = 0;
};

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ImageMB(const CImage* image) {
  if (image == nullptr) return 0;
  return static_cast<double>(image->GetWidth()) * image->GetHeight() * image->GetPixelSize() / 8.0 / 1048576.0;
}

bool QueueTiles(CImageProcessorThreadController& controller, int64_t job, int priority, CImage* input,
                CImage* output) {
  if (job == 0 || input->GetTileCount() != output->GetTileCount()) return false;
  controller.SetHandlerPriority(static_cast<uintptr_t>(job), priority);
  for (int32_t i = 0; i < input->GetTileCount(); ++i) {
    controller.EnqueueTile(job, input->GetTile(i), output->GetTile(i), false, true);
  }
  return true;
}

// One final render of the source into the kept destination (made when missing), on the given workers.
bool Render(CImage* source, KeptImages& kept, RenderParameters& parameters, int workers, RenderBytes* bytes) {
  const bool sixteen = source->GetTypeCode() == kImageTypeRgb16;
  if (!kept.destination) kept.destination = HostImage(sixteen, false);
  CImage* destination = kept.destination.get();
  double mark = NowMs();
  const auto lap = [&](double RenderBytes::*field) {
    const double now = NowMs();
    if (bytes != nullptr) bytes->*field += now - mark;
    mark = now;
  };

  // The source's pyramid: its levels below the source in luminance/chroma.
  if (!kept.pyramid) {
    kept.pyramid = std::make_unique<CYCCImagePyramid>();
    kept.pyramid->Build(source, 8, true, false);
  } else {
    kept.pyramid->GetPyramid()->BuildLevelsAverage(true, false);
  }
  lap(&RenderBytes::pyramidMs);

  // The skin mask from a half-size copy, freed as soon as the mask is rendered.
  CProcessingParams& block = parameters.block;
  std::unique_ptr<CMultiLayerInterface> mask(CreateMultiLayerMask(source->GetTypeCode(), false, 0, false));
  {
    std::unique_ptr<CImage> half(CreateHalfSizeImage(source));
    if (!half || !mask ||
        !mask->UpdateLayer(-1, half.get(), destination, &block.values, &block.definitions, block.useMaskAmount,
                           block.enhancementsOn > 0, nullptr, nullptr)) {
      return false;
    }
    if (bytes != nullptr) bytes->halfCopy = ImageMB(half.get());
  }
  lap(&RenderBytes::maskMs);

  std::unique_ptr<CImage> blockImage(CreateBlockImage(false, 0));
  std::unique_ptr<CImage> plane1(CreateBlockImageY16(0)), plane2(CreateBlockImageY16(0));
  if (!blockImage || !plane1 || !plane2 || !blockImage->AttachToSource(destination, false) ||
      !plane1->AttachToSource(blockImage.get(), false) || !plane2->AttachToSource(blockImage.get(), false)) {
    return false;
  }
  std::unique_ptr<CImage> view1(plane1->CreateVirtualY16Image(0)), view2(plane2->CreateVirtualY16Image(0));
  std::unique_ptr<CImageProcessor> maskDoubling;
  if (sixteen) {
    maskDoubling = std::make_unique<CScaleUp2BicubicProcessor<1, 1, CPlainTile<M16_Info>, CPlainTile<M16_Info>, 0>>();
  } else {
    maskDoubling = std::make_unique<CScaleUp2BicubicProcessor<1, 1, CPlainTile<M8_Info>, CPlainTile<M8_Info>, 0>>();
  }
  std::unique_ptr<CImageProcessor> smoothing(CreateImageSmoothProcessor(source->GetTypeCode(), false, 0));
  std::unique_ptr<CImageProcessor> blur(CreateGaussianBlurProcessor(source->GetTypeCode(), 0));
  std::unique_ptr<CImageProcessor> planeCopy(CreateYPlaneCopyProcessor(false, 0));
  std::unique_ptr<CImageProcessor> enhancements(CreateEnhancementsProcessor(source->GetTypeCode(), false, 0));
  if (!smoothing || !blur || !planeCopy || !enhancements || !view1 || !view2) return false;

  // The stages, queued in the engine's order and run one after another by priority.
  CImageProcessorThreadController controller;
  controller.SetMaxThreads(workers);
  std::vector<int64_t> jobs;
  int priority = 0;
  for (const auto& [small, large] : {std::pair{mask->GetSmoothingMask(-1), mask->GetSmoothingMaskScaled(-1)},
                                     std::pair{mask->GetEnhancementMask(-1), mask->GetEnhancementMaskScaled(-1)}}) {
    if (small == large) continue;
    jobs.push_back(controller.PrepareContexts(maskDoubling.get(), small, large, nullptr));
    if (!QueueTiles(controller, jobs.back(), ++priority, small, large)) return false;
  }

  block.source = source;
  block.destination = destination;
  block.skinMask = mask.get();
  const int64_t smoothingJob = controller.RegisterProcessor(smoothing.get());
  jobs.push_back(smoothingJob);
  const int contexts = std::min(workers, source->GetTileCount());
  for (int i = 0; i < contexts; ++i) {
    void* context =
        smoothing->PrepareFromParams(source, blockImage.get(), &block.values, &block.definitions, &block, 0);
    if (context == nullptr) return false;
    controller.FindJobContexts(smoothingJob)->freeContexts.push_back(context);
  }
  if (!QueueTiles(controller, smoothingJob, ++priority, source, blockImage.get())) return false;

  const struct {
    CImage* view;
    CImage* plane;
    int32_t radius50;
    bool on;
  } blurs[] = {{view1.get(), plane1.get(), parameters.settings.sharpenRadius50, block.sharpenOn != 0},
               {view2.get(), plane2.get(), parameters.settings.softenRadius50, block.softenOn != 0}};
  for (const auto& plane : blurs) {
    if (!plane.on || plane.radius50 <= 0) continue;
    jobs.push_back(controller.PrepareContexts(planeCopy.get(), blockImage.get(), plane.plane, nullptr));
    if (!QueueTiles(controller, jobs.back(), ++priority, blockImage.get(), plane.plane)) return false;
    GaussianBlurParams blurParameters;
    blurParameters.radius = plane.radius50 / 50.0;
    blurParameters.strength = 100;
    blurParameters.threadCount = workers;
    blurParameters.workImage = plane.plane;
    const int64_t blurJob = controller.RegisterProcessor(blur.get());
    jobs.push_back(blurJob);
    controller.FindJobContexts(blurJob)->freeContexts.push_back(blur->Prepare(plane.view, plane.view, &blurParameters));
    controller.SetHandlerPriority(static_cast<uintptr_t>(blurJob), ++priority);
    controller.EnqueueTile(blurJob, plane.view->GetTile(0), plane.view->GetTile(0), false, true);
  }

  block.sharpenPlane = plane1.get();
  block.softenPlane = plane2.get();
  const int64_t enhancementJob = controller.RegisterProcessor(enhancements.get());
  jobs.push_back(enhancementJob);
  const int64_t layer = -1;
  for (int i = 0; i < contexts; ++i) {
    void* context = enhancements->PrepareFromParams(blockImage.get(), destination, &block.definitions, &block.values,
                                                    &block, source, &layer);
    if (context == nullptr) return false;
    controller.FindJobContexts(enhancementJob)->freeContexts.push_back(context);
  }
  if (!QueueTiles(controller, enhancementJob, ++priority, blockImage.get(), destination)) return false;

  controller.Run(true, CThreadController::kNoKey);
  for (int64_t job : jobs) controller.EndJob(job);
  lap(&RenderBytes::stagesMs);

  if (bytes != nullptr) {
    bytes->source = ImageMB(source);
    bytes->destination = ImageMB(destination);
    bytes->pyramid = 0;
    auto* pyramid = kept.pyramid->GetPyramid();
    // Level pixels are 32-bit values.
    for (int level = 1; level < pyramid->GetLevelCount(); ++level) {
      const CImage* image = pyramid->GetLevel(level);
      bytes->pyramid += static_cast<double>(image->GetWidth()) * image->GetHeight() * 4 * image->GetChannelCount() /
                        1048576.0;
    }
    bytes->mask = 0;
    const MaskLayer* maskLayer = mask->FindLayer(-1);
    for (const CImage* image : {maskLayer->rawMask.get(), maskLayer->ellipseMask.get(), maskLayer->smoothingMask.get(),
                                maskLayer->enhancementMask.get(), maskLayer->smoothingMaskScaled.get(),
                                maskLayer->enhancementMaskScaled.get()}) {
      bytes->mask += ImageMB(image);
    }
    bytes->block = ImageMB(blockImage.get());
    bytes->planes = ImageMB(plane1.get()) + ImageMB(plane2.get());
  }
  return true;
}

// Arguments: workers, 16-bit, warm.
void BM_FinalRender24MP(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  const bool sixteen = state.range(1) != 0;
  const bool warm = state.range(2) != 0;
  vl::os::ScopedLogicalProcessorCount processors(workers);
  const std::unique_ptr<CImage> source = HostImage(sixteen, true);
  RenderParameters parameters;
  std::unique_ptr<KeptImages> kept = std::make_unique<KeptImages>();
  if (warm && !Render(source.get(), *kept, parameters, workers, nullptr)) {
    state.SkipWithError("the render failed");
    return;
  }
  double peak = 0, faults = 0, before = 0;
  uint32_t hash = 0;
  RenderBytes bytes;
  for (auto _ : state) {
    state.PauseTiming();
    if (!warm) {
      // Everything the last render touched goes back to the system, so this one meets first touches again.
      kept = std::make_unique<KeptImages>();
      malloc_trim(0);
    }
    before = ProcStatusMB("VmRSS:");
    ResetPeakResident();
    const long faultsBefore = MinorFaults();
    state.ResumeTiming();
    if (!Render(source.get(), *kept, parameters, workers, &bytes)) {
      state.SkipWithError("the render failed");
      return;
    }
    state.PauseTiming();
    faults += static_cast<double>(MinorFaults() - faultsBefore);
    peak = std::max(peak, ProcStatusMB("VmHWM:"));
    hash = OutputHash(*kept->destination);
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["peakRssMB"] = peak;
  // The counters print six digits: the hash goes to the error stream whole.
  std::fprintf(stderr, "workers %d, %d-bit, %s: output hash %08x\n", workers, sixteen ? 16 : 8, warm ? "warm" : "cold",
               static_cast<unsigned>(hash));
  state.counters["startRssMB"] = before;
  state.counters["faultsPerRun"] = faults / runs;
  state.counters["sourceMB"] = bytes.source;
  state.counters["destMB"] = bytes.destination;
  state.counters["pyramidMB"] = bytes.pyramid;
  state.counters["halfMB"] = bytes.halfCopy;
  state.counters["maskMB"] = bytes.mask;
  state.counters["blockMB"] = bytes.block;
  state.counters["planesMB"] = bytes.planes;
  state.counters["pyramidMs"] = bytes.pyramidMs / runs;
  state.counters["maskMs"] = bytes.maskMs / runs;
  state.counters["stagesMs"] = bytes.stagesMs / runs;
  state.counters["Mpx/s"] = benchmark::Counter(24.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FinalRender24MP)
    ->ArgNames({"workers", "sixteen", "warm"})
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
