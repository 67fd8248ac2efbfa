// A file's extended attributes as the system keeps them, read from one open file and given to another: a new file
// that takes a photo's place carries what the photo carried. A POSIX ACL is one of them ("system.posix_acl_access",
// the kernel's own form of it), so it travels as it is stored, within the file system it was read from.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vl::os {

struct ExtendedAttribute {
  std::string name;
  std::string value;
  bool operator==(const ExtendedAttribute&) const = default;
};

// Every attribute of the open file that this process can see, in the system's order; nothing when they cannot be
// read. A file system that keeps no extended attributes has none.
std::optional<std::vector<ExtendedAttribute>> ReadExtendedAttributes(int fd);

// Gives the open file exactly these attributes: those it has and should not are removed, the others set where
// their value differs. The name of the first that could not be set or removed (empty when the file's own could not
// be read), nothing when all were.
std::optional<std::string> GiveExtendedAttributes(int fd, const std::vector<ExtendedAttribute>& attributes);

}  // namespace vl::os
