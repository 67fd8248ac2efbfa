// Face detection and the automatic skin-tone estimate: the detector's cascade loading, the detection on the
// 512 x 512 test portrait and on a 24-megapixel enlargement of it (the size of picture the caller avoids by
// choosing a pyramid level of about a megapixel), and the skin-tone estimate on both, over the whole picture and
// around the face.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "image/image.h"
#include "platform/gfx/image_decode.h"
#include "processing/image_copy_processor.h"
#include "retouch/auto_skin_tone.h"
#include "retouch/face_detector_cv.h"

namespace {

using namespace VLAPIEX;

std::filesystem::path FacePortraitPath() {
  if (const char* folder = std::getenv("VL_TESTDATA")) return std::filesystem::path(folder) / "portrait.png";
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "testdata" / "portrait.png";
}

// The portrait as 8-bit RGB (B, G, R in memory), enlarged by nearest neighbour to size x size, in the host's
// tile layout.
std::unique_ptr<CImage> MakePortrait(int32_t size) {
  std::ifstream file(FacePortraitPath(), std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const vl::gfx::Surface surface = vl::gfx::DecodePng(bytes);
  if (!surface.IsValid()) return nullptr;
  auto image = std::make_unique<CImage>(kImageTypeRgb8, size, size, 3, false);
  if (!image->HasWholeImageBuffer()) return nullptr;
  for (int32_t y = 0; y < size; ++y) {
    uint8_t* row = image->GetBuffer() + int64_t{y} * image->GetRowStride();
    const uint8_t* source = surface.Data() + int64_t{y} * surface.Height() / size * surface.Stride();
    for (int32_t x = 0; x < size; ++x) {
      // Surface pixels are B, G, R, A bytes.
      const uint8_t* pixel = source + int64_t{x} * surface.Width() / size * 4;
      row[3 * x] = pixel[0];
      row[3 * x + 1] = pixel[1];
      row[3 * x + 2] = pixel[2];
    }
  }
  if (!image->BuildPresetTileLayout(2, true)) return nullptr;
  return image;
}

// 4896 x 4896: 24 megapixels.
constexpr int32_t kLargeSide = 4896;

CImage* Portrait(int32_t size) {
  static std::unique_ptr<CImage> small = MakePortrait(512);
  static std::unique_ptr<CImage> large;
  if (size == 512) return small.get();
  if (large == nullptr) large = MakePortrait(kLargeSide);
  return large.get();
}

void BM_FaceDetectorInit(benchmark::State& state) {
  for (auto _ : state) {
    fd::xFaceDetectorCV detector;
    if (!detector.Init(false)) state.SkipWithError("no cascade");
  }
}
BENCHMARK(BM_FaceDetectorInit)->Unit(benchmark::kMillisecond);

// Detection alone on a picture of side state.range(0) (the cascade loaded once).
void BM_FaceDetect(benchmark::State& state) {
  const auto size = static_cast<int32_t>(state.range(0));
  CImage* image = Portrait(size);
  std::unique_ptr<CImage> merged(image != nullptr ? CopyToMergedRgb8Image(image) : nullptr);
  if (merged == nullptr) {
    state.SkipWithError("no portrait");
    return;
  }
  const FaceImageDesc picture{merged->GetBuffer(), 2, size, size, 24, merged->GetRowStride()};
  fd::xFaceDetectorCV detector;
  if (!detector.Init(false)) state.SkipWithError("no cascade");
  size_t faces = 0;
  for (auto _ : state) {
    faces = detector.Detect(picture, size, size).size();
    benchmark::DoNotOptimize(faces);
  }
  state.counters["faces"] = static_cast<double>(faces);
  state.counters["Mpx"] = size * static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_FaceDetect)->Arg(512)->Arg(kLargeSide)->UseRealTime()->Unit(benchmark::kMillisecond);

// The estimate on the portrait of side state.range(0), half size as the filter runs it: whole picture (range(1)
// = 0) or around the detected face (1), with centre weighting when range(2) is 1.
void BM_SkinToneEstimate(benchmark::State& state) {
  const auto size = static_cast<int32_t>(state.range(0));
  CImage* image = Portrait(size);
  if (image == nullptr) {
    state.SkipWithError("no portrait");
    return;
  }
  FaceMap faces;
  if (state.range(1) != 0) {
    // The face the detector finds in the 512-pixel portrait, scaled to this size.
    std::unique_ptr<CImage> merged(CopyToMergedRgb8Image(Portrait(512)));
    fd::xFaceDetectorCV detector;
    if (merged != nullptr && detector.Init(false)) {
      faces = detector.Detect({merged->GetBuffer(), 2, 512, 512, 24, merged->GetRowStride()}, size, size);
    }
    if (faces.empty()) {
      state.SkipWithError("no face");
      return;
    }
  }
  AutoSkinToneMap results;
  for (auto _ : state) {
    EstimateSkinToneFromFaces(results, image, state.range(2) != 0, true, &faces);
    benchmark::DoNotOptimize(results);
  }
  state.counters["hue"] = results.empty() ? -1 : results.begin()->second.hue;
}
BENCHMARK(BM_SkinToneEstimate)
    ->ArgsProduct({{512, kLargeSide}, {0, 1}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
