// Scripts of played events as text, saved and read.
#include "host/formats/action_script.h"

#include <fstream>
#include <sstream>

#include "host/formats/byte_reader.h"
#include "host/formats/descriptor_text.h"
#include "host/formats/written_file.h"
#include "hostapi/action_suites.h"

namespace vl::host {

namespace {

constexpr const char* kHeader = "vl-host script 1";
constexpr std::uintmax_t kScriptLimit = 256u << 20;

}  // namespace

std::string ScriptText(const std::vector<ScriptEvent>& events) {
  std::string text = std::string(kHeader) + "\n";
  for (const ScriptEvent& event : events) {
    const auto* stringId = std::get_if<std::string>(&event.event);
    text += "event " + (stringId != nullptr ? QuotedBytes(*stringId) : CodeText(std::get<HostCode>(event.event))) +
            (event.options == kPlayOptionDisplay ? " dialog\n" : " silent\n");
    WriteDescriptorText(event.descriptor, 2, text);
    text += "end\n";
  }
  return text;
}

std::optional<std::vector<ScriptEvent>> ParseScript(std::string_view text, std::string& error) {
  const auto lines = SplitLines(text);
  if (lines.empty() || lines[0] != kHeader) {
    error = std::string("line 1: not a script (it starts with \"") + kHeader + "\")";
    return std::nullopt;
  }
  // Comments and blank lines are blanked out so that line numbers in errors stay those of the file.
  std::vector<std::string_view> content(lines.begin(), lines.end());
  for (auto& line : content) {
    const std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string_view::npos || line[start] == '#') {
      line = {};
    }
  }
  DescriptorTextReader reader(content, 1);
  std::vector<ScriptEvent> events;
  std::vector<std::string> tokens;
  for (std::size_t next = 1; next < content.size();) {
    const std::size_t line = next++;
    if (!TokenizeLine(content[line], tokens, error)) {
      error = "line " + std::to_string(line + 1) + ": " + error;
      return std::nullopt;
    }
    if (tokens.empty()) {
      continue;
    }
    ScriptEvent event;
    const bool shape = tokens.size() == 3 && tokens[0] == "event" && (tokens[2] == "dialog" || tokens[2] == "silent");
    auto code = shape ? DescriptorTextReader::ParseCode(tokens[1]) : std::nullopt;
    if (!shape || (!code && tokens[1].front() != '"')) {
      error = "line " + std::to_string(line + 1) + ": expected: event <\"string id\" or 'code'> dialog|silent";
      return std::nullopt;
    }
    if (code) {
      event.event = *code;
    } else {
      event.event = tokens[1].substr(1);
    }
    event.options = tokens[2] == "dialog" ? kPlayOptionDisplay : kPlayOptionSilent;
    auto descriptor = reader.ReadItems(next, true, error);
    if (!descriptor) {
      return std::nullopt;
    }
    event.descriptor = std::move(*descriptor);
    events.push_back(std::move(event));
  }
  return events;
}

bool SaveScript(const std::vector<ScriptEvent>& events, const std::filesystem::path& file, std::string& error) {
  return WriteWholeFile(file, ScriptText(events), error);
}

std::optional<std::vector<ScriptEvent>> LoadScript(const std::filesystem::path& file, std::string& error) {
  std::error_code failure;
  const std::uintmax_t size = std::filesystem::file_size(file, failure);
  if (failure || size > kScriptLimit) {
    error = failure ? "cannot be read: " + failure.message() : "is too large for a script";
    return std::nullopt;
  }
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  if (!stream) {
    error = "cannot be read";
    return std::nullopt;
  }
  return ParseScript(text.str(), error);
}

}  // namespace vl::host
