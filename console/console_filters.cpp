/*
 * Keeps the chooser's one filter in a fixed table and a module-wide pointer to the filter being
 * managed. Setting that pointer also sets or clears the default product folders, so settings paths
 * follow the chosen filter. Recording events are matched by exact comparison against four fixed
 * ids.
 */
#include "console/console_filters.h"

#include <array>

#include "app/generic_file.h"

namespace {

constexpr std::array<ConsoleFilter, 1> kFilters{{
    {1, u"Velourette 3", kVelouretteEventId, u"VL3", u"3.0"},
}};

const ConsoleFilter* currentFilter = nullptr;

}  // namespace

bool IsRecordingFilterEvent(std::string_view stringId) {
  for (const char* id : {kOlderVelouretteEventId, kVelouretteEventId, kThirdFilterEventId, kFourthFilterEventId}) {
    if (stringId == id) return true;
  }
  return false;
}

std::span<const ConsoleFilter> ConsoleFilters() { return kFilters; }

const ConsoleFilter* FindConsoleFilter(int32_t value) {
  for (const ConsoleFilter& filter : kFilters) {
    if (filter.value == value) return &filter;
  }
  return nullptr;
}

void SetCurrentConsoleFilter(const ConsoleFilter* filter) {
  currentFilter = filter;
  if (filter) {
    SetDefaultProductFolders(SettingsProductFolders{filter->productFolder, filter->versionFolder});
  } else {
    SetDefaultProductFolders(std::nullopt);
  }
}

const ConsoleFilter* GetCurrentConsoleFilter() { return currentFilter; }
