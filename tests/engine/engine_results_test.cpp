// The engine's results pinned: the committed portrait, as 8- and 16-bit RGB and RGBA documents, goes through the
// filter function as a host hands it over, is started (face detection, automatic skin tone) and rendered: the final
// render under every built-in preset, Output Mask (the skin mask handed to the host as the layer's transparency)
// with the enhancements on and off, and the viewer's preview at 100, 50 and 25 % with no matte, on the white and
// the black matte, and after a change of the smoothing that came while another preview was under way. Every
// picture's checksum is held against the golden file of its document kind: the engine's arithmetic is integer (its
// few floating-point steps are plain IEEE operations without contraction), so the pictures are the same on every
// build, GCC or clang, of any build type, with or without the sanitizers. VL_UPDATE_GOLDEN=1 renews the golden
// files and writes every picture under VL_TEST_OUTPUT/engine/results for a person to look at; a picture that no
// longer matches is written there too.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "filterui/viewer/image_viewer.h"
#include "filterui/viewer/testing/viewer_loading.h"
#include "image/testing/image_samples.h"
#include "platform/os/testing/golden_files.h"
#include "portrait_support.h"
#include "retouch/engine/testing/memory_application.h"

namespace {

using vl::testing::CMemoryApplication;
using vl::testing::ImageSamples;
using vl::testing::MemoryPicture;

struct DocumentKind {
  const char* name;
  bool sixteenBit;
  bool alpha;
};

// Named by its name in test messages.
void PrintTo(const DocumentKind& kind, std::ostream* out) { *out << kind.name; }

constexpr DocumentKind kDocumentKinds[] = {
    {"rgb8", false, false}, {"rgba8", false, true}, {"rgb16", true, false}, {"rgba16", true, true}};

// The RGBA documents' transparency: a fully transparent band down the left edge (whose pixels keep all their
// detail), a ramp along the bottom rows, opaque elsewhere and over the whole face.
uint8_t PortraitAlpha(int32_t x, int32_t y, int32_t width) {
  if (x < 48) return 0;
  if (y >= 448) return static_cast<uint8_t>(x * 255 / (width - 1));
  return 255;
}

MemoryPicture Portrait(bool alpha) {
  const MemoryPicture rgb = vl::testing::LoadPicture(vl::testing::TestData("portrait.png"));
  if (!alpha || rgb.width == 0) return rgb;
  MemoryPicture rgba = rgb;
  rgba.channels = 4;
  rgba.pixels.resize(static_cast<size_t>(rgb.width) * rgb.height * 4);
  for (int32_t y = 0; y < rgb.height; ++y) {
    for (int32_t x = 0; x < rgb.width; ++x) {
      for (int c = 0; c < 3; ++c) rgba.At(x, y)[c] = rgb.At(x, y)[c];
      rgba.At(x, y)[3] = PortraitAlpha(x, y, rgb.width);
    }
  }
  return rgba;
}

std::string CodeText(int64_t code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((code >> shift) & 0xFF);
  return text;
}

// A picture of samples for a person: 8 bits (the high byte of 16-bit samples), R, G, B or a mask as grey.
struct ShownPicture {
  const ImageSamples& samples;
  int32_t width, height;
  mutable uint8_t pixel[3] = {0, 0, 0};
  const uint8_t* At(int32_t x, int32_t y) const {
    for (int c = 0; c < 3; ++c) {
      const uint16_t value = samples.At(x, y, samples.channels >= 3 ? c : 0);
      pixel[c] = static_cast<uint8_t>(samples.bits == 16 ? value >> 8 : value);
    }
    return pixel;
  }
};

void WriteForAPerson(const ImageSamples& samples, const std::string& name) {
  if (samples.Empty()) return;
  std::string file;
  for (char c : name) file += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  vl::testing::WriteRgbPng(ShownPicture{samples, samples.width, samples.height},
                           vl::testing::TestOutput("engine/results", file + ".png"));
}

// The results of one document kind, one line per picture: what it is, and its checksum.
class Results {
 public:
  explicit Results(std::string kind) : kind_(std::move(kind)) {}
  void Add(const std::string& what, const ImageSamples& samples) {
    EXPECT_FALSE(samples.Empty()) << kind_ << " " << what;
    lines_.push_back(what + "\t" + samples.Checksum());
    pictures_.push_back({what, samples});
  }
  // Compares with the golden file (or renews it); the pictures that differ, or all when renewing, are written.
  void Check() const {
    const std::string golden = "golden/engine/portrait_" + kind_ + ".txt";
    const std::vector<std::string> expected = vl::testing::ReadGoldenLines(golden);
    for (size_t i = 0; i < pictures_.size(); ++i) {
      if (vl::testing::UpdatingGoldenFiles() || i >= expected.size() || expected[i] != lines_[i]) {
        WriteForAPerson(pictures_[i].second, kind_ + " " + pictures_[i].first);
      }
    }
    const std::string differences = vl::testing::CompareWithGoldenLines(golden, lines_);
    EXPECT_TRUE(differences.empty()) << differences << "\n(the pictures that differ are under "
                                     << vl::testing::TestOutput("engine/results", "").string() << ")";
  }

 private:
  std::string kind_;
  std::vector<std::string> lines_;
  std::vector<std::pair<std::string, ImageSamples>> pictures_;
};

class EngineResultsTest : public ::testing::TestWithParam<DocumentKind> {
 protected:
  void SetUp() override {
    previous_ = TheApplication;
    TheApplication = &app_;
  }
  void TearDown() override { TheApplication = previous_; }

  void SetValue(const char (&code)[5], int32_t value) {
    app_.GetSession()->GetParameters()->FindByKey(FourCC(code))->SetValue(value);
  }
  // The preset applied as the preset drop-down applies it: over the default, which sets what the preset leaves.
  void ApplyPreset(int64_t id) {
    ASSERT_TRUE(app_.GetSession()->ApplyPreset(FourCC("setA")));
    ASSERT_TRUE(app_.GetSession()->ApplyPreset(id));
  }
  ImageSamples FinalRender() {
    EXPECT_TRUE(app_.Function()->Run(true));
    return vl::testing::ReadImageSamples(*app_.Function()->GetDestinationImage());
  }

  CMemoryApplication app_;
  CApplication* previous_ = nullptr;
};

TEST_P(EngineResultsTest, RendersMatchTheGoldenResults) {
  const DocumentKind kind = GetParam();
  const MemoryPicture portrait = Portrait(kind.alpha);
  ASSERT_EQ(portrait.width, 512);
  app_.SetPicture(portrait, 256);
  app_.SetSixteenBit(kind.sixteenBit);
  app_.SetThreadPreference(4);
  app_.GetPresets()->clear();
  app_.Function()->DefineBuiltInPresets(u"Built-in");
  ApplyPreset(FourCC("setA"));
  // As the window opens: the function starts on the 8-bit copy the previews are made from, finds the face and
  // measures the skin tone that the automatic mask of every render then uses.
  app_.Function()->Start();
  ASSERT_FALSE(app_.Function()->GetFaceMap().empty());
  Results results(kind.name);

  // The previews render from the 8-bit copy whatever the document's depth: a 16-bit document's previews are those
  // of the 8-bit one.
  if (!kind.sixteenBit) {
    CImageViewer viewer(nullptr, u"");
    viewer.SetRect(RECT{0, 0, 800, 600});
    ASSERT_TRUE(vl::testing::LoadIntoViewer(viewer, app_, 100));
    // One viewer through every case, as a session goes: each change must restart the preview it makes stale. The
    // last case changes the smoothing while the preview of other values is under way.
    struct PreviewCase {
      const char* name;
      int64_t preset;
      int matte;
      int64_t presetUnderWay;  // 0: none
    };
    const PreviewCase previewCases[] = {{"matte none", FourCC("setA"), 0, 0},
                                        {"matte white", FourCC("setA"), 1, 0},
                                        {"matte black", FourCC("setA"), 2, 0},
                                        {"setE, chosen while setC was under way", FourCC("setE"), 0, FourCC("setC")}};
    auto startPreview = [&](int64_t preset, int matte) {
      ApplyPreset(preset);
      SetValue("vlSa", matte);
      vl::testing::DeliverSessionValues(viewer, app_);
      viewer.UpdatePreview();
    };
    for (const int percent : {100, 50, 25}) {
      viewer.SetZoomPercent(percent, nullptr, true);
      for (const PreviewCase& c : previewCases) {
        // Queued, not run: the viewer's controller does its bookkeeping only when it runs on this thread, so the
        // preview is still under way when the next values come.
        if (c.presetUnderWay != 0) {
          startPreview(c.presetUnderWay, c.matte);
          ASSERT_TRUE(viewer.IsEngineBusy());
        }
        startPreview(c.preset, c.matte);
        viewer.GetController()->Run(true, CThreadController::kNoKey);
        const std::string what = "preview " + std::to_string(percent) + "% " + c.name;
        ASSERT_TRUE(viewer.IsPreviewComplete()) << what;
        const int level = percent == 100 ? 0 : percent == 50 ? 1 : 2;
        results.Add(what, vl::testing::ReadImageSamples(*viewer.GetAfterPyramid()->GetLevel(level)));
      }
    }
    SetValue("vlSa", 0);
    viewer.StopPreview();
  }

  const std::vector<CPreset> presets = *app_.GetPresets();
  ASSERT_EQ(presets.size(), 8u);
  for (const CPreset& preset : presets) {
    ApplyPreset(preset.GetId());
    results.Add("final " + CodeText(preset.GetId()), FinalRender());
  }

  // Output Mask: the filter module's host takes the tiles one by one, each with the skin mask as its transparency
  // (the enhancement mask while the enhancements are on, else the smoothing mask). The preset weights the
  // enhancements by the mask (Use Mask), so that the two masks differ everywhere but on the skin.
  if (kind.alpha) {
    ApplyPreset(FourCC("setH"));
    SetValue("vlMt", 1);
    SetValue("pdOu", 1);
    app_.SetWritesRenderedTiles(true);
    vl::testing::CMemoryDataProvider& host = *app_.Provider();
    host.keepsWrittenSamples = true;
    for (const int enhancements : {1, 0}) {
      SetValue("vlEe", enhancements);
      host.writtenPixels = {};
      host.writtenTransparency = {};
      EXPECT_TRUE(app_.Function()->Run(true));
      const std::string what = enhancements != 0 ? "output mask, enhancements on" : "output mask, enhancements off";
      results.Add(what + ": pixels", host.writtenPixels);
      results.Add(what + ": transparency", host.writtenTransparency);
    }
  }
  results.Check();
}

INSTANTIATE_TEST_SUITE_P(DocumentKinds, EngineResultsTest, ::testing::ValuesIn(kDocumentKinds),
                         [](const ::testing::TestParamInfo<DocumentKind>& info) { return info.param.name; });

}  // namespace
