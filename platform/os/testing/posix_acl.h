// POSIX ACLs for tests, in the form the system stores them in "system.posix_acl_access" (and "..._default"), so
// that a test sets one with setxattr and needs no ACL library or tool.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace vl::os::testing {

struct AclEntry {
  enum Tag : uint16_t { kOwner = 0x01, kUser = 0x02, kGroup = 0x04, kOtherGroup = 0x08, kMask = 0x10, kOthers = 0x20 };
  Tag tag;
  uint16_t permissions;  // 4 read, 2 write, 1 execute
  uint32_t id = 0xFFFFFFFF;  // the user's or group's id for kUser and kOtherGroup
};

// Version 2, then each entry's tag, permissions and id, little-endian; entries in tag order, as the system wants.
inline std::string PosixAcl(std::initializer_list<AclEntry> entries) {
  std::string value;
  const auto append = [&value](uint32_t number, int bytes) {
    for (int byte = 0; byte < bytes; ++byte) value.push_back(static_cast<char>((number >> (8 * byte)) & 0xFF));
  };
  append(2, 4);
  for (const AclEntry& entry : entries) {
    append(entry.tag, 2);
    append(entry.permissions, 2);
    append(entry.id, 4);
  }
  return value;
}

// user::rw- user:nobody:rw- group::r-- mask::rw- other::---, as "chmod 640; setfacl -m u:nobody:rw" leaves a file.
inline std::string NobodyMayWriteAcl() {
  return PosixAcl({{AclEntry::kOwner, 6}, {AclEntry::kUser, 6, 65534}, {AclEntry::kGroup, 4}, {AclEntry::kMask, 6},
                   {AclEntry::kOthers, 0}});
}

}  // namespace vl::os::testing
