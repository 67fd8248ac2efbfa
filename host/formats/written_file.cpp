#include "host/formats/written_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/os/replacement_file.h"

namespace vl::host {

namespace {

// Why a file could not be written: what the replacement refused, else what the system said.
std::string WriteFailure(const vl::os::ReplacementFile& replacement, int systemError) {
  switch (replacement.GetRefusal()) {
    case vl::os::ReplacementFile::Refusal::ReadOnly: return "is read-only";
    case vl::os::ReplacementFile::Refusal::NotAFile:
      return "is taken by a link or something other than a file, which is not written through";
    case vl::os::ReplacementFile::Refusal::Changed: return "was changed or replaced while it was being written";
    case vl::os::ReplacementFile::Refusal::AccessNotKept:
      return "cannot be replaced by a file that keeps its " + replacement.GetRefusalDetail();
    case vl::os::ReplacementFile::Refusal::NoTemporaryFile:
    case vl::os::ReplacementFile::Refusal::None: break;
  }
  return std::string("cannot be written: ") + std::strerror(systemError);
}

}  // namespace

bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string& error) {
  return WriteFileThrough(
      file, [bytes](std::FILE* stream) { return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size(); },
      error);
}

bool WriteFileThrough(const std::filesystem::path& file, const std::function<bool(std::FILE*)>& write,
                      std::string& error) {
  vl::os::ReplacementFile replacement(file);
  if (!replacement.IsOpen() || !write(replacement.Stream()) || !replacement.Commit()) {
    error = WriteFailure(replacement, errno);
    return false;
  }
  return true;
}

}  // namespace vl::host
