#include "platform/ui/window_script.h"

#include <cctype>
#include <charconv>
#include <functional>
#include <vector>

#include "platform/text/utf.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_focus.h"

namespace vl::ui {
namespace {

struct NamedKey {
  std::string_view name;
  uint32_t key;
};

constexpr NamedKey kKeys[] = {{"escape", VK_ESCAPE}, {"enter", VK_RETURN}, {"tab", VK_TAB},   {"space", VK_SPACE},
                              {"left", VK_LEFT},     {"right", VK_RIGHT},  {"up", VK_UP},     {"down", VK_DOWN}};

// The next word of the line, and the line after it without its leading blanks.
std::string_view NextWord(std::string_view& line) {
  const size_t end = line.find(' ');
  const std::string_view word = line.substr(0, end);
  line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return word;
}

bool ReadInteger(std::string_view word, int64_t& value) {
  const char* end = word.data() + word.size();
  return !word.empty() && std::from_chars(word.data(), end, value).ptr == end;
}

// The action of a key name; empty for a name that is no key.
std::function<void()> KeyAction(std::string_view name) {
  for (const NamedKey& named : kKeys) {
    if (name == named.name) return [key = named.key] { HeadlessBackend::KeyPress(key); };
  }
  if (name.size() != 1) return {};
  const unsigned char character = static_cast<unsigned char>(name.front());
  // A letter or digit is pressed as its key and arrives as its character too, as from a keyboard; any other
  // character arrives as typed text.
  if (std::isalnum(character)) {
    return [key = static_cast<uint32_t>(std::toupper(character)), text = std::u16string(1, character)] {
      HeadlessBackend::KeyPress(key);
      HeadlessBackend::Type(text);
    };
  }
  return [text = vl::text::Utf8ToUtf16(name)] { HeadlessBackend::Type(text); };
}

// The step of one line; empty, with the fault in `error`, when it cannot be read.
std::function<void()> ReadAction(std::string_view line, std::string& error) {
  const std::string_view action = NextWord(line);
  if (action == "key") {
    std::function<void()> step = KeyAction(line);
    if (!step) error = "no such key";
    return step;
  }
  if (action == "click") {
    int64_t x = 0;
    int64_t y = 0;
    const std::string_view xWord = NextWord(line);
    if (!ReadInteger(xWord, x) || !ReadInteger(NextWord(line), y) || !line.empty()) {
      error = "a click needs two whole numbers";
      return {};
    }
    return [point = Point{static_cast<int>(x), static_cast<int>(y)}] {
      HeadlessBackend::Click(GetActiveWindow(), point);
    };
  }
  if (action == "type") return [text = vl::text::Utf8ToUtf16(line)] { HeadlessBackend::Type(text); };
  error = "no such action";
  return {};
}

using Steps = std::vector<std::pair<int64_t, std::function<void()>>>;

// A byte that no line of text holds (a control character other than a tab), as the fault that names it.
std::string ForeignByte(std::string_view line) {
  for (size_t at = 0; at < line.size(); ++at) {
    const auto byte = static_cast<unsigned char>(line[at]);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      return std::string("the byte 0x") + kHex[byte >> 4] + kHex[byte & 15] + " at column " + std::to_string(at + 1) +
             ": a window script is text";
    }
  }
  return {};
}

bool ReadSteps(std::string_view script, Steps& steps, std::string& error) {
  size_t lineNumber = 0;
  while (!script.empty()) {
    ++lineNumber;
    const size_t end = script.find('\n');
    std::string_view line = script.substr(0, end);
    script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    std::string fault = ForeignByte(line);
    if (fault.empty() && (line.empty() || line.front() == '#')) continue;
    int64_t delay = 0;
    std::function<void()> action;
    if (fault.empty()) {
      if (!ReadInteger(NextWord(line), delay)) {
        fault = "the line does not start with the milliseconds to wait";
      } else if (delay < 0) {
        fault = "a wait of " + std::to_string(delay) + " ms: the milliseconds to wait are 0 or more";
      } else {
        action = ReadAction(line, fault);
      }
    }
    if (!action) {
      error = "window script line " + std::to_string(lineNumber) + ": " + fault;
      return false;
    }
    steps.emplace_back(delay, std::move(action));
  }
  return true;
}

}  // namespace

bool QueueWindowScript(HeadlessBackend& backend, std::string_view script, std::string& error) {
  Steps steps;
  if (!ReadSteps(script, steps, error)) return false;
  for (auto& [delay, action] : steps) backend.Step(delay, std::move(action));
  return true;
}

bool CheckWindowScript(std::string_view script, std::string& error) {
  Steps steps;
  return ReadSteps(script, steps, error);
}

}  // namespace vl::ui
