// Golden-image comparison. A pixel counts as different when any channel (after un-premultiplying) differs by more
// than the tolerance's channel difference from the golden pixel (and from every golden pixel within its reach); up
// to the tolerance's share of the pixels may differ, for the few edge pixels where font rasterisation or
// anti-aliasing moves between library versions.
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

// Gives an unset variable as an empty string, so callers test emptiness to choose a fallback.
std::string EnvironmentPath(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// The absolute difference of the 8-bit channel at `shift` of two colour references: shift 0
// compares red, 8 green and 16 blue.
int ChannelDifference(Color a, Color b, int shift) {
  return std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
}

// The largest difference of a channel or of the alpha between the drawn pixel and a golden one.
int PixelDifference(const Surface& drawn, const Surface& golden, int x, int y, int goldenX, int goldenY) {
  const Color a = drawn.ColorAt(x, y), b = golden.ColorAt(goldenX, goldenY);
  // Colour references carry no alpha, so alpha is read from the top byte of the raw pixels.
  const int alphaDifference = std::abs(int(drawn.PixelAt(x, y) >> 24) - int(golden.PixelAt(goldenX, goldenY) >> 24));
  return std::max(
      {ChannelDifference(a, b, 0), ChannelDifference(a, b, 8), ChannelDifference(a, b, 16), alphaDifference});
}

// Scans the square of side 2 * reach + 1 around (x, y), clipped to the golden image, and stops at
// the first golden pixel within the channel tolerance. With reach 0 the square is just (x, y),
// which the caller has already found too different, so the result is false. With reach 1 at (0, 0)
// it tries (0..1, 0..1).
bool MatchesWithinReach(const Surface& drawn, const Surface& golden, int x, int y, const GoldenTolerance& tolerance) {
  for (int goldenY = std::max(0, y - tolerance.reach); goldenY <= std::min(golden.Height() - 1, y + tolerance.reach);
       ++goldenY) {
    for (int goldenX = std::max(0, x - tolerance.reach); goldenX <= std::min(golden.Width() - 1, x + tolerance.reach);
         ++goldenX) {
      if (PixelDifference(drawn, golden, x, y, goldenX, goldenY) <= tolerance.channel) return true;
    }
  }
  return false;
}

}  // namespace

std::string WriteTestOutput(const Surface& surface, const std::string& name) {
  std::string root = EnvironmentPath("VL_TEST_OUTPUT");
  // The temporary directory is the fallback when VL_TEST_OUTPUT is unset or empty.
  if (root.empty()) root = (std::filesystem::temp_directory_path() / "vl-test-output").string();
  std::filesystem::path path = std::filesystem::path(root) / (name + ".png");
  std::error_code error;
  // The error is ignored. A directory that cannot be made shows up as WritePng failing, and the
  // empty string is returned.
  std::filesystem::create_directories(path.parent_path(), error);
  return surface.WritePng(path.string()) ? path.string() : std::string();
}

GoldenResult CompareWithGolden(const Surface& surface, const std::string& name, const GoldenTolerance& tolerance) {
  GoldenResult result;
  // Written before the comparison so that every failure message can name the drawn file.
  std::string written = WriteTestOutput(surface, name);
  const std::filesystem::path golden = vl::testing::GoldenFilePath("golden/" + name + ".png");
  // In update mode nothing is compared; the result matches exactly when the golden file could be
  // written.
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
  // A golden image that cannot be decoded or differs in size fails outright, with no pixel count.
  if (!expected.IsValid() || expected.Width() != surface.Width() || expected.Height() != surface.Height()) {
    result.message = "golden image " + golden.string() + " is unreadable or of another size";
    return result;
  }
  long different = 0;
  int worst = 0;
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) {
      // The same-position difference is checked first, and the neighbourhood is searched only when
      // it exceeds the tolerance. `worst` records same-position differences, including pixels
      // later excused by reach.
      const int difference = PixelDifference(surface, expected, x, y, x, y);
      worst = std::max(worst, difference);
      if (difference > tolerance.channel && !MatchesWithinReach(surface, expected, x, y, tolerance)) ++different;
    }
  }
  // Truncated toward zero: the default share 0.003 allows 30 pixels of 100x100, but only 1 of
  // 20x20.
  long allowed = static_cast<long>(tolerance.share * surface.Width() * surface.Height());
  result.matches = different <= allowed;
  result.message = std::to_string(different) + " pixels differ (allowed " + std::to_string(allowed) +
                   ", largest channel difference " + std::to_string(worst) + ") from " + golden.string() +
                   "; drawn image: " + written;
  return result;
}

}  // namespace vl::gfx::testing
