// The whole image path on a real photo: the committed portrait goes through the filter function as a host would
// hand it over (in memory), is started (face detection, automatic skin tone, automatic mask) and rendered with
// every built-in preset. The results go under VL_TEST_OUTPUT as PNGs for a person to look at. On the sitter's
// cheek the fine texture must drop clearly, around the eye the edges must stay, and away from the face the
// picture must barely change: a mask that covers everything, or none, or colour channels out of order, break
// one of these.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text/utf.h"
#include "processing/scale_down_bilinear_processor.h"
#include "retouch/mask/show_mask_params.h"
#include "retouch/engine/testing/memory_application.h"
#include "portrait_support.h"

namespace {

using vl::testing::CMemoryApplication;
using vl::testing::MemoryPicture;

using vl::testing::GradientEnergy;
using vl::testing::Luma;
using vl::testing::Rect;

// Regions of the 512 x 512 portrait.
constexpr Rect kCheek = {248, 122, 268, 142};  // the sitter's left cheek, below the eye
constexpr Rect kEye = {234, 92, 258, 108};     // the sitter's left eye
constexpr Rect kFace = {160, 40, 310, 220};    // the head with a margin
constexpr Rect kHelmetEdge = {340, 338, 420, 366};  // the upper rim of the helmet against the dark background
// The studio backdrop: left of the head, right of it above the model shuttle, and right of the shuttle.
constexpr Rect kBackdrop[] = {{105, 5, 150, 60}, {300, 5, 370, 60}, {470, 100, 510, 250}};

MemoryPicture LoadPortrait() { return vl::testing::LoadPicture(vl::testing::TestData("portrait.png")); }

void SavePicture(const MemoryPicture& picture, const std::string& name, int32_t zoom = 1, Rect crop = {0, 0, 0, 0}) {
  vl::testing::WriteRgbPng(picture, vl::testing::TestOutput("engine", name), zoom, crop);
}

// Energy of the luminance between box means of radius 1 and 3: the skin's blotches and pores.
double TextureEnergy(const MemoryPicture& picture, const Rect& r) {
  auto box = [&](int32_t x, int32_t y, int32_t radius) {
    double sum = 0;
    for (int32_t dy = -radius; dy <= radius; ++dy) {
      for (int32_t dx = -radius; dx <= radius; ++dx) sum += Luma(picture, x + dx, y + dy);
    }
    return sum / ((2 * radius + 1) * (2 * radius + 1));
  };
  double energy = 0;
  for (int32_t y = r.y0; y < r.y1; ++y) {
    for (int32_t x = r.x0; x < r.x1; ++x) {
      const double band = box(x, y, 1) - box(x, y, 3);
      energy += band * band;
    }
  }
  return energy;
}

// Mean absolute change per channel of the pixels outside the face.
double MeanChangeOutside(const MemoryPicture& before, const MemoryPicture& after, const Rect& face) {
  double sum = 0;
  int64_t count = 0;
  for (int32_t y = 0; y < before.height; ++y) {
    for (int32_t x = 0; x < before.width; ++x) {
      if (face.Contains(x, y)) continue;
      for (int c = 0; c < 3; ++c) sum += std::abs(int32_t{before.At(x, y)[c]} - after.At(x, y)[c]);
      count += 3;
    }
  }
  return sum / static_cast<double>(count);
}

std::string FileName(const std::u16string& name) {
  std::string file;
  for (char c : vl::text::Utf16ToUtf8(name)) file += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return file;
}

struct Measures {
  double cheek = 0;    // texture on the cheek, after / before
  double eye = 0;      // gradient energy around the eye, after / before
  double helmet = 0;   // gradient energy on the helmet's rim, after / before
  double outside = 0;  // mean change per channel away from the face
  double backdrop = 0; // mean change per channel on the backdrop
};

Measures Measure(const MemoryPicture& before, const MemoryPicture& after) {
  Measures m;
  m.cheek = TextureEnergy(after, kCheek) / TextureEnergy(before, kCheek);
  m.eye = GradientEnergy(after, kEye) / GradientEnergy(before, kEye);
  m.helmet = GradientEnergy(after, kHelmetEdge) / GradientEnergy(before, kHelmetEdge);
  m.outside = MeanChangeOutside(before, after, kFace);
  m.backdrop = vl::testing::MeanChange(before, after, {std::begin(kBackdrop), std::end(kBackdrop)});
  return m;
}

// Regions of the portrait for the skin mask, each one or more boxes.
struct Region {
  const char* name;
  std::vector<Rect> boxes;
  double low, high;  // bounds of the mask's mean over the region
};

// The automatic mask of the default preset (the skin tone measured around the detected face) takes the cheeks and
// leaves the hair and the eyes mostly alone. The backdrop, a warm grey of the skin's own hue and lightness, differs
// from the skin in saturation only, which the mask's latitude around a face (at least 60) hardly tells apart: it
// stays below the cheeks, not far below them.
TEST(EnginePortraitTest, TheAutomaticMaskTakesTheSkinAndLeavesTheRest) {
  CMemoryApplication app;
  app.SetPicture(LoadPortrait(), 256);
  app.GetPresets()->clear();
  app.Function()->DefineBuiltInPresets(u"Built-in");
  ASSERT_TRUE(app.GetSession()->ApplyPreset(app.GetPresets()->front().GetId()));
  app.GetSession()->GetParameters()->FindByKey(FourCC("vlMn"))->SetValue(1);
  app.Function()->Start();
  ASSERT_FALSE(app.Function()->GetFaceMap().empty());
  const std::vector<double> mask = vl::testing::PreviewSmoothingMask(app);
  ASSERT_EQ(mask.size(), 512u * 512u);
  const Region regions[] = {
      {"cheeks", {{190, 110, 207, 125}, {236, 112, 255, 127}}, 0.8, 1.0},
      {"forehead", {{200, 80, 250, 87}}, 0.7, 1.0},
      {"eyes", {{193, 97, 214, 104}, {236, 99, 257, 106}}, 0.0, 0.6},
      {"hair", {{180, 20, 280, 55}, {155, 70, 178, 110}, {282, 62, 300, 110}}, 0.0, 0.5},
      {"backdrop", {std::begin(kBackdrop), std::end(kBackdrop)}, 0.0, 0.75},
  };
  for (const Region& region : regions) {
    const double mean = vl::testing::MeanOver(mask, 512, region.boxes);
    std::printf("automatic mask over the %s: %.3f\n", region.name, mean);
    EXPECT_GE(mean, region.low) << region.name;
    EXPECT_LE(mean, region.high) << region.name;
  }
}

// Every built-in preset is rendered twice: as it is and with the smoothing off. Against the unsmoothed render
// (which has the same enhancements) the smoothing must take the blotches off the cheek and leave the eye, the
// helmet and everything away from the face alone. The presets that only smooth are also held against the photo
// itself: their colours away from the face must stay.
TEST(EnginePortraitTest, EveryBuiltInPresetSmoothsTheSkinAndKeepsTheRest) {
  const MemoryPicture photo = LoadPortrait();
  ASSERT_EQ(photo.width, 512);
  ASSERT_EQ(photo.height, 512);
  SavePicture(photo, "before.png");
  SavePicture(photo, "before_face.png", 4, {170, 60, 290, 180});

  CMemoryApplication app;
  app.SetPicture(photo, 256);
  app.SetThreadPreference(4);
  app.GetPresets()->clear();
  app.Function()->DefineBuiltInPresets(u"Built-in");
  const std::vector<CPreset> presets = *app.GetPresets();
  ASSERT_EQ(presets.size(), 8u);

  auto render = [&](const CPreset& preset, bool smoothing) {
    // A preset sets only its own values: the others come from the default.
    EXPECT_TRUE(app.GetSession()->ApplyPreset(presets[0].GetId()));
    EXPECT_TRUE(app.GetSession()->ApplyPreset(preset.GetId()));
    // The automatic mask: the skin tone measured around the detected face.
    app.GetSession()->GetParameters()->FindByKey(FourCC("vlMn"))->SetValue(1);
    if (!smoothing) app.GetSession()->GetParameters()->FindByKey(FourCC("stnS"))->SetValue(0);
    app.Function()->Start();
    EXPECT_FALSE(app.Function()->GetFaceMap().empty());
    EXPECT_TRUE(app.Function()->Run(true));
    return CMemoryApplication::ReadPicture(*app.Function()->GetDestinationImage());
  };
  // The skin mask of the default preset, shown on the black matte as the preview shows it.
  for (int32_t maskMode : {1, 0}) {
    app.GetSession()->ApplyPreset(presets[0].GetId());
    app.GetSession()->GetParameters()->FindByKey(FourCC("vlMn"))->SetValue(maskMode);
    app.Function()->Start();
    if (maskMode == 0) {
      // The skin colour the mask is made of (the values the table links to the mask) at its defaults.
      CSDKValueList& parameters = *app.GetSession()->GetParameters();
      for (FourCharCode code : parameters.FindByKey(FourCC("vlMs"))->GetLinkedCodes()) {
        if (CSDKValue* value = parameters.FindByKey(code)) value->SetValue(value->GetDefault());
      }
    }
    app.GetSession()->GetParameters()->FindByKey(FourCC("vlSa"))->SetValue(2);
    app.SyncEngineValues();
    VLAPIEX::CImage* source = app.Function()->GetSourceImage();
    VLAPIEX::CImage* destination = app.Function()->GetDestinationImage();
    std::unique_ptr<VLAPIEX::CImage> half(VLAPIEX::CreateHalfSizeImage(source));
    VLAPIEX::CImageVLFilterMob& engine = *app.Engine();
    ASSERT_TRUE(engine.BuildPipeline(source, destination, half.get(), destination));
    ASSERT_TRUE(engine.CreateMask());
    ASSERT_TRUE(engine.Run());
    engine.GetControllerInUse()->Run(true, CThreadController::kNoKey);
    SavePicture(CMemoryApplication::ReadPicture(*destination), maskMode == 1 ? "mask_auto_black_matte.png" : "mask_fixed_black_matte.png");
    engine.Cancel();
    // The skin-colour membership of the same settings, as the mask view paints it.
    CSDKValueList definitions = *app.GetSession()->GetParameters();
    CSDKValueDataList values;
    values.AssignFromValues(definitions);
    VLAPIEX::RenderSkinMaskRGB(source, destination, &values, &definitions, nullptr, nullptr);
    SavePicture(CMemoryApplication::ReadPicture(*destination),
                maskMode == 1 ? "membership_auto_black_matte.png" : "membership_fixed_black_matte.png");
    app.GetSession()->GetParameters()->FindByKey(FourCC("vlSa"))->SetValue(0);
  }
  for (const CPreset& preset : presets) {
    const std::string name = FileName(preset.GetName());
    const MemoryPicture unsmoothed = render(preset, false);
    const MemoryPicture after = render(preset, true);
    SavePicture(after, "after_" + name + ".png");
    SavePicture(after, "after_" + name + "_face.png", 4, {170, 60, 290, 180});

    const Measures smoothing = Measure(unsmoothed, after);
    const Measures whole = Measure(photo, after);
    std::printf("%-20s smoothing: cheek %.3f eye %.3f helmet %.3f outside %.3f backdrop %.3f | against the photo: "
                "cheek %.3f outside %.3f\n",
                name.c_str(), smoothing.cheek, smoothing.eye, smoothing.helmet, smoothing.outside, smoothing.backdrop,
                whole.cheek, whole.outside);
    EXPECT_LT(smoothing.cheek, 0.85) << name;
    if (&preset == &presets.front()) {
      // With the mask on the skin the default preset keeps more of the eye's edges and changes the backdrop less
      // than a mask that takes in everything (0.81 of the eye kept, the backdrop changed by 0.74 levels).
      EXPECT_GT(smoothing.eye, 0.86) << name;
      EXPECT_LT(smoothing.backdrop, 0.73) << name;
    }
    EXPECT_GT(smoothing.eye, 0.7) << name;
    EXPECT_LT(smoothing.eye, 1.05) << name;
    EXPECT_GT(smoothing.helmet, 0.75) << name;
    EXPECT_LT(smoothing.helmet, 1.05) << name;
    EXPECT_LT(smoothing.outside, 3.0) << name;
    // The skin stays skin-coloured: red above green above blue on the cheek.
    double mean[3] = {0, 0, 0};
    for (int32_t y = kCheek.y0; y < kCheek.y1; ++y) {
      for (int32_t x = kCheek.x0; x < kCheek.x1; ++x) {
        for (int c = 0; c < 3; ++c) mean[c] += after.At(x, y)[c];
      }
    }
    EXPECT_GT(mean[0], mean[1] * 1.05) << name;
    EXPECT_GT(mean[1], mean[2] * 1.05) << name;
    const bool enhances = app.GetSession()->GetParameters()->FindByKey(FourCC("vlEe"))->GetValue() != 0;
    if (!enhances) {
      EXPECT_LT(whole.cheek, 0.85) << name;
      EXPECT_LT(whole.outside, 3.0) << name;
    }
  }
}

}  // namespace
