// The console's host actions, built as a recorded script would build them: each makes its own references and
// descriptors, plays or gets through the action control suite, frees everything it made (the host's answer
// included) before it returns, stops at the first failing step and reports success as a boolean. Every action but
// an interactive filter run plays silently. A suite that cannot be acquired raises hostapi::CHostError out of the
// action.
#pragma once

#include <string>

#include "console/console_host.h"
#include "hostapi/action_suites.h"

// Keys of the filter's descriptor that the console reads and sends.
inline constexpr HostCode kKeyPresetData = HOST_CODE('p', 'd', 'R', 'w');
inline constexpr HostCode kKeyConsoleRun = HOST_CODE('c', 'n', 'R', 'n');
inline constexpr HostCode kKeyOutputMode = HOST_CODE('p', 'd', 'O', 'u');
inline constexpr HostCode kKeyLayerOpacity = HOST_CODE('p', 'd', 'N', 'o');

class CHostActions final : public CConsoleHost {
 public:
  bool PlayFilterEvent(const char* eventId, std::string_view presetBytes, bool interactive) override;
  bool GetCurrentLayerIndex(int32_t& index) override;
  bool GetCurrentDocumentIndex(int32_t& index) override;
  bool DuplicateCurrentLayer(int32_t documentIndex, const char* name) override;
  bool DuplicateCurrentDocument(const char* name) override;
  bool SetCurrentLayerOpacity(int32_t percent) override;
  bool SelectLayerByIndex(int32_t index) override;
  bool SelectDocument(int32_t index) override;

  // The bytes under 'pdRw'; false, with the data unchanged, when the key is missing, empty or unreadable.
  static bool ReadPresetData(ActionDescriptorRef descriptor, std::string& data);
};
