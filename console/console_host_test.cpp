// The console module in the host, with a stand-in for the filter that keeps the filter's descriptor contract:
// start-up and idle, the outputs of recorded runs, and the dialog driven by a window script.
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

namespace {

namespace fs = std::filesystem;
using namespace console_testing;
using vl::host::Descriptor;
using vl::host::Document;
using vl::host::Host;

constexpr char kStandIn[] = "Velourette Stand-in...";

// What the stand-in fills a layer with when it is played with a preset document of that many bytes.
uint32_t StandInGrey(const std::string& document) { return 20 + document.size() % 200; }

bool FilledWith(const Document& document, int layer, uint32_t value) {
  for (const vl::host::Plane& plane : document.Layers()[static_cast<size_t>(layer)].channels) {
    for (int y = 0; y < plane.Height(); ++y) {
      for (int x = 0; x < plane.Width(); ++x) {
        if (plane.At(x, y) != value) return false;
      }
    }
  }
  return true;
}

// A small picture whose samples differ by plane, row and column.
Document Photo() {
  Document photo("photo", vl::host::ColorMode::kRgb, 8, 32, 24);
  vl::host::Layer layer = photo.MakeLayer("Background", 0, false);
  for (size_t plane = 0; plane < layer.channels.size(); ++plane) {
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 32; ++x) layer.channels[plane].Set(x, y, static_cast<uint32_t>(x * 5 + y * 3 + plane));
    }
  }
  photo.AddLayer(std::move(layer));
  return photo;
}

class ConsoleInHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The modules' windows and message boxes, too, on the headless window system.
    ::setenv("VL_UI_BACKEND", "headless", 1);
    for (const char16_t* name : {u"Soft", u"Glow", u"Warm light"})
      documents_.push_back(FilterPresets::DocumentOf(filter_.Save(name, u"Mine")));
  }
  // The console, the stand-in and another filter that records the same keys.
  static std::unique_ptr<Host> MakeHost(vl::host::HostOptions options = {}) {
    return console_testing::MakeHost({VL_CONSOLE_MODULE, fs::path(VL_CONSOLE_TEST_MODULES) / "Standin.8bf",
                                      fs::path(VL_CONSOLE_TEST_MODULES) / "OtherStandin.8bf"},
                                     Photo(), std::move(options));
  }

  vl::testing::ScopedSettingsRoot root_;
  FilterPresets filter_;
  std::vector<std::string> documents_;  // the presets' documents as the console sends them
};

TEST_F(ConsoleInHostTest, TheFirstIdlePlaysTheConsolesEventOnceAndTheSixthEndsTheIdleNotifier) {
  auto host = MakeHost();
  const HostCode own = host->TypeIdOf(kConsoleEventId);
  auto ownPlays = [&] {
    int count = 0;
    for (const vl::host::PlayedEvent& played : host->PlayedEvents()) {
      if (played.event != own) continue;
      ++count;
      EXPECT_EQ(played.options, kPlayOptionSilent);
      EXPECT_EQ(played.descriptor.Count(), 0u);
    }
    return count;
  };
  host->Idle(1);
  EXPECT_EQ(ownPlays(), 1);
  host->Idle(4);
  EXPECT_TRUE(host->HasIdleNotifiers());
  host->Idle(1);
  EXPECT_FALSE(host->HasIdleNotifiers());
  host->Idle(3);
  EXPECT_EQ(ownPlays(), 1);
  EXPECT_EQ(host->Documents().size(), 1u) << "the console's silent run makes nothing";
  ExpectWellBehaved(*host);
}

TEST_F(ConsoleInHostTest, ARunRecordedForNewDocumentsMakesOneDocumentPerPreset) {
  auto host = MakeHost();
  const Document original = *host->CurrentDocument();
  // Three presets, the last one unnamed, and a zero byte at the end, which makes no fourth document.
  const std::string unnamed = "<hwv:Preset><hwv:stvN>1</hwv:stvN></hwv:Preset>";
  const std::string data = documents_[0] + '\0' + documents_[1] + '\0' + unnamed + '\0';
  const Descriptor recorded = RecordedRun(kOutputNewDocument, data, std::nullopt);
  ASSERT_EQ(host->Play(EventOf(*host, kStandIn), &recorded, kPlayOptionSilent, nullptr), 0) << host->Error();
  auto& documents = host->Documents();
  ASSERT_EQ(documents.size(), 4u);
  EXPECT_EQ(host->CurrentDocument(), documents[0].get()) << "the original is selected again";
  EXPECT_EQ(documents[0]->Layers()[0].channels, original.Layers()[0].channels) << "the photo itself is untouched";
  const std::vector<std::string> names = {"Soft", "Glow", "photo copy"};
  const std::vector<std::string> sent = {documents_[0], documents_[1], unnamed};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(documents[i + 1]->Name(), names[i]);
    EXPECT_TRUE(FilledWith(*documents[i + 1], 0, StandInGrey(sent[i])));
  }
  EXPECT_EQ(ConsolePlays(*host, kStandIn),
            (std::vector<ConsolePlay>{{documents_[0], 1, kPlayOptionSilent},
                                      {documents_[1], 1, kPlayOptionSilent},
                                      {unnamed, 1, kPlayOptionSilent}}));
  ExpectWellBehaved(*host);
}

TEST_F(ConsoleInHostTest, ARunRecordedForNewLayersMakesOneLayerPerPresetAtTheOpacity) {
  struct Case {
    const char* name;
    int32_t opacity;
    double layerOpacity;  // what the new layers get
  };
  // An opacity the host refuses fails that step alone: the layers are still made and filtered.
  const Case cases[] = {{"half", 50, 50.0}, {"refused by the host", 150, 100.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto host = MakeHost();
    const vl::host::Layer background = host->CurrentDocument()->Layers()[0];
    const Descriptor recorded = RecordedRun(kOutputNewLayer, documents_[0] + '\0' + documents_[2], c.opacity);
    ASSERT_EQ(host->Play(EventOf(*host, kStandIn), &recorded, kPlayOptionSilent, nullptr), 0);
    ASSERT_EQ(host->Documents().size(), 1u);
    const Document& photo = *host->CurrentDocument();
    ASSERT_EQ(photo.Layers().size(), 3u);
    EXPECT_EQ(photo.CurrentLayerIndex(), 0) << "the original layer is selected again";
    EXPECT_EQ(photo.Layers()[0].channels, background.channels);
    // Each copy goes above the current layer, which is the original again after every preset.
    EXPECT_EQ(photo.Layers()[1].name, "Warm light");
    EXPECT_EQ(photo.Layers()[2].name, "Soft");
    EXPECT_TRUE(FilledWith(photo, 2, StandInGrey(documents_[0])));
    EXPECT_TRUE(FilledWith(photo, 1, StandInGrey(documents_[2])));
    EXPECT_EQ(photo.Layers()[1].opacity, c.layerOpacity);
    EXPECT_EQ(photo.Layers()[2].opacity, c.layerOpacity);
    ExpectWellBehaved(*host);
  }
}

TEST_F(ConsoleInHostTest, OtherEventsMakeNothing) {
  auto host = MakeHost();
  Descriptor withoutMode;
  withoutMode.Put(kKeyPresetData, Bytes(documents_[0]));
  const Descriptor currentLayer = RecordedRun(0, documents_[0], 50);
  const Descriptor recorded = RecordedRun(kOutputNewDocument, documents_[0], std::nullopt);
  EXPECT_EQ(host->Play(EventOf(*host, kStandIn), &withoutMode, kPlayOptionSilent, nullptr), 0);
  EXPECT_EQ(host->Play(EventOf(*host, kStandIn), &currentLayer, kPlayOptionSilent, nullptr), 0);
  EXPECT_EQ(host->Play(EventOf(*host, "Other Stand-in..."), &recorded, kPlayOptionSilent, nullptr), 0);
  EXPECT_EQ(host->Documents().size(), 1u);
  EXPECT_EQ(host->CurrentDocument()->Layers().size(), 1u);
  EXPECT_TRUE(ConsolePlays(*host, kStandIn).empty());
  ExpectWellBehaved(*host);
}

TEST_F(ConsoleInHostTest, ThePresetButtonsOfTheDialogPlayTheFilterWithThePreset) {
  const DialogPoints points = PointsOfTheDialog(u"Glow");
  ASSERT_NE(points.presetRow.y, 0) << "the preset is listed";
  vl::host::HostOptions options;
  options.windowScript =
      ClickLine(points.presetRow) + ClickLine(points.runPreset) + ClickLine(points.openFilter) + "300 key escape\n";
  auto host = MakeHost(options);
  ASSERT_EQ(host->Play(host->TypeIdOf(kConsoleEventId), nullptr, kPlayOptionDisplay, nullptr), 0) << host->Error();
  // Run Preset plays the filter silently, Open Filter with its dialog; the console stays open between them.
  EXPECT_EQ(ConsolePlays(*host, kStandIn),
            (std::vector<ConsolePlay>{{documents_[1], 1, kPlayOptionSilent}, {documents_[1], 1, kPlayOptionDisplay}}));
  ASSERT_EQ(host->Documents().size(), 1u);
  EXPECT_TRUE(FilledWith(*host->CurrentDocument(), 0, StandInGrey(documents_[1])));
  ExpectWellBehaved(*host);
}

}  // namespace
