// Replacing a file that must never be lost half-way, such as a photograph written back over itself: the new
// content goes to a temporary file beside the target, may be reworked there, and only a finished, synced file is
// renamed over the target with the target's permissions. Any failure before that leaves the target untouched.
#pragma once

#include <cstdio>
#include <filesystem>

namespace vl::os {

class ReplacementFile {
 public:
  // Creates an empty temporary file in the target's folder (a rename stays within one file system); IsOpen is
  // false when that fails, or when the target exists but may not be written. A symbolic link as target is
  // followed, so that the file it names is replaced.
  explicit ReplacementFile(const std::filesystem::path& target);
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~ReplacementFile();

  bool IsOpen() const { return stream_ != nullptr; }
  const std::filesystem::path& TemporaryPath() const { return temporary_; }
  // The temporary file, open for reading and writing; null once closed.
  std::FILE* Stream() const { return stream_; }
  // Flushes, syncs and closes the stream; false when any of that failed (the content cannot be trusted).
  bool CloseStream();
  // Closes the stream when still open, gives the temporary file the target's permission bits (rw-r--r-- for a new
  // target), syncs it and renames it over the target. False leaves the target as it was.
  bool Commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::FILE* stream_ = nullptr;
  bool streamFailed_ = false;
  bool committed_ = false;
};

}  // namespace vl::os
