// The filters the console knows: the events of the filters whose recorded runs it turns into new layers or
// documents, and the one filter whose presets its dialog manages and plays, with the folders of its settings.
// The filter being managed is module-wide: choosing it points every settings path the module makes at that
// filter's own settings, so that the console lists and changes the very presets and preferences the filter uses.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The scope string ids of the events of the filters that record an output mode and their preset documents.
inline constexpr char kOlderVelouretteEventId[] = "a2e95f03-81b6-4c7d-9e24-6f1a0c3d5b87";
inline constexpr char kVelouretteEventId[] = "3C1B8E40-5A7D-4F12-8C63-0B9D2E4A7F15";
inline constexpr char kThirdFilterEventId[] = "5b7d1e92-c04a-4f36-8a51-d2c7e9046b13";
inline constexpr char kFourthFilterEventId[] = "e3f60a14-9c25-4b8e-c7d0-24b8c6f2e049";
// The console's own event, which the host plays to run its dialog.
inline constexpr char kConsoleEventId[] = "6D0F2B91-C4E7-4A58-B1D3-27E5F08C9A46";

// True for the string id of one of the four filter events, compared byte for byte.
bool IsRecordingFilterEvent(std::string_view stringId);

struct ConsoleFilter {
  int32_t value;              // the chooser's value for it
  const char16_t* title;      // the chooser's text
  const char* eventId;        // the event the console plays with a preset
  const char16_t* productFolder;  // its settings lie in Quillmoren/<product>/<version>
  const char16_t* versionFolder;
};

// The chooser's items, in order.
std::span<const ConsoleFilter> ConsoleFilters();
// The filter of a chooser value; null for a value no filter has.
const ConsoleFilter* FindConsoleFilter(int32_t value);

// The filter being managed, or null; setting it (null clears it) sets the settings paths' default product folders.
void SetCurrentConsoleFilter(const ConsoleFilter* filter);
const ConsoleFilter* GetCurrentConsoleFilter();
