/*
 * Fills a FileIdentity from a stat record, taken either from an open descriptor or by following a
 * path; a failed stat gives nothing.
 */
#include "platform/os/file_identity.h"

namespace vl::os {

FileIdentity FileIdentity::Of(const struct stat& status) {
  FileIdentity identity;
  identity.device = static_cast<uint64_t>(status.st_dev);
  identity.inode = static_cast<uint64_t>(status.st_ino);
  identity.size = static_cast<int64_t>(status.st_size);
  // The nanosecond parts are kept because two writes within the same second differ only there.
  identity.modifiedSeconds = static_cast<int64_t>(status.st_mtim.tv_sec);
  identity.modifiedNanoseconds = static_cast<int64_t>(status.st_mtim.tv_nsec);
  identity.changedSeconds = static_cast<int64_t>(status.st_ctim.tv_sec);
  identity.changedNanoseconds = static_cast<int64_t>(status.st_ctim.tv_nsec);
  return identity;
}

std::optional<FileIdentity> IdentityOfDescriptor(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::nullopt;
  return FileIdentity::Of(status);
}

std::optional<FileIdentity> IdentityOfPath(const std::filesystem::path& path) {
  struct stat status {};
  // stat rather than lstat, so a symbolic link gives the identity of the file it leads to.
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity::Of(status);
}

}  // namespace vl::os
