// The console and the filter module in one host: the filter's recorded New Document and New Layer runs become
// outputs equal to the filter's own runs with each preset, the console's Run Preset changes the document as the
// filter run with that preset does, and its Open Filter opens the filter's window with the preset applied.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/testing/settings_root.h"
#include "console/console_outputs.h"
#include "console/testing/console_in_host.h"
#include "console/testing/filter_presets.h"
#include "host/image_files.h"

namespace {

using namespace console_testing;
using vl::host::Descriptor;
using vl::host::Document;
using vl::host::Host;
using vl::host::Plane;

constexpr char kFilter[] = "Velourette 3...";
constexpr char kConsoleName[] = "Quillmoren Plug-in Console...";

// The face of the test portrait, at the filter's smallest size.
Document Portrait() {
  std::string error;
  std::optional<Document> file =
      vl::host::LoadDocument(std::filesystem::path(VL_TESTDATA_DIR) / "portrait.png", {}, error);
  EXPECT_TRUE(file) << error;
  constexpr int kSide = 256;
  Document portrait("portrait", vl::host::ColorMode::kRgb, 8, kSide, kSide);
  vl::host::Layer layer = portrait.MakeLayer("Background", 0, false);
  if (file) {
    const vl::host::Layer& whole = file->Layers()[0];
    const int left = (file->Width() - kSide) / 2;
    const int top = (file->Height() - kSide) / 2;
    for (size_t plane = 0; plane < layer.channels.size(); ++plane) {
      for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) layer.channels[plane].Set(x, y, whole.channels[plane].At(left + x, top + y));
      }
    }
  }
  portrait.AddLayer(std::move(layer));
  return portrait;
}

class ConsoleWithTheFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("VL_UI_BACKEND", "headless", 1);
    soft_ = FilterPresets::DocumentOf(filter_.Save(u"Soft", u"Mine", 4));
    strong_ = FilterPresets::DocumentOf(filter_.Save(u"Strong", u"Mine", 20));
  }
  static std::unique_ptr<Host> MakeHost(vl::host::HostOptions options = {}) {
    return console_testing::MakeHost({VL_CONSOLE_MODULE, VL_FILTER_MODULE}, Portrait(), std::move(options));
  }
  // The portrait's layer after the filter alone played with the preset document, as the console plays it.
  static std::vector<Plane> FilteredWith(const std::string& document) {
    auto host = console_testing::MakeHost({VL_FILTER_MODULE}, Portrait());
    const Descriptor played = ConsoleRun(document);
    EXPECT_EQ(host->Play(EventOf(*host, kFilter), &played, kPlayOptionSilent, nullptr), 0) << host->Error();
    return host->CurrentDocument()->Layers()[0].channels;
  }

  vl::testing::ScopedSettingsRoot root_;
  FilterPresets filter_;
  std::string soft_;
  std::string strong_;
};

TEST_F(ConsoleWithTheFilterTest, NewDocumentsHoldTheFiltersRunWithEachPreset) {
  auto host = MakeHost();
  const std::vector<Plane> photo = host->CurrentDocument()->Layers()[0].channels;
  const Descriptor recorded = RecordedRun(kOutputNewDocument, soft_ + '\0' + strong_, 100);
  ASSERT_EQ(host->Play(EventOf(*host, kFilter), &recorded, kPlayOptionSilent, nullptr), 0) << host->Error();
  auto& documents = host->Documents();
  ASSERT_EQ(documents.size(), 3u);
  EXPECT_EQ(host->CurrentDocument(), documents[0].get());
  EXPECT_EQ(documents[0]->Layers()[0].channels, photo) << "the photo's own layer stays as it was";
  EXPECT_EQ(documents[1]->Name(), "Soft");
  EXPECT_EQ(documents[2]->Name(), "Strong");
  const std::vector<Plane> soft = FilteredWith(soft_);
  const std::vector<Plane> strong = FilteredWith(strong_);
  EXPECT_NE(soft, photo);
  EXPECT_NE(soft, strong);
  EXPECT_EQ(documents[1]->Layers()[0].channels, soft);
  EXPECT_EQ(documents[2]->Layers()[0].channels, strong);
  ExpectWellBehaved(*host);
}

// A preset document cut short is refused by the filter; the console goes on with the others and, without a
// display, could say so in no window: the host names the failed step.
TEST_F(ConsoleWithTheFilterTest, APresetTheFilterRefusesIsNamedByTheHostAndTheOthersStillRun) {
  auto host = MakeHost();
  const std::string cut = strong_.substr(0, strong_.size() / 2);
  const Descriptor recorded = RecordedRun(kOutputNewDocument, soft_ + '\0' + cut, 100);
  ASSERT_EQ(host->Play(EventOf(*host, kFilter), &recorded, kPlayOptionSilent, nullptr), 0) << host->Error();
  ASSERT_EQ(host->Documents().size(), 3u);
  EXPECT_EQ(host->Documents()[1]->Layers()[0].channels, FilteredWith(soft_));
  ASSERT_EQ(host->FailedModuleEvents().size(), 1u);
  const std::string why = "Velourette 3...: ended with the result -30100 (bad parameters)";
  EXPECT_EQ(host->FailedModuleEvents()[0], "an event played by " + std::string(kConsoleName) + " failed: " + why);
  // The refused preset's document is saved as it was made, a copy of the photo: it carries why.
  EXPECT_EQ(host->Documents()[2]->Layers()[0].channels, host->Documents()[0]->Layers()[0].channels);
  EXPECT_EQ(host->Documents()[2]->Layers()[0].failedFilter, why);
  EXPECT_EQ(host->Documents()[1]->Layers()[0].failedFilter, "");
  EXPECT_EQ(host->Documents()[0]->Layers()[0].failedFilter, "");

  // As new layers (each made above the photo's): the refused preset's layer, moved up by the one made after it,
  // carries why. One host at a time: the module, loaded once, serves the one that started it.
  host.reset();
  auto layered = MakeHost();
  const Descriptor layers = RecordedRun(kOutputNewLayer, soft_ + '\0' + cut + '\0' + strong_, 100);
  ASSERT_EQ(layered->Play(EventOf(*layered, kFilter), &layers, kPlayOptionSilent, nullptr), 0) << layered->Error();
  const Document& document = *layered->CurrentDocument();
  ASSERT_EQ(document.Layers().size(), 4u);
  for (std::size_t index : {0u, 1u, 3u}) EXPECT_EQ(document.Layers()[index].failedFilter, "") << index;
  EXPECT_EQ(document.Layers()[2].failedFilter, why);
  EXPECT_EQ(document.Layers()[2].channels, document.Layers()[0].channels);
}

TEST_F(ConsoleWithTheFilterTest, ANewLayerHoldsTheFiltersRunAtTheChosenOpacity) {
  auto host = MakeHost();
  const std::vector<Plane> photo = host->CurrentDocument()->Layers()[0].channels;
  const Descriptor recorded = RecordedRun(kOutputNewLayer, soft_, 50);
  ASSERT_EQ(host->Play(EventOf(*host, kFilter), &recorded, kPlayOptionSilent, nullptr), 0) << host->Error();
  const Document& document = *host->CurrentDocument();
  ASSERT_EQ(document.Layers().size(), 2u);
  EXPECT_EQ(document.CurrentLayerIndex(), 0);
  EXPECT_EQ(document.Layers()[0].channels, photo);
  EXPECT_EQ(document.Layers()[1].name, "Soft");
  EXPECT_EQ(document.Layers()[1].opacity, 50.0);
  EXPECT_EQ(document.Layers()[1].channels, FilteredWith(soft_));
  ExpectWellBehaved(*host);
}

TEST_F(ConsoleWithTheFilterTest, RunPresetChangesTheDocumentAsTheFilterWithThatPresetDoes) {
  const DialogPoints points = PointsOfTheDialog(u"Strong");
  ASSERT_NE(points.presetRow.y, 0);
  vl::host::HostOptions options;
  options.windowScript = ClickLine(points.presetRow) + ClickLine(points.runPreset) + "300 key escape\n";
  auto host = MakeHost(options);
  ASSERT_EQ(host->Play(host->TypeIdOf(kConsoleEventId), nullptr, kPlayOptionDisplay, nullptr), 0) << host->Error();
  EXPECT_EQ(ConsolePlays(*host, kFilter), (std::vector<ConsolePlay>{{strong_, 1, kPlayOptionSilent}}));
  EXPECT_EQ(host->CurrentDocument()->Layers()[0].channels, FilteredWith(strong_));
  ExpectWellBehaved(*host);
}

// New Layer chosen in the filter's window (played here, as a script would): OK leaves the photo's layer alone and
// the console puts the run's result on a new layer above it.
TEST_F(ConsoleWithTheFilterTest, NewLayerInTheFiltersWindowEndsOnANewLayer) {
  vl::host::HostOptions options;
  options.windowScripts[kFilter] = "2000 key enter\n";
  auto host = MakeHost(options);
  const std::vector<Plane> photo = host->CurrentDocument()->Layers()[0].channels;
  Descriptor played;
  played.Put(kKeyOutputMode, int32_t{kOutputNewLayer});
  Descriptor recorded;
  ASSERT_EQ(host->Play(EventOf(*host, kFilter), &played, kPlayOptionDisplay, &recorded), 0) << host->Error();
  const vl::host::RawData* settings = vl::host::FindValue<vl::host::RawData>(recorded, kKeyPresetData);
  ASSERT_NE(settings, nullptr);
  const Document& document = *host->CurrentDocument();
  ASSERT_EQ(document.Layers().size(), 2u);
  EXPECT_EQ(document.CurrentLayerIndex(), 0);
  EXPECT_EQ(document.Layers()[0].channels, photo);
  EXPECT_EQ(document.Layers()[1].opacity, 100.0);
  const std::vector<Plane> result = FilteredWith(std::string(settings->bytes.begin(), settings->bytes.end()));
  EXPECT_NE(result, photo);
  EXPECT_EQ(document.Layers()[1].channels, result);
  ExpectWellBehaved(*host);
}

// The filter's window, opened from the console, starts with the preset: OK there gives the preset's result (a run
// on the same layer, which makes no further output); Cancel leaves the document as it was and is no error.
TEST_F(ConsoleWithTheFilterTest, OpenFilterOpensTheFiltersWindowWithThePresetApplied) {
  const DialogPoints points = PointsOfTheDialog(u"Strong");
  ASSERT_NE(points.presetRow.y, 0);
  struct Case {
    const char* filterWindowKey;
    size_t filterRunsDone;
    std::vector<Plane> expected;
  };
  const Case cases[] = {{"enter", 1, FilteredWith(strong_)}, {"escape", 0, Portrait().Layers()[0].channels}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filterWindowKey);
    vl::host::HostOptions options;
    options.windowScripts[kConsoleName] =
        ClickLine(points.presetRow) + ClickLine(points.openFilter) + "300 key escape\n";
    options.windowScripts[kFilter] = std::string("2000 key ") + c.filterWindowKey + "\n";
    auto host = MakeHost(options);
    ASSERT_EQ(host->Play(host->TypeIdOf(kConsoleEventId), nullptr, kPlayOptionDisplay, nullptr), 0) << host->Error();
    const std::vector<ConsolePlay> plays = ConsolePlays(*host, kFilter);
    ASSERT_EQ(plays.size(), c.filterRunsDone);
    if (!plays.empty()) {
      EXPECT_EQ(plays[0].options, kPlayOptionDisplay);
    }
    EXPECT_EQ(host->Documents().size(), 1u);
    ASSERT_EQ(host->CurrentDocument()->Layers().size(), 1u);
    EXPECT_EQ(host->CurrentDocument()->Layers()[0].channels, c.expected);
    ExpectWellBehaved(*host);
  }
}

}  // namespace
