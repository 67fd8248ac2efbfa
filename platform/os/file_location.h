// Where a file lies, fixed once: a photo is read from one place and written back to that place or nowhere. The
// folder is resolved, links included, when the file is opened; afterwards it is reached again only while it is
// still the same folder, and the name inside it is never followed as a link. Someone who can write the folder
// may swap the name for a link to another of the user's files: the write must not follow it there.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/os/file_descriptor.h"
#include "platform/os/file_identity.h"

namespace vl::os {

struct FileLocation {
  // Absolute and free of links when it was found.
  std::filesystem::path folder;
  // One name inside the folder.
  std::string name;
  FileIdentity folderIdentity;
  // The file as it was read; absent for a file that is still to be made.
  std::optional<FileIdentity> file;

  bool IsKnown() const { return !name.empty(); }
  std::filesystem::path Path() const { return folder / name; }
};

// Opens a regular file for reading as OpenRegularFile does, resolving the links of its path once, and fixes where
// it lies and what it was at opening. Null, with the location untouched, when it cannot be opened or is not a
// regular file.
std::FILE* OpenLocatedFile(const std::filesystem::path& path, FileLocation& location);

// The place of a file to be written by its path: the folder resolved now, the last name not followed. The file's
// identity is that of the regular file found there now, absent when there is none. Nothing when the folder cannot
// be found, or the name is taken by a link or anything but a regular file.
std::optional<FileLocation> LocateForWriting(const std::filesystem::path& path);

// The location's folder, opened again; not open when it cannot be, or when it is no longer the folder found.
FileDescriptor OpenLocatedFolder(const FileLocation& location);

}  // namespace vl::os
