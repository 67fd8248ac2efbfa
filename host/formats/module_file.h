// A module file held open from the moment the host reads it. What the host checks (the sections, the exported
// symbols) and what it later loads must be one file: a name read twice may lead to another file the second time
// (one swapped in between, perhaps one the check refused), so the file is only ever reached again through this
// descriptor, and only while its content is the one that was read.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/os/file_descriptor.h"
#include "platform/os/file_identity.h"

namespace vl::host {

class ModuleFile {
 public:
  // Opens the file the path leads to, links followed, without waiting on a FIFO; null with `error` (without the
  // file name) when it cannot be opened or is not a regular file.
  static std::shared_ptr<const ModuleFile> Open(const std::filesystem::path& path, std::string& error);

  int Descriptor() const { return descriptor_.Get(); }
  // Empty while the file is as it was when it was opened; else what became of it. A rewrite in place changes the
  // change time even when the modification time is set back; so does removing the name or putting another file
  // in its place.
  std::string Change() const;

 private:
  ModuleFile(vl::os::FileDescriptor descriptor, const vl::os::FileIdentity& identity)
      : descriptor_(std::move(descriptor)), identity_(identity) {}

  vl::os::FileDescriptor descriptor_;
  vl::os::FileIdentity identity_;
};

}  // namespace vl::host
