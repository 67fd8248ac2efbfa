// What tells one file from another, and a file from its own later state: the device and inode say which file a
// name leads to, the size and modification time whether its content is still the one that was read.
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

  static FileIdentity Of(const struct stat& status);
  // The same file, whatever happened to its content.
  bool SameFile(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
  // The same file, as it was: a rewrite in place changes the size or the modification time.
  bool operator==(const FileIdentity& other) const = default;
};

std::optional<FileIdentity> IdentityOfDescriptor(int fd);
// The file a path leads to, following links; nothing when there is none.
std::optional<FileIdentity> IdentityOfPath(const std::filesystem::path& path);

}  // namespace vl::os
