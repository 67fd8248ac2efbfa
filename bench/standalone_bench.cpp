// The standalone program's image files on a 24-megapixel photograph (6000 x 4000): a preview load (the JPEG
// decoder's own downscaling) against a full load, loading a 16-bit LZW TIFF, and writing back as JPEG at quality 95
// and as 8 and 16-bit LZW TIFF, the temporary file, its sync and its rename included; the TIFF cases through the
// fast codecs and through FreeImage's path (fast:0).
#include <FreeImage.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/text/utf.h"
#include "standalone/files/image_file.h"
#include "platform/codecs/jpeg_codec.h"

namespace {

constexpr int kFileWidth = 6000;
constexpr int kFileHeight = 4000;

// A folder of this run, removed when the program ends.
struct BenchFolder {
  BenchFolder() : path(std::filesystem::temp_directory_path() / ("vl_standalone_bench_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~BenchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
  std::filesystem::path path;
};

std::filesystem::path Folder() {
  static const BenchFolder folder;
  return folder.path;
}

// Smooth gradients with a fine texture, so that the encoders have real work; 16-bit samples get a finer grain.
CSharedPixelBuffer MakePhoto(int bytesPerSample) {
  CSharedPixelBuffer pixels(kFileWidth, kFileHeight, bytesPerSample);
  uint8_t* bytes = pixels.WritePixels();
  for (int y = 0; y < kFileHeight; ++y) {
    uint8_t* row = bytes + pixels.GetStride() * static_cast<size_t>(y);
    for (int x = 0; x < kFileWidth; ++x) {
      const int texture = ((x * 7 + y * 13) ^ (x * y)) & 15;
      const int samples[3] = {x * 200 / kFileWidth + texture, y * 200 / kFileHeight + texture,
                              (x + y) * 100 / (kFileWidth + kFileHeight) + 100 - texture};
      for (int c = 0; c < 3; ++c) {
        if (bytesPerSample == 1) {
          row[3 * x + c] = static_cast<uint8_t>(samples[c]);
        } else {
          const auto sample = static_cast<uint16_t>(samples[c] * 257 + ((x * 31 + y * 17 + c) & 255));
          std::memcpy(row + 6 * x + 2 * c, &sample, 2);
        }
      }
    }
  }
  return pixels;
}

const CSharedPixelBuffer& Photo(int bytesPerSample) {
  static const CSharedPixelBuffer photo8 = MakePhoto(1), photo16 = MakePhoto(2);
  return bytesPerSample == 2 ? photo16 : photo8;
}

// What a photo of this name was read with: its format.
CImageFileMetadata MetadataFor(const char* name) {
  CImageFileMetadata metadata;
  metadata.SetFormat(std::string_view(name).ends_with(".jpg") ? FIF_JPEG : FIF_TIFF);
  return metadata;
}

std::u16string PhotoFile(const char* name, int bytesPerSample = 1) {
  const std::u16string path = vl::text::Utf8ToUtf16((Folder() / name).string());
  if (!std::filesystem::exists(Folder() / name)) SaveImageFile(path, MetadataFor(name), Photo(bytesPerSample));
  return path;
}

void BM_LoadJpeg24MP(benchmark::State& state) {
  const bool preview = state.range(0) != 0;
  const std::u16string path = PhotoFile("photo.jpg");
  for (auto _ : state) {
    CImageFileMetadata metadata;
    CSharedPixelBuffer buffer;
    benchmark::DoNotOptimize(LoadImageFile(path, metadata, buffer, preview, preview ? kPreviewSizeBound : 0));
    state.counters["width"] = buffer.GetWidth();
  }
}
BENCHMARK(BM_LoadJpeg24MP)->Arg(0)->Arg(1)->ArgName("preview")->Unit(benchmark::kMillisecond);

void BM_LoadTiff16_24MP(benchmark::State& state) {
  const std::u16string path = PhotoFile("photo16.tif", 2);
  SetFastImageCodecsForTesting(state.range(0) != 0);
  for (auto _ : state) {
    CImageFileMetadata metadata;
    CSharedPixelBuffer buffer;
    benchmark::DoNotOptimize(LoadImageFile(path, metadata, buffer, false, 0));
  }
  SetFastImageCodecsForTesting(true);
}
BENCHMARK(BM_LoadTiff16_24MP)->Arg(1)->Arg(0)->ArgName("fast")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Save24MP(benchmark::State& state, const char* name, int bytesPerSample) {
  const std::u16string path = PhotoFile(name, bytesPerSample);
  SetFastImageCodecsForTesting(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(SaveImageFile(path, MetadataFor(name), Photo(bytesPerSample)));
  SetFastImageCodecsForTesting(true);
}
BENCHMARK_CAPTURE(BM_Save24MP, jpeg95, "photo.jpg", 1)->Arg(1)->ArgName("fast")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save24MP, tiff_lzw, "photo.tif", 1)
    ->Arg(1)->Arg(0)->ArgName("fast")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save24MP, tiff16_lzw, "photo16.tif", 2)
    ->Arg(1)->Arg(0)->ArgName("fast")->Unit(benchmark::kMillisecond)->UseRealTime();

// The JPEG codec alone, in memory: wall time per picture and the CPU time of all threads (cpu_ms); the encoder on
// one thread and in bands on several (workers). The photo is the made one, or the JPEG named by VL_BENCH_JPEG_PHOTO.
const CSharedPixelBuffer& JpegBenchPhoto() {
  static const CSharedPixelBuffer photo = [] {
    const char* named = std::getenv("VL_BENCH_JPEG_PHOTO");
    if (named == nullptr) return Photo(1);
    CImageFileMetadata metadata;
    CSharedPixelBuffer pixels;
    LoadImageFile(vl::text::Utf8ToUtf16(named), metadata, pixels, false, 0);
    return pixels;
  }();
  return photo;
}

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

void BM_EncodeJpeg24MP(benchmark::State& state) {
  const CSharedPixelBuffer& photo = JpegBenchPhoto();
  const int workers = static_cast<int>(state.range(0));
  CPixelBytes encoded;
  const double cpuBefore = ProcessCpuSeconds();
  for (auto _ : state) benchmark::DoNotOptimize(EncodeJpeg(photo, 1, false, 95, 2, 2, {}, encoded, workers));
  state.counters["cpu_ms"] = (ProcessCpuSeconds() - cpuBefore) * 1000 / static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(encoded.size());
}
BENCHMARK(BM_EncodeJpeg24MP)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->ArgName("workers")
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeJpeg24MP(benchmark::State& state) {
  CPixelBytes file;
  EncodeJpeg(JpegBenchPhoto(), 1, false, 95, 2, 2, {}, file);
  const double cpuBefore = ProcessCpuSeconds();
  for (auto _ : state) {
    CJpegPicture picture;
    benchmark::DoNotOptimize(DecodeJpeg(file, 1, 0, kMaxImagePixels, picture));
  }
  state.counters["cpu_ms"] = (ProcessCpuSeconds() - cpuBefore) * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DecodeJpeg24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
