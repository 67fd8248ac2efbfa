/*
 * Fixes a file's place by resolving its folder once, then reaching the file only through a
 * descriptor of that folder, by a name that is never followed as a link. OpenLocatedFile and
 * LocateForWriting both resolve the folder with realpath and record its identity through
 * OpenFolder, then look at the name with openat or fstatat. OpenLocatedFolder reopens the recorded
 * folder path and gives back a descriptor only while its identity still matches.
 */
#include "platform/os/file_location.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/os/regular_file.h"

namespace vl::os {
namespace {

std::optional<std::filesystem::path> ResolvedPath(const std::filesystem::path& path) {
  // Given no buffer, realpath allocates its result with malloc; the unique_ptr frees it on every
  // way out.
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::filesystem::path(resolved.get());
}

// The folder and its identity; not open when it cannot be opened as a folder.
FileDescriptor OpenFolder(const std::filesystem::path& folder, FileIdentity& identity) {
  // O_NOFOLLOW: the path was resolved already, so a link now standing in its last place is refused
  // rather than followed.
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.IsOpen()) return fd;
  const std::optional<FileIdentity> found = IdentityOfDescriptor(fd.Get());
  if (!found) return FileDescriptor();
  identity = *found;
  return fd;
}

}  // namespace

std::FILE* OpenLocatedFile(const std::filesystem::path& path, FileLocation& location) {
  const std::optional<std::filesystem::path> resolved = ResolvedPath(path);
  // A path that resolves to the root has no file name and cannot be a file inside a folder.
  if (!resolved || resolved->filename().empty()) return nullptr;
  FileLocation found;
  found.folder = resolved->parent_path();
  found.name = resolved->filename().string();
  const FileDescriptor folder = OpenFolder(found.folder, found.folderIdentity);
  if (!folder.IsOpen()) return nullptr;
  // O_NONBLOCK: a FIFO put in the file's place must not make the open wait for a writer.
  std::FILE* stream = StreamOfRegularFile(
      ::openat(folder.Get(), found.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), false);
  // An openat that failed gives -1, which StreamOfRegularFile turns into null; it also closes a
  // descriptor that is not a regular file.
  if (!stream) return nullptr;
  found.file = IdentityOfDescriptor(::fileno(stream));
  if (!found.file) {
    std::fclose(stream);
    return nullptr;
  }
  // The caller's location is written only here, once every step has succeeded.
  location = std::move(found);
  return stream;
}

std::optional<FileLocation> LocateForWriting(const std::filesystem::path& path) {
  const std::filesystem::path name = path.filename();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  const std::optional<std::filesystem::path> folder =
      ResolvedPath(path.has_parent_path() ? path.parent_path() : std::filesystem::path("."));
  if (!folder) return std::nullopt;
  FileLocation location;
  location.folder = *folder;
  location.name = name.string();
  const FileDescriptor folderFd = OpenFolder(location.folder, location.folderIdentity);
  if (!folderFd.IsOpen()) return std::nullopt;
  struct stat status {};
  // AT_SYMLINK_NOFOLLOW reports a link at the name as a link, which S_ISREG then refuses; ENOENT
  // means a file still to be made, whose identity stays absent.
  if (::fstatat(folderFd.Get(), location.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(status.st_mode)) return std::nullopt;
    location.file = FileIdentity::Of(status);
  } else if (errno != ENOENT) {
    return std::nullopt;
  }
  return location;
}

FileDescriptor OpenLocatedFolder(const FileLocation& location) {
  FileIdentity identity;
  FileDescriptor folder = OpenFolder(location.folder, identity);
  // The path is opened anew, so a folder renamed away and replaced by another at that path shows a
  // different identity and yields a closed descriptor.
  if (folder.IsOpen() && !identity.SameFile(location.folderIdentity)) return FileDescriptor();
  return folder;
}

}  // namespace vl::os
