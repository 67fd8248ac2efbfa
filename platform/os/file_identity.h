// What tells one file from another, and a file from its own later state: the device and inode say which file a
// name leads to; the size, modification time and change time whether it is still as it was read. A rewrite in
// place may put the old size and modification time back (touch -d does), but the change time only the system sets:
// any write, a change of permissions, attributes or links moves it.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vl::os {

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  int64_t changedSeconds = 0;
  int64_t changedNanoseconds = 0;

  static FileIdentity Of(const struct stat& status);
  // The same file, whatever happened to its content.
  bool SameFile(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
  // The same file with the same size and modification time: all that is still known of it once it was renamed,
  // which moves the change time.
  bool SameContent(const FileIdentity& other) const {
    return SameFile(other) && size == other.size && modifiedSeconds == other.modifiedSeconds &&
           modifiedNanoseconds == other.modifiedNanoseconds;
  }
  // The same file, as it was: a rewrite in place, or a change of its permissions or attributes, moves the change
  // time at least.
  bool operator==(const FileIdentity& other) const = default;
};

std::optional<FileIdentity> IdentityOfDescriptor(int fd);
// The file a path leads to, following links; nothing when there is none.
std::optional<FileIdentity> IdentityOfPath(const std::filesystem::path& path);

}  // namespace vl::os
