/*
 * Reads a whole input file after checking its type and size through an opened descriptor, so that
 * non-files and oversized files are refused with a message before any bytes are loaded. The bytes
 * are then read by path with ReadRegularFile, bounded by the same limit.
 */
#include "host/formats/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/os/file_descriptor.h"
#include "platform/os/regular_file.h"

namespace vl::host {

namespace {

// Rounds up to whole mebibytes (bytes + 2^20 - 1, shifted right by 20): 1 byte gives "1 MB",
// 1048577 bytes give "2 MB", and 0 gives "0 MB".
std::string Megabytes(std::uint64_t bytes) {
  return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

}  // namespace

std::optional<std::string> ReadInputFile(const std::filesystem::path& file, std::uint64_t limit, const char* kind,
                                         std::string& error) {
  // O_NONBLOCK: a FIFO would otherwise hold the host until someone writes to it.
  const vl::os::FileDescriptor opened(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  if (!opened.IsOpen() || ::fstat(opened.Get(), &status) != 0) {
    error = std::string("cannot be read: ") + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    error = "is not a file";
    return std::nullopt;
  }
  // The size from fstat is compared before anything is read; ReadRegularFile still receives the
  // limit.
  if (static_cast<std::uint64_t>(status.st_size) > limit) {
    error = "holds " + Megabytes(static_cast<std::uint64_t>(status.st_size)) + ", and " + kind + " is at most " +
            Megabytes(limit);
    return std::nullopt;
  }
  std::string bytes;
  if (!vl::os::ReadRegularFile(file, static_cast<std::int64_t>(limit), bytes)) {
    error = "cannot be read";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace vl::host
