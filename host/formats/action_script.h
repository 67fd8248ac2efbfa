// Scripts: the events a user played (those the host's user played, not those modules played on their own), saved
// as text and replayed on other documents, with the dialogs they were played with or silently. The text:
//   vl-host script 1
//   event "5f0c7a52-1d3e-4b8a-9c61-7e2f40a9b3d1" dialog
//     'tile' integer 256
//   end
//   event 'Dplc' silent
//     ...
//   end
// An event is named by its string id in double quotes when it has one, else by its code; then "dialog" or
// "silent"; its descriptor's items follow in the form of descriptor_text.h. Lines starting with # are comments.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/formats/descriptor.h"

namespace vl::host {

struct ScriptEvent {
  std::variant<HostCode, std::string> event;
  Descriptor descriptor;
  std::int32_t options = 2;
};

std::string ScriptText(const std::vector<ScriptEvent>& events);
std::optional<std::vector<ScriptEvent>> ParseScript(std::string_view text, std::string& error);

bool SaveScript(const std::vector<ScriptEvent>& events, const std::filesystem::path& file, std::string& error);
std::optional<std::vector<ScriptEvent>> LoadScript(const std::filesystem::path& file, std::string& error);

}  // namespace vl::host
