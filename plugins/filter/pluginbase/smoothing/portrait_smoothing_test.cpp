// The smoothing on a real portrait: the committed test portrait is smoothed at full size with the filter's built-in
// defaults and with strong settings, through a skin mask and through a full mask; before and after images (whole,
// face and helmet enlarged four times) and the mask go under VL_TEST_OUTPUT for a person to look at. The skin of
// the cheek must come out clearly smoother while the eye and the helmet keep their edges.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/testing/photo_files.h"
#include "processing/ycc_conversion.h"
#include "processing/ycc_image_pyramid.h"
#include "smoothing/image_smooth_processor.h"
#include "smoothing/testing/smoothing_fixtures.h"

namespace VLAPIEX {
namespace {

using vl::testing::Rect;

// Regions of the 512 x 512 portrait.
constexpr Rect kCheek = {248, 122, 268, 142};       // the sitter's left cheek, below the eye
constexpr Rect kEye = {234, 92, 258, 108};          // the sitter's left eye
constexpr Rect kHelmetEdge = {340, 338, 420, 366};  // the upper rim of the helmet against the dark background
constexpr Rect kFaceCrop = {170, 60, 290, 180};
constexpr Rect kHelmetCrop = {320, 320, 440, 400};

// The portrait as 8-bit R, G, B, with the luminance the smoothing works in.
struct Picture : vl::testing::RgbPicture {
  int32_t Y(int32_t x, int32_t y) const {
    const uint8_t* p = At(x, y);
    return RgbToYcc16Unclamped(p[0] * 256, p[1] * 256, p[2] * 256).y;
  }
};

Picture LoadPortrait() {
  Picture picture;
  static_cast<vl::testing::RgbPicture&>(picture) = vl::testing::ReadRgbPicture(vl::testing::TestData("portrait.png"));
  return picture;
}

void SavePicture(const Picture& picture, const std::string& name, int32_t zoom = 1, Rect crop = {0, 0, 0, 0}) {
  vl::testing::WriteRgbPng(picture, vl::testing::TestOutput("", name), zoom, crop);
}

// A stand-in for the skin mask at half size (the layout of pyramid level 1): full where the 2 x 2 mean of the
// picture has a skin colour (red above green above blue, moderately saturated and bright), feathered by two 3 x 3
// box passes. Eyes, hair, helmet and suit fall outside it.
std::vector<int32_t> SkinMask(const Picture& picture) {
  const int32_t w = picture.width / 2, h = picture.height / 2;
  std::vector<int32_t> mask(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      int32_t rgb[3] = {0, 0, 0};
      for (int32_t d = 0; d < 4; ++d) {
        const uint8_t* p = picture.At(2 * x + d % 2, 2 * y + d / 2);
        for (int c = 0; c < 3; ++c) rgb[c] += p[c];
      }
      const int32_t r = rgb[0] / 4, g = rgb[1] / 4, b = rgb[2] / 4;
      const bool skin = r > 120 && r - g > 20 && r - g < 80 && g - b > 5 && g - b < 60 && r < 250;
      mask[static_cast<size_t>(y) * w + x] = skin ? 255 : 0;
    }
  }
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<int32_t> blurred(mask.size());
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        int32_t sum = 0;
        for (int32_t dy = -1; dy <= 1; ++dy) {
          for (int32_t dx = -1; dx <= 1; ++dx) {
            sum += mask[static_cast<size_t>(std::clamp(y + dy, 0, h - 1)) * w + std::clamp(x + dx, 0, w - 1)];
          }
        }
        blurred[static_cast<size_t>(y) * w + x] = sum / 9;
      }
    }
    mask = std::move(blurred);
  }
  return mask;
}

// Smooths the portrait at full size with the parameter block of the defaults (changed by `change`), on four
// workers, with the given skin mask (full when empty), and returns the result turned back into 8-bit RGB.
Picture Smooth(const Picture& before, const std::function<void(CSDKValueList&)>& change,
               const std::vector<int32_t>& skin = {}) {
  auto source =
      testing::MakeRgbImage(kImageTypeRgb8, before.width, before.height, 128, [&](int32_t x, int32_t y, int32_t* rgb) {
        const uint8_t* p = before.At(x, y);
        rgb[0] = p[0], rgb[1] = p[1], rgb[2] = p[2];
      });
  CYCCImagePyramid pyramid;
  // A portrait of 512 pixels gets a pyramid of 7 levels.
  pyramid.Build(source.get(), 7, true, false);
  std::unique_ptr<CImage> block = testing::MakeBlockImage(*source, false, 0);
  std::unique_ptr<CImageProcessor> processor(CreateImageSmoothProcessor(kImageTypeRgb8, false, 0));
  const int32_t maskWidth = before.width / 2;
  testing::CTestMask mask(*pyramid.GetPyramid()->GetLevel(1), false, [&](int32_t x, int32_t y) {
    return skin.empty() ? 255 : skin[static_cast<size_t>(y) * maskWidth + x];
  });
  CProcessingParams params = testing::DefaultProcessingParams(before.width, before.height, 0, change);
  params.skinMask = &mask;
  testing::RunOnWorkers(*processor, *source, *block, params, 4);

  Picture after = before;
  const auto& blocks = static_cast<const CBlockImage<YCC16Info, 128>&>(*block);
  for (int32_t y = 0; y < before.height; ++y) {
    for (int32_t x = 0; x < before.width; ++x) {
      const uint16_t* ycc = blocks.GetPixel(x, y);
      const Rgb16Value rgb = Ycc16ToRgb16(ycc[0], static_cast<int16_t>(ycc[1]), static_cast<int16_t>(ycc[2]));
      uint8_t* out = after.At(x, y);
      out[0] = Narrow16To8(rgb.r), out[1] = Narrow16To8(rgb.g), out[2] = Narrow16To8(rgb.b);
    }
  }
  return after;
}

// Energy of the luminance gradient: what an edge carries.
double GradientEnergy(const Picture& picture, Rect r) {
  double energy = 0;
  for (int32_t y = r.y0; y < r.y1; ++y) {
    for (int32_t x = r.x0; x < r.x1; ++x) {
      const double gx = picture.Y(x + 1, y) - picture.Y(x - 1, y);
      const double gy = picture.Y(x, y + 1) - picture.Y(x, y - 1);
      energy += gx * gx + gy * gy;
    }
  }
  return energy;
}

// Energy of the luminance between two box means (a band-pass): blotches of `inner`..`outer` pixels.
double BandEnergy(const Picture& picture, Rect r, int32_t inner, int32_t outer) {
  auto box = [&](int32_t x, int32_t y, int32_t radius) {
    double sum = 0;
    for (int32_t dy = -radius; dy <= radius; ++dy) {
      for (int32_t dx = -radius; dx <= radius; ++dx) sum += picture.Y(x + dx, y + dy);
    }
    return sum / ((2 * radius + 1) * (2 * radius + 1));
  };
  double energy = 0;
  for (int32_t y = r.y0; y < r.y1; ++y) {
    for (int32_t x = r.x0; x < r.x1; ++x) {
      const double band = box(x, y, inner) - box(x, y, outer);
      energy += band * band;
    }
  }
  return energy;
}

// The luminance step across the strongest horizontal edge of every column of a region (found in `reference`):
// the mean of rows 3..5 below it minus the mean of rows 3..5 above it, summed over the columns. A blur of the edge
// leaves it as it was; a halo (a glow or a dark ring beside the edge) or a lost edge changes it.
double EdgeStep(const Picture& picture, const Picture& reference, Rect r) {
  double total = 0;
  for (int32_t x = r.x0; x < r.x1; ++x) {
    int32_t edgeRow = r.y0;
    int32_t strongest = -1;
    for (int32_t y = r.y0; y < r.y1; ++y) {
      const int32_t g = std::abs(reference.Y(x, y + 1) - reference.Y(x, y - 1));
      if (g > strongest) strongest = g, edgeRow = y;
    }
    double above = 0, below = 0;
    for (int32_t d = 3; d <= 5; ++d) {
      above += picture.Y(x, edgeRow - d);
      below += picture.Y(x, edgeRow + d);
    }
    total += std::abs(below - above) / 3.0;
  }
  return total;
}

class PortraitSmoothing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { FreeImage_Initialise(FALSE); }
  static void TearDownTestSuite() { FreeImage_DeInitialise(); }
};

void Strong(CSDKValueList& values) {
  values.FindByKey(FourCC("stvN"))->SetValue(20);
  values.FindByKey(FourCC("stvO"))->SetValue(20);
  values.FindByKey(FourCC("stvP"))->SetValue(20);
  values.FindByKey(FourCC("stvB"))->SetValue(40);
}

TEST_F(PortraitSmoothing, SkinSmoothedEdgesKept) {
  const Picture before = LoadPortrait();
  ASSERT_EQ(before.width, 512);
  ASSERT_EQ(before.height, 512);
  const std::vector<int32_t> skin = SkinMask(before);
  SavePicture(before, "portrait_before.png");
  SavePicture(before, "portrait_before_face.png", 4, kFaceCrop);
  SavePicture(before, "portrait_before_helmet.png", 4, kHelmetCrop);
  Picture maskPicture = before;
  for (int32_t y = 0; y < before.height; ++y) {
    for (int32_t x = 0; x < before.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        maskPicture.At(x, y)[c] = static_cast<uint8_t>(skin[(y / 2) * (before.width / 2) + x / 2]);
      }
    }
  }
  SavePicture(maskPicture, "portrait_skin_mask.png");

  struct Case {
    const char* name;
    void (*change)(CSDKValueList&);
    bool skinMask;
    double cheekAtMost;  // band energy of skin blotches, after / before
  };
  const Case cases[] = {
      {"default", nullptr, true, 0.85},
      {"strong", Strong, true, 0.75},
      {"default_full_mask", nullptr, false, 0.75},
      {"strong_full_mask", Strong, false, 0.55},
  };
  for (const Case& c : cases) {
    const Picture after = Smooth(
        before, c.change ? c.change : [](CSDKValueList&) {}, c.skinMask ? skin : std::vector<int32_t>{});
    SavePicture(after, std::string("portrait_") + c.name + ".png");
    SavePicture(after, std::string("portrait_") + c.name + "_face.png", 4, kFaceCrop);
    SavePicture(after, std::string("portrait_") + c.name + "_helmet.png", 4, kHelmetCrop);
    const double cheek = BandEnergy(after, kCheek, 1, 3) / BandEnergy(before, kCheek, 1, 3);
    const double eye = GradientEnergy(after, kEye) / GradientEnergy(before, kEye);
    const double helmet = GradientEnergy(after, kHelmetEdge) / GradientEnergy(before, kHelmetEdge);
    const double eyeStep = EdgeStep(after, before, kEye) / EdgeStep(before, before, kEye);
    const double helmetStep = EdgeStep(after, before, kHelmetEdge) / EdgeStep(before, before, kHelmetEdge);
    RecordProperty(std::string(c.name) + "_cheek_band", std::to_string(cheek));
    RecordProperty(std::string(c.name) + "_eye_gradient", std::to_string(eye));
    RecordProperty(std::string(c.name) + "_helmet_gradient", std::to_string(helmet));
    RecordProperty(std::string(c.name) + "_eye_step", std::to_string(eyeStep));
    RecordProperty(std::string(c.name) + "_helmet_step", std::to_string(helmetStep));
    // Skin blotches fade clearly.
    EXPECT_LT(cheek, c.cheekAtMost) << c.name;
    if (c.skinMask) {
      // Outside the skin the picture keeps every edge.
      EXPECT_NEAR(helmet, 1.0, 0.02) << c.name;
      EXPECT_NEAR(helmetStep, 1.0, 0.01) << c.name;
    } else {
      // Smoothed everywhere, the rim keeps its step: it is softened at the half-size level, which the recombination
      // does not steer by edges, but neither lost nor ringed by a halo.
      EXPECT_NEAR(helmetStep, 1.0, 0.12) << c.name;
    }
    // The eye keeps its contrast; fine eye detail at the half-size level is softened with the skin around it.
    EXPECT_GT(eyeStep, 0.65) << c.name;
    EXPECT_LT(eyeStep, 1.05) << c.name;
  }
}

// Run by hand, outside the build's test runner (no VL_TEST_OUTPUT), the pictures go to the temporary folder, never
// into the folder the binary was started from.
TEST(PortraitSmoothingPictures, WithoutAnOutputFolderGoToTheTemporaryFolder) {
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("portrait_pictures_" + std::to_string(::getpid()));
  const std::filesystem::path started = scratch / "started", temporary = scratch / "temporary";
  std::filesystem::create_directories(started);
  std::filesystem::create_directories(temporary);
  // The environment and the working folder as they were, whatever the test's outcome.
  struct Restored {
    std::filesystem::path folder = std::filesystem::current_path();
    std::optional<std::string> output = Variable("VL_TEST_OUTPUT"), tmpdir = Variable("TMPDIR");
    static std::optional<std::string> Variable(const char* name) {
      const char* value = std::getenv(name);
      return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Set(const char* name, const std::optional<std::string>& value) {
      if (value)
        ::setenv(name, value->c_str(), 1);
      else
        ::unsetenv(name);
    }
    ~Restored() {
      std::filesystem::current_path(folder);
      Set("VL_TEST_OUTPUT", output);
      Set("TMPDIR", tmpdir);
    }
  } restored;
  ::unsetenv("VL_TEST_OUTPUT");
  ::setenv("TMPDIR", temporary.c_str(), 1);
  std::filesystem::current_path(started);
  Picture picture;
  picture.width = picture.height = 2;
  picture.rgb.assign(12, 128);
  SavePicture(picture, "portrait_probe.png");
  EXPECT_TRUE(std::filesystem::is_empty(started));
  EXPECT_TRUE(std::filesystem::exists(temporary / "portrait_probe.png"));
  std::filesystem::current_path(restored.folder);
  std::filesystem::remove_all(scratch);
}

}  // namespace
}  // namespace VLAPIEX
