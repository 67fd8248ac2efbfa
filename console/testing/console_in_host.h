// For the console's tests through the host: hosts with the console module and a filter module (the real filter or
// the stand-in), recorded runs as the filter records them, the filter's events the console played, and where a
// click lands on the console dialog's controls.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console_filters.h"
#include "console/host_actions.h"
#include "console/quillmoren_console_dlg.h"
#include "console/testing/recording_console_host.h"
#include "filterui/presetdialogs/preset_tree.h"
#include "host/host.h"
#include "platform/gfx/display.h"
#include "platform/ui/headless_backend.h"

namespace console_testing {

inline vl::host::RawData Bytes(const std::string& text) {
  return vl::host::RawData{std::vector<uint8_t>(text.begin(), text.end())};
}

// A host with these module files and the document, the console's modules started.
inline std::unique_ptr<vl::host::Host> MakeHost(const std::vector<std::filesystem::path>& files,
                                                vl::host::Document document, vl::host::HostOptions options = {}) {
  auto host = std::make_unique<vl::host::Host>(std::move(options));
  std::vector<vl::host::ModuleInfo> modules;
  for (const std::filesystem::path& file : files) {
    std::string error;
    auto info = vl::host::ReadModuleInfo(file, error);
    EXPECT_TRUE(info) << file << ": " << error;
    if (info) modules.push_back(std::move(*info));
  }
  std::vector<std::string> errors;
  host->AddModules(std::move(modules), errors);
  host->AddDocument(std::move(document));
  host->StartAutomation(errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  return host;
}

inline HostCode EventOf(vl::host::Host& host, const char* moduleName) {
  return *host.EventOf(*host.FindModule(moduleName));
}

// A run as the filter records it with an output mode.
inline vl::host::Descriptor RecordedRun(int32_t mode, const std::string& documents, std::optional<int32_t> opacity) {
  vl::host::Descriptor descriptor;
  descriptor.Put(kKeyOutputMode, mode);
  descriptor.Put(kKeyPresetData, Bytes(documents));
  if (opacity) descriptor.Put(kKeyLayerOpacity, *opacity);
  return descriptor;
}

// A run as the console plays it with a preset document.
inline vl::host::Descriptor ConsoleRun(const std::string& document) {
  vl::host::Descriptor descriptor;
  descriptor.Put(kKeyPresetData, Bytes(document));
  descriptor.Put(kKeyConsoleRun, 1);
  return descriptor;
}

// The filter's events a module played (the console), as (preset bytes, console mark, play option).
struct ConsolePlay {
  std::string document;
  int32_t mark = 0;
  int32_t options = 0;
  bool operator==(const ConsolePlay&) const = default;
};
inline std::vector<ConsolePlay> ConsolePlays(vl::host::Host& host, const char* filterName) {
  std::vector<ConsolePlay> plays;
  for (const vl::host::PlayedEvent& played : host.PlayedEvents()) {
    if (played.depth == 0 || played.event != EventOf(host, filterName)) continue;
    const vl::host::RawData* bytes = vl::host::FindValue<vl::host::RawData>(played.descriptor, kKeyPresetData);
    const int32_t* mark = vl::host::FindValue<int32_t>(played.descriptor, kKeyConsoleRun);
    plays.push_back({bytes ? std::string(bytes->bytes.begin(), bytes->bytes.end()) : "", mark ? *mark : 0,
                     played.options});
  }
  return plays;
}

// Ends the modules' run and checks that none misbehaved.
inline void ExpectWellBehaved(vl::host::Host& host) {
  host.ShutdownAutomation();
  EXPECT_TRUE(host.Faults().empty()) << host.Faults().front();
  EXPECT_EQ(host.Counters().suitesAcquired, host.Counters().suitesReleased);
}

// Where a click lands on a control of the console dialog: client pixels of the dialog at 96 dpi, as in the module
// on the headless window system. Measured on a dialog of this process over the same settings.
struct DialogPoints {
  POINT presetRow{};
  POINT runPreset{};
  POINT openFilter{};
};

inline DialogPoints PointsOfTheDialog(const std::u16string& presetName) {
  const std::optional<SettingsProductFolders> productFolders = GetDefaultProductFolders();
  vl::ui::HeadlessSession session;
  vl::gfx::SetLogicalDpiOverride(96);
  RecordingConsoleHost host;
  DialogPoints points;
  {
    CQuillmorenConsoleDlg dialog(host);
    EXPECT_TRUE(dialog.Show(nullptr, u"", false));
    auto centre = [](const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; };
    CPresetManagerCheckboxTreeControl& tree = *dialog.GetTree();
    tree.BuildVisibleRows();
    for (const TreeRow& row : tree.Rows()) {
      // Past the check box, on the name.
      if (row.item->GetText() != presetName) continue;
      points.presetRow = POINT{tree.GetRect().left + row.indent + 40, tree.GetRect().top + (row.top + row.bottom) / 2};
    }
    points.runPreset = centre(dialog.GetRunPresetButton()->GetRect());
    points.openFilter = centre(dialog.GetOpenFilterButton()->GetRect());
  }
  vl::gfx::SetLogicalDpiOverride(0);
  SetCurrentConsoleFilter(nullptr);
  SetDefaultProductFolders(productFolders);
  return points;
}

// A window script line that clicks the point after 300 ms.
inline std::string ClickLine(POINT point) {
  return "300 click " + std::to_string(point.x) + " " + std::to_string(point.y) + "\n";
}

}  // namespace console_testing
