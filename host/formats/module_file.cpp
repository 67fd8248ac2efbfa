/*
 * Opens a module file once and records an identity taken from fstat of that descriptor. Change
 * later calls fstat on the same descriptor and compares identities. Callers learn whether the file
 * they checked may no longer be the file they are about to use, without ever opening the name
 * again.
 */
#include "host/formats/module_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace vl::host {

std::shared_ptr<const ModuleFile> ModuleFile::Open(const std::filesystem::path& path, std::string& error) {
  // O_NONBLOCK: a FIFO would otherwise hold the host until someone writes to it.
  vl::os::FileDescriptor descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!descriptor.IsOpen()) {
    error = std::string("cannot be opened: ") + std::strerror(errno);
    return nullptr;
  }
  struct stat status {};
  if (::fstat(descriptor.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    error = "is not a regular file";
    return nullptr;
  }
  // The constructor is private, so the shared pointer is built from new rather than make_shared.
  // On every failure above, the descriptor closes as it leaves scope.
  return std::shared_ptr<const ModuleFile>(new ModuleFile(std::move(descriptor), vl::os::FileIdentity::Of(status)));
}

std::string ModuleFile::Change() const {
  struct stat status {};
  // The same descriptor is queried, not the path, so a renamed or replaced name still reports on
  // the file that was opened.
  if (::fstat(descriptor_.Get(), &status) != 0) {
    return std::string("cannot be looked at again: ") + std::strerror(errno);
  }
  if (!(vl::os::FileIdentity::Of(status) == identity_)) {
    return "was changed or replaced after the host read it";
  }
  return {};
}

}  // namespace vl::host
