// The console module in the host, with a stand-in for the filter that keeps the filter's descriptor contract:
// start-up and idle, the outputs of recorded runs, and the dialog driven by a window script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/testing/settings_root.h"
#include "console/console_filters.h"
#include "console/console_outputs.h"
#include "console/quillmoren_console_dlg.h"
#include "console/testing/filter_presets.h"
#include "console/testing/recording_console_host.h"
#include "controls/dpi_scale.h"
#include "filterui/presetdialogs/preset_tree.h"
#include "host/host.h"
#include "platform/gfx/display.h"
#include "platform/ui/headless_backend.h"

namespace {

namespace fs = std::filesystem;
using vl::host::Descriptor;
using vl::host::Document;
using vl::host::Host;
using vl::host::RawData;

constexpr HostCode kOutput = HOST_CODE('p', 'd', 'O', 'u');
constexpr HostCode kDocuments = HOST_CODE('p', 'd', 'R', 'w');
constexpr HostCode kOpacity = HOST_CODE('p', 'd', 'N', 'o');
constexpr HostCode kConsoleRun = HOST_CODE('c', 'n', 'R', 'n');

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

class ConsoleInHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The modules' windows and message boxes, too, on the headless window system.
    ::setenv("VL_UI_BACKEND", "headless", 1);
    for (const char16_t* name : {u"Soft", u"Glow", u"Warm light"})
      documents_.push_back(console_testing::FilterPresets::DocumentOf(filter_.Save(name, u"Mine")));
  }

  // A host with the console, the stand-in and the other filter, and a document of two patterned rows.
  std::unique_ptr<Host> MakeHost(vl::host::HostOptions options = {}) {
    auto host = std::make_unique<Host>(std::move(options));
    std::vector<vl::host::ModuleInfo> modules;
    for (const fs::path& file : {fs::path(VL_CONSOLE_MODULE), fs::path(VL_CONSOLE_TEST_MODULES) / "Standin.8bf",
                                 fs::path(VL_CONSOLE_TEST_MODULES) / "OtherStandin.8bf"}) {
      std::string error;
      auto info = vl::host::ReadModuleInfo(file, error);
      EXPECT_TRUE(info) << file << ": " << error;
      if (info) modules.push_back(std::move(*info));
    }
    std::vector<std::string> errors;
    host->AddModules(std::move(modules), errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    Document photo("photo", vl::host::ColorMode::kRgb, 8, 32, 24);
    vl::host::Layer layer = photo.MakeLayer("Background", 0, false);
    for (size_t plane = 0; plane < layer.channels.size(); ++plane) {
      for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 32; ++x) layer.channels[plane].Set(x, y, static_cast<uint32_t>(x * 5 + y * 3 + plane));
      }
    }
    photo.AddLayer(std::move(layer));
    host->AddDocument(std::move(photo));
    return host;
  }
  static HostCode EventOf(Host& host, const char* name) { return *host.EventOf(*host.FindModule(name)); }
  // A run of the stand-in as the filter records it with an output mode.
  static Descriptor RecordedRun(int32_t mode, const std::string& documents, std::optional<int32_t> opacity) {
    Descriptor descriptor;
    descriptor.Put(kOutput, mode);
    descriptor.Put(kDocuments, RawData{std::vector<uint8_t>(documents.begin(), documents.end())});
    if (opacity) descriptor.Put(kOpacity, *opacity);
    return descriptor;
  }
  // The filter's events the console played, as (preset bytes, console mark).
  static std::vector<std::pair<std::string, int32_t>> ConsolePlays(Host& host) {
    std::vector<std::pair<std::string, int32_t>> plays;
    for (const vl::host::PlayedEvent& played : host.PlayedEvents()) {
      if (played.depth == 0 || played.event != EventOf(host, "Velourette Stand-in...")) continue;
      const RawData* bytes = vl::host::FindValue<RawData>(played.descriptor, kDocuments);
      const int32_t* mark = vl::host::FindValue<int32_t>(played.descriptor, kConsoleRun);
      plays.emplace_back(bytes ? std::string(bytes->bytes.begin(), bytes->bytes.end()) : "", mark ? *mark : 0);
    }
    return plays;
  }
  static void ExpectWellBehaved(Host& host) {
    host.ShutdownAutomation();
    EXPECT_TRUE(host.Faults().empty()) << host.Faults().front();
    EXPECT_EQ(host.Counters().suitesAcquired, host.Counters().suitesReleased);
  }

  vl::testing::ScopedSettingsRoot root_;
  console_testing::FilterPresets filter_;
  std::vector<std::string> documents_;  // the presets' documents as the console sends them
};

TEST_F(ConsoleInHostTest, TheFirstIdlePlaysTheConsolesEventOnceAndTheSixthEndsTheIdleNotifier) {
  auto host = MakeHost();
  std::vector<std::string> errors;
  ASSERT_TRUE(host->StartAutomation(errors)) << errors.front();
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
  std::vector<std::string> errors;
  ASSERT_TRUE(host->StartAutomation(errors));
  const Document original = *host->CurrentDocument();
  // Three presets, the last one unnamed, and a zero byte at the end, which makes no fourth document.
  const std::string unnamed = "<hwv:Preset><hwv:stvN>1</hwv:stvN></hwv:Preset>";
  const std::string data = documents_[0] + '\0' + documents_[1] + '\0' + unnamed + '\0';
  const Descriptor recorded = RecordedRun(kOutputNewDocument, data, std::nullopt);
  ASSERT_EQ(host->Play(EventOf(*host, "Velourette Stand-in..."), &recorded, kPlayOptionSilent, nullptr), 0)
      << host->Error();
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
  EXPECT_EQ(ConsolePlays(*host), (std::vector<std::pair<std::string, int32_t>>{
                                      {documents_[0], 1}, {documents_[1], 1}, {unnamed, 1}}));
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
    std::vector<std::string> errors;
    ASSERT_TRUE(host->StartAutomation(errors));
    const vl::host::Layer background = host->CurrentDocument()->Layers()[0];
    const Descriptor recorded = RecordedRun(kOutputNewLayer, documents_[0] + '\0' + documents_[2], c.opacity);
    ASSERT_EQ(host->Play(EventOf(*host, "Velourette Stand-in..."), &recorded, kPlayOptionSilent, nullptr), 0);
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
  std::vector<std::string> errors;
  ASSERT_TRUE(host->StartAutomation(errors));
  Descriptor withoutMode;
  withoutMode.Put(kDocuments, RawData{std::vector<uint8_t>(documents_[0].begin(), documents_[0].end())});
  const Descriptor currentLayer = RecordedRun(0, documents_[0], 50);
  const Descriptor recorded = RecordedRun(kOutputNewDocument, documents_[0], std::nullopt);
  EXPECT_EQ(host->Play(EventOf(*host, "Velourette Stand-in..."), &withoutMode, kPlayOptionSilent, nullptr), 0);
  EXPECT_EQ(host->Play(EventOf(*host, "Velourette Stand-in..."), &currentLayer, kPlayOptionSilent, nullptr), 0);
  EXPECT_EQ(host->Play(EventOf(*host, "Other Stand-in..."), &recorded, kPlayOptionSilent, nullptr), 0);
  EXPECT_EQ(host->Documents().size(), 1u);
  EXPECT_EQ(host->CurrentDocument()->Layers().size(), 1u);
  EXPECT_TRUE(ConsolePlays(*host).empty());
  ExpectWellBehaved(*host);
}

// Where a click lands on a control of the dialog: client pixels of the dialog, at 96 dpi as in the module.
struct DialogPoints {
  POINT presetRow;
  POINT runPreset;
  POINT openFilter;
};

DialogPoints PointsOfTheDialog(const std::u16string& presetName) {
  vl::ui::HeadlessSession session;
  vl::gfx::SetLogicalDpiOverride(96);
  DpiScaleX = DpiScaleY = 1.0f;
  console_testing::RecordingConsoleHost host;
  CQuillmorenConsoleDlg dialog(host);
  EXPECT_TRUE(dialog.Show(nullptr, u"", false));
  auto centre = [](const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; };
  DialogPoints points{};
  CPresetManagerCheckboxTreeControl& tree = *dialog.GetTree();
  tree.BuildVisibleRows();
  for (const TreeRow& row : tree.Rows()) {
    if (row.item->GetText() != presetName) continue;
    // Past the check box, on the name.
    points.presetRow = POINT{tree.GetRect().left + row.indent + 40, tree.GetRect().top + (row.top + row.bottom) / 2};
  }
  points.runPreset = centre(dialog.GetRunPresetButton()->GetRect());
  points.openFilter = centre(dialog.GetOpenFilterButton()->GetRect());
  vl::gfx::SetLogicalDpiOverride(0);
  SetCurrentConsoleFilter(nullptr);
  SetDefaultProductFolders(SettingsProductFolders{u"VL3", u"3.0"});
  return points;
}

TEST_F(ConsoleInHostTest, RunPresetInTheDialogFiltersTheDocumentAsTheFilterWithThatPresetDoes) {
  const DialogPoints points = PointsOfTheDialog(u"Glow");
  ASSERT_NE(points.presetRow.y, 0) << "the preset is listed";
  vl::host::HostOptions options;
  options.windowScript = "300 click " + std::to_string(points.presetRow.x) + " " + std::to_string(points.presetRow.y) +
                         "\n300 click " + std::to_string(points.runPreset.x) + " " +
                         std::to_string(points.runPreset.y) + "\n300 key escape\n";
  auto host = MakeHost(options);
  std::vector<std::string> errors;
  ASSERT_TRUE(host->StartAutomation(errors));
  ASSERT_EQ(host->Play(host->TypeIdOf(kConsoleEventId), nullptr, kPlayOptionDisplay, nullptr), 0) << host->Error();
  EXPECT_EQ(ConsolePlays(*host), (std::vector<std::pair<std::string, int32_t>>{{documents_[1], 1}}));
  // The filter played directly with the same preset, as the console does, on a copy of the photo.
  auto direct = MakeHost();
  Descriptor preset;
  preset.Put(kDocuments, RawData{std::vector<uint8_t>(documents_[1].begin(), documents_[1].end())});
  preset.Put(kConsoleRun, 1);
  ASSERT_EQ(direct->Play(EventOf(*direct, "Velourette Stand-in..."), &preset, kPlayOptionSilent, nullptr), 0);
  ASSERT_EQ(host->Documents().size(), 1u);
  EXPECT_EQ(host->CurrentDocument()->Layers()[0].channels, direct->CurrentDocument()->Layers()[0].channels);
  EXPECT_TRUE(FilledWith(*host->CurrentDocument(), 0, StandInGrey(documents_[1])));
  ExpectWellBehaved(*host);
}

}  // namespace
