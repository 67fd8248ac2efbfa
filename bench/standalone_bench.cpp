// The standalone program's image files on a 24-megapixel photograph (6000 x 4000): a preview load (the JPEG
// decoder's own downscaling) against a full load, and writing back as JPEG at quality 95 and as LZW TIFF, the
// temporary file and its rename included.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/text/utf.h"
#include "standalone/files/image_file.h"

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

// Smooth gradients with a fine texture, so that the encoders have real work.
const CSharedPixelBuffer& Photo() {
  static const CSharedPixelBuffer photo = [] {
    CSharedPixelBuffer pixels(kFileWidth, kFileHeight, 1);
    uint8_t* bytes = pixels.WritePixels();
    for (int y = 0; y < kFileHeight; ++y) {
      uint8_t* row = bytes + pixels.GetStride() * static_cast<size_t>(y);
      for (int x = 0; x < kFileWidth; ++x) {
        const int texture = ((x * 7 + y * 13) ^ (x * y)) & 15;
        row[3 * x] = static_cast<uint8_t>(x * 200 / kFileWidth + texture);
        row[3 * x + 1] = static_cast<uint8_t>(y * 200 / kFileHeight + texture);
        row[3 * x + 2] = static_cast<uint8_t>((x + y) * 100 / (kFileWidth + kFileHeight) + 100 - texture);
      }
    }
    return pixels;
  }();
  return photo;
}

std::u16string PhotoFile(const char* name) {
  const std::u16string path = vl::text::Utf8ToUtf16((Folder() / name).string());
  if (!std::filesystem::exists(Folder() / name)) SaveImageFile(path, CImageFileMetadata(), Photo());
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

void BM_Save24MP(benchmark::State& state, const char* name) {
  const std::u16string path = PhotoFile(name);
  for (auto _ : state) benchmark::DoNotOptimize(SaveImageFile(path, CImageFileMetadata(), Photo()));
}
BENCHMARK_CAPTURE(BM_Save24MP, jpeg95, "photo.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save24MP, tiff_lzw, "photo.tif")->Unit(benchmark::kMillisecond);

}  // namespace
