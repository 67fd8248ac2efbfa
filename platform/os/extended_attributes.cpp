/*
 * Copies extended attributes between open files. Names come from flistxattr as one NUL-separated
 * list and values from fgetxattr, each through a query for the size first. GiveExtendedAttributes
 * reads the target's own set, removes the names that are not wanted, then sets only the pairs not
 * already present.
 */
#include "platform/os/extended_attributes.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace vl::os {
namespace {

// The system's answer sized by asking first; another process may make it grow in between, hence the loop.
template <class Query>
std::optional<std::string> SizedAnswer(const Query& query) {
  std::string answer;
  for (;;) {
    // With size 0 the call only returns the length it needs.
    const ssize_t needed = query(nullptr, 0);
    if (needed < 0) return std::nullopt;
    answer.resize(static_cast<size_t>(needed));
    const ssize_t got = query(answer.data(), answer.size());
    if (got >= 0) {
      answer.resize(static_cast<size_t>(got));
      return answer;
    }
    // ERANGE means the answer grew between the two calls, so the size is asked for again.
    if (errno != ERANGE) return std::nullopt;
  }
}

bool Unsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

std::optional<std::vector<std::string>> AttributeNames(int fd) {
  const std::optional<std::string> list =
      SizedAnswer([fd](char* buffer, size_t size) { return ::flistxattr(fd, buffer, size); });
  if (!list) {
    // A file system without extended attributes gives an empty list, not a failure.
    if (Unsupported(errno)) return std::vector<std::string>();
    return std::nullopt;
  }
  std::vector<std::string> names;
  std::string_view rest = *list;
  while (!rest.empty()) {
    const size_t end = rest.find('\0');
    // A list that does not end in NUL loses its last, unterminated piece.
    if (end == std::string_view::npos) break;
    if (end > 0) names.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  return names;
}

}  // namespace

std::optional<std::vector<ExtendedAttribute>> ReadExtendedAttributes(int fd) {
  const std::optional<std::vector<std::string>> names = AttributeNames(fd);
  if (!names) return std::nullopt;
  std::vector<ExtendedAttribute> attributes;
  for (const std::string& name : *names) {
    const std::optional<std::string> value = SizedAnswer(
        [fd, &name](char* buffer, size_t size) { return ::fgetxattr(fd, name.c_str(), buffer, size); });
    if (value) {
      attributes.push_back({name, *value});
    } else if (errno != ENODATA) {
      return std::nullopt;
    }
  }
  return attributes;
}

std::optional<std::string> GiveExtendedAttributes(int fd, const std::vector<ExtendedAttribute>& attributes) {
  const std::optional<std::vector<ExtendedAttribute>> present = ReadExtendedAttributes(fd);
  // The empty name tells the caller that the file's own attributes could not be read.
  if (!present) return std::string();
  for (const ExtendedAttribute& found : *present) {
    const bool wanted = std::any_of(attributes.begin(), attributes.end(),
                                    [&](const ExtendedAttribute& attribute) { return attribute.name == found.name; });
    if (!wanted && ::fremovexattr(fd, found.name.c_str()) != 0 && errno != ENODATA) return found.name;
  }
  for (const ExtendedAttribute& attribute : attributes) {
    // Name and value are compared together: a wanted attribute whose value differs is not found,
    // and fsetxattr with flags 0 overwrites it.
    if (std::find(present->begin(), present->end(), attribute) != present->end()) continue;
    if (::fsetxattr(fd, attribute.name.c_str(), attribute.value.data(), attribute.value.size(), 0) != 0)
      return attribute.name;
  }
  return std::nullopt;
}

}  // namespace vl::os
