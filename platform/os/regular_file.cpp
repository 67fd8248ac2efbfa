/*
 * Opens files with O_NONBLOCK so that a FIFO or device cannot stall the open, checks with fstat
 * that the descriptor is a regular file, and only then reads it or makes a blocking stdio stream
 * of it. ReadRegularFile reads the whole file itself. OpenRegularFile, like OpenLocatedFile's
 * openat, hands its descriptor to StreamOfRegularFile, which takes it over. ReadFileAt reads
 * through the stream's descriptor with pread.
 */
#include "platform/os/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/os/file_descriptor.h"

namespace vl::os {

bool ReadRegularFile(const std::filesystem::path& path, int64_t maxBytes, std::string& bytes, ReadRefusal* refusal) {
  // Every refusal records its reason when asked and returns false before bytes is touched.
  const auto refuse = [refusal](ReadRefusal why) {
    if (refusal) *refusal = why;
    return false;
  };
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer before the type can be checked.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Get() < 0) {
    // ENOTDIR: a part of the path is a file, so nothing of that name can exist.
    if (errno == ENOENT || errno == ENOTDIR) return refuse(ReadRefusal::Missing);
    return refuse(errno == EACCES || errno == EPERM ? ReadRefusal::NotAllowed : ReadRefusal::Failed);
  }
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) return refuse(ReadRefusal::Failed);
  if (S_ISDIR(status.st_mode)) return refuse(ReadRefusal::Folder);
  if (!S_ISREG(status.st_mode)) return refuse(ReadRefusal::NotAFile);
  // A size equal to maxBytes is still read: a 3-byte file passes a limit of 3.
  if (status.st_size < 0 || status.st_size > maxBytes) return refuse(ReadRefusal::TooLarge);
  std::string read(static_cast<size_t>(status.st_size), '\0');
  size_t done = 0;
  // Exactly st_size bytes are read; bytes that a writer appends meanwhile are left out.
  while (done < read.size()) {
    const ssize_t count = ::read(file.Get(), read.data() + done, read.size() - done);
    if (count < 0) {
      // A signal that interrupts the read is retried, not counted as a failure.
      if (errno == EINTR) continue;
      return refuse(ReadRefusal::Failed);
    }
    // A file that shrank while being read is not read completely.
    if (count == 0) return refuse(ReadRefusal::Failed);
    done += static_cast<size_t>(count);
  }
  bytes = std::move(read);
  if (refusal) *refusal = ReadRefusal::None;
  return true;
}

std::FILE* OpenRegularFile(const std::filesystem::path& path, bool forWriting) {
  return StreamOfRegularFile(
      ::open(path.c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), forWriting);
}

std::FILE* StreamOfRegularFile(int fd, bool forWriting) {
  if (fd < 0) return nullptr;
  struct stat status {};
  // O_NONBLOCK is cleared so that reads and writes through the stream wait as they do on any file.
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* stream = ::fdopen(fd, forWriting ? "r+b" : "rb");
  if (!stream) ::close(fd);
  return stream;
}

int64_t ReadFileAt(std::FILE* stream, uint64_t offset, void* buffer, size_t count) {
  const int fd = stream ? ::fileno(stream) : -1;
  if (fd < 0) return -1;
  size_t done = 0;
  while (done < count) {
    // pread takes its own offset, so the stream's position and its buffered bytes stay as they
    // were.
    const ssize_t read =
        ::pread(fd, static_cast<char*>(buffer) + done, count - done, static_cast<off_t>(offset + done));
    if (read < 0 && errno == EINTR) continue;
    // A failure after a partial read reports -1, not the bytes already copied.
    if (read < 0) return -1;
    // The end of the file ends the loop with the bytes read so far: 8 asked at offset 6 of a
    // 10-byte file give 4.
    if (read == 0) break;
    done += static_cast<size_t>(read);
  }
  return static_cast<int64_t>(done);
}

}  // namespace vl::os
