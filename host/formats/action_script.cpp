// Scripts of played events as text, saved and read.
#include "host/formats/action_script.h"

#include <cstdio>

#include "host/formats/byte_reader.h"
#include "host/formats/descriptor_text.h"
#include "host/formats/input_file.h"
#include "host/formats/written_file.h"
#include "hostapi/action_suites.h"

namespace vl::host {

namespace {

constexpr const char* kHeader = "vl-host script 1";
// A script of many presets is a few megabytes; what it costs to play grows with it, several times over.
constexpr std::uint64_t kScriptLimit = 16u << 20;

// The first byte of the text that no script holds (a script is text: other bytes go in strings as \xHH); its line
// and column, or nothing.
std::optional<std::string> ForeignByte(std::string_view text) {
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '\n') {
      ++line;
      lineStart = at + 1;
    } else if ((byte < 0x20 && byte != '\t' && byte != '\r') || byte == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", byte);
      return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1) + ": the byte " + hex +
             ", which a script does not hold (it is text; a string writes such a byte as \\x" + (hex + 2) + ")";
    }
  }
  return std::nullopt;
}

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
  if (auto foreign = ForeignByte(text)) {
    error = *foreign;
    return std::nullopt;
  }
  const auto lines = SplitLines(text);
  // Lines may end in CR LF, as a text written on another system does: the reader takes the CR for a blank.
  std::string_view header = lines.empty() ? std::string_view() : lines[0];
  if (!header.empty() && header.back() == '\r') {
    header.remove_suffix(1);
  }
  if (header != kHeader) {
    error = std::string("line 1: not a script (a script starts with the line \"") + kHeader + "\")";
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
  auto text = ReadInputFile(file, kScriptLimit, "a script", error);
  if (!text) {
    return std::nullopt;
  }
  return ParseScript(*text, error);
}

}  // namespace vl::host
