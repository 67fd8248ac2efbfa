// The outputs of a filter run that the host reported with an output mode: one new layer (at the recorded
// opacity) or one new document per preset document the run carries, each made from the layer or document that was
// current when the run was reported, filtered by playing the filter's event with that preset alone, and the
// original selected again after each. A failed step shows its error and the run goes on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CConsoleHost;

// Output modes of a recorded run ('pdOu').
inline constexpr int32_t kOutputNewLayer = 1;
inline constexpr int32_t kOutputNewDocument = 2;

struct RecordedFilterRun {
  std::string eventId;     // the filter's event, played again for each preset
  int32_t outputMode = 0;  // kOutputNewLayer, kOutputNewDocument or another value, which makes nothing
  std::string presetData;  // 'pdRw': preset documents separated by zero bytes
  std::optional<int32_t> layerOpacity;  // 'pdNo', percent, when recorded
};

void MakeConsoleOutputs(const RecordedFilterRun& run, CConsoleHost& host);

// The preset documents of the data in order: the texts between zero bytes. Empty ones are left out: played, they
// would make an output with whatever settings the filter used last.
std::vector<std::string_view> SplitPresetDocuments(std::string_view data);

// Preset documents cross the host as one byte per UTF-16 unit: the unit's low byte, and back as Latin-1.
std::u16string WidenPresetBytes(std::string_view bytes);
std::string NarrowPresetText(std::u16string_view text);

// The name a preset document gives itself (its hwv:Name element), as bytes; empty when it has none.
std::string PresetDocumentName(std::string_view document);
