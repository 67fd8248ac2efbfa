// Golden-image comparison. A pixel counts as different when any channel (after un-premultiplying) differs by more
// than kChannelTolerance; up to kDifferentShare of the pixels may differ, for the few edge pixels where font
// rasterisation or anti-aliasing moves between library versions.
#include "platform/gfx/golden_image.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/gfx/image_decode.h"
#include "platform/os/testing/golden_files.h"

namespace vl::gfx::testing {

namespace {

constexpr int kChannelTolerance = 6;
constexpr double kDifferentShare = 0.003;

std::string EnvironmentPath(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

int ChannelDifference(Color a, Color b, int shift) {
  return std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
}

}  // namespace

std::string WriteTestOutput(const Surface& surface, const std::string& name) {
  std::string root = EnvironmentPath("VL_TEST_OUTPUT");
  if (root.empty()) root = (std::filesystem::temp_directory_path() / "vl-test-output").string();
  std::filesystem::path path = std::filesystem::path(root) / (name + ".png");
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  return surface.WritePng(path.string()) ? path.string() : std::string();
}

GoldenResult CompareWithGolden(const Surface& surface, const std::string& name) {
  GoldenResult result;
  std::string written = WriteTestOutput(surface, name);
  const std::filesystem::path golden = vl::testing::GoldenFilePath("golden/" + name + ".png");
  if (vl::testing::UpdatingGoldenFiles()) {
    std::error_code error;
    std::filesystem::create_directories(golden.parent_path(), error);
    result.matches = surface.WritePng(golden.string());
    result.message = "golden rewritten: " + golden.string();
    return result;
  }
  std::ifstream file(golden, std::ios::binary);
  if (!file) {
    result.message = "no golden image " + golden.string() + " (drawn image: " + written + ")";
    return result;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Surface expected = DecodePng(bytes);
  if (!expected.IsValid() || expected.Width() != surface.Width() || expected.Height() != surface.Height()) {
    result.message = "golden image " + golden.string() + " is unreadable or of another size";
    return result;
  }
  long different = 0;
  int worst = 0;
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) {
      Color a = surface.ColorAt(x, y), b = expected.ColorAt(x, y);
      int alphaDifference = std::abs(int(surface.PixelAt(x, y) >> 24) - int(expected.PixelAt(x, y) >> 24));
      int difference = std::max({ChannelDifference(a, b, 0), ChannelDifference(a, b, 8), ChannelDifference(a, b, 16),
                                 alphaDifference});
      worst = std::max(worst, difference);
      if (difference > kChannelTolerance) ++different;
    }
  }
  long allowed = static_cast<long>(kDifferentShare * surface.Width() * surface.Height());
  result.matches = different <= allowed;
  result.message = std::to_string(different) + " pixels differ (allowed " + std::to_string(allowed) +
                   ", largest channel difference " + std::to_string(worst) + ") from " + golden.string() +
                   "; drawn image: " + written;
  return result;
}

}  // namespace vl::gfx::testing
