#include "platform/os/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>

#include "platform/os/atomic_file.h"

namespace vl::os {

ReplacementFile::ReplacementFile(const std::filesystem::path& target) : target_(target) {
  std::error_code error;
  if (std::filesystem::is_symlink(target_, error)) {
    const std::filesystem::path resolved = std::filesystem::canonical(target_, error);
    if (error) return;
    target_ = resolved;
  }
  if (target_.filename().empty()) return;
  // Renaming would replace a file its owner made read-only: such a file is not replaced.
  if (::access(target_.c_str(), F_OK) == 0 && ::access(target_.c_str(), W_OK) != 0) return;
  std::string temporary = target_.string() + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return;
  temporary_ = temporary;
  stream_ = ::fdopen(fd, "w+b");
  if (!stream_) {
    ::close(fd);
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

ReplacementFile::~ReplacementFile() {
  if (stream_) std::fclose(stream_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

bool ReplacementFile::CloseStream() {
  if (!stream_) return !streamFailed_;
  bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_) && ::fsync(::fileno(stream_)) == 0;
  ok = std::fclose(stream_) == 0 && ok;
  stream_ = nullptr;
  if (!ok) streamFailed_ = true;
  return ok;
}

bool ReplacementFile::Commit() {
  if (temporary_.empty() || committed_) return false;
  if (!CloseStream()) return false;
  struct stat existing {};
  const mode_t mode = ::stat(target_.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
  // The content may have been reworked through other handles since the stream closed: sync it again.
  const int fd = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
  committed_ = true;
  SyncFolder(target_.parent_path());
  return true;
}

}  // namespace vl::os
