// Fixtures of the host's tests: the tiny test modules, and small documents whose every sample differs.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "host/document.h"
#include "host/formats/descriptor.h"
#include "host/formats/module_info.h"
#include "host/host.h"

namespace vl::host::testing {

inline std::filesystem::path TestModuleFolder() {
  return VL_HOST_TEST_MODULES;
}

// Writes a page of 8-bit strips (of 16 bits with `Sample` std::uint16_t) into `tiff` (opened for writing, or for
// appending a page): one sample a pixel (grey), three (RGB) or four (CMYK), with the orientation tag;
// `fill(y, samples)` gives row y. False when libtiff refuses a row.
template <typename Sample = std::uint8_t, typename Fill>
bool WriteTiffPage(TIFF* tiff, std::uint32_t width, std::uint32_t height, std::uint16_t samples,
                   std::uint16_t orientation, Fill fill) {
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<int>(8 * sizeof(Sample)));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
               samples == 1   ? PHOTOMETRIC_MINISBLACK
               : samples == 4 ? PHOTOMETRIC_SEPARATED
                              : PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
  std::vector<Sample> row(std::size_t{width} * samples);
  for (std::uint32_t y = 0; y < height; ++y) {
    fill(y, row.data());
    if (TIFFWriteScanline(tiff, row.data(), y, 0) != 1) return false;
  }
  return true;
}

// A file or folder under the build's test output, in a folder of this file's tests.
inline std::filesystem::path TestOutput(const std::string& folder, const std::string& name) {
  const char* output = std::getenv("VL_TEST_OUTPUT");
  auto path = std::filesystem::path(output != nullptr ? output : "/tmp") / folder;
  std::filesystem::create_directories(path);
  return path / name;
}

// A file a test puts under a module's name, removed when the test ends: the refused module copied as a .8bf must not
// stay in the build's output for anything listing the build's modules to take for one the build made.
class RemovedAtScopeEnd {
 public:
  explicit RemovedAtScopeEnd(std::filesystem::path path) : path_(std::move(path)) {}
  RemovedAtScopeEnd(const RemovedAtScopeEnd&) = delete;
  RemovedAtScopeEnd& operator=(const RemovedAtScopeEnd&) = delete;
  ~RemovedAtScopeEnd() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }

 private:
  std::filesystem::path path_;
};

inline std::filesystem::path TestDataFile(const std::string& name) {
  const char* folder = std::getenv("VL_TESTDATA");
  return std::filesystem::path(folder != nullptr ? folder : VL_HOST_TESTDATA) / name;
}

inline ModuleInfo ReadTestModule(const std::string& file) {
  std::string error;
  auto info = ReadModuleInfo(TestModuleFolder() / file, error);
  if (!info) {
    throw std::runtime_error(file + ": " + error);
  }
  return std::move(*info);
}

// A host with every tiny module of the test folder.
inline std::unique_ptr<Host> MakeHost(HostOptions options = {}) {
  auto host = std::make_unique<Host>(std::move(options));
  std::vector<std::string> errors;
  host->AddModules(ScanModuleFolder(TestModuleFolder()).modules, errors);
  if (!errors.empty()) {
    throw std::runtime_error(errors.front());
  }
  return host;
}

// A document whose samples follow a pattern that differs by plane, row and column, within the depth's range.
inline Document PatternDocument(ColorMode mode, int depth, int width, int height, bool transparency) {
  Document document("pattern", mode, depth, width, height);
  Layer layer = document.MakeLayer("Background", 0, transparency);
  const std::uint32_t max = document.MaxSample();
  for (std::size_t plane = 0; plane < layer.channels.size(); ++plane) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        layer.channels[plane].Set(x, y, (x * 7 + y * 13 + static_cast<int>(plane) * 101) % (max + 1));
      }
    }
  }
  if (transparency) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        layer.transparency->Set(x, y, (x * 3 + y * 5 + 1) % (max + 1));
      }
    }
  }
  document.AddLayer(std::move(layer));
  return document;
}

inline Descriptor TinySettings(int tile, bool throughContinue = false, bool invertTransparency = false) {
  Descriptor settings;
  settings.Put(HOST_CODE('t', 'i', 'l', 'e'), tile);
  settings.Put(HOST_CODE('l', 'o', 'o', 'p'), throughContinue);
  settings.Put(HOST_CODE('t', 'r', 'n', 's'), invertTransparency);
  return settings;
}

}  // namespace vl::host::testing
