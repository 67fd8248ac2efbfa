/*
 * Finds a name for the running system by scanning os-release text line by line for a KEY= entry
 * and unquoting its value the way a shell would. PrettyNameFromOsRelease prefers PRETTY_NAME and
 * otherwise joins NAME and VERSION. SystemName tries the two usual os-release files in turn, then
 * falls back to the kernel's own fields from uname.
 */
#include "platform/os/system_name.h"

#include <sys/utsname.h>

#include "platform/os/regular_file.h"

namespace vl::os {
namespace {

// Shell-style value: double quotes allow \" \\ \$ \` escapes, single quotes take everything literally.
std::string UnquoteValue(std::string_view value) {
  // Single-quoted values are taken literally, with no escapes.
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
    return std::string(value.substr(1, value.size() - 2));
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
  std::string result;
  std::string_view inner = value.substr(1, value.size() - 2);
  for (size_t i = 0; i < inner.size(); ++i) {
    // A backslash is dropped and whatever follows is kept, so \q gives q; a backslash at the very
    // end is kept.
    if (inner[i] == '\\' && i + 1 < inner.size()) ++i;
    result += inner[i];
  }
  return result;
}

std::string ValueOf(std::string_view osRelease, std::string_view key) {
  size_t start = 0;
  while (start < osRelease.size()) {
    size_t end = osRelease.find('\n', start);
    if (end == std::string_view::npos) end = osRelease.size();
    std::string_view line = osRelease.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The first matching line wins; "PRETTY_NAMES=x" is no match, since the character after the
    // key must be '='.
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=')
      return UnquoteValue(line.substr(key.size() + 1));
    start = end + 1;
  }
  return {};
}

}  // namespace

std::string PrettyNameFromOsRelease(std::string_view osRelease) {
  std::string pretty = ValueOf(osRelease, "PRETTY_NAME");
  if (!pretty.empty()) return pretty;
  std::string name = ValueOf(osRelease, "NAME");
  std::string version = ValueOf(osRelease, "VERSION");
  // When one of the two is missing, the other is returned alone with no stray space; when both are
  // missing, the result is empty.
  if (name.empty() || version.empty()) return name + version;
  return name + " " + version;
}

std::string SystemName() {
  constexpr int64_t kMaxOsReleaseBytes = 64 * 1024;
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::string text;
    if (!ReadRegularFile(path, kMaxOsReleaseBytes, text)) continue;
    std::string name = PrettyNameFromOsRelease(text);
    if (!name.empty()) return name;
  }
  utsname kernel{};
  // Empty when uname itself fails.
  if (uname(&kernel) != 0) return {};
  return std::string(kernel.sysname) + " " + kernel.release;
}

}  // namespace vl::os
