// Reading a file that a user may have put anything in place of: a FIFO, a device or a socket with the name of a
// settings file must neither block nor be read. The file is opened without waiting for a writer and read only when
// it turns out to be a regular file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace vl::os {

// Why a file was not read.
enum class ReadRefusal {
  None,
  Missing,     // no file of that name, or a folder on the way is missing
  NotAllowed,  // the user may not read it
  Folder,
  NotAFile,  // a FIFO, a device or a socket
  TooLarge,  // more than the bytes allowed
  Failed,    // the read broke off, or the file shrank meanwhile
};

// The whole file into bytes. False, with bytes unchanged, when it cannot be opened, is not a regular file (after
// following links), holds more than maxBytes or cannot be read completely; `refusal` (when given) then says which.
bool ReadRegularFile(const std::filesystem::path& path, int64_t maxBytes, std::string& bytes,
                     ReadRefusal* refusal = nullptr);

// The file as a stdio stream ("rb" or "r+b"), or null when it cannot be opened or is not a regular file. Opening
// never waits for a writer of a FIFO.
std::FILE* OpenRegularFile(const std::filesystem::path& path, bool forWriting);

// The same for a descriptor just opened with O_NONBLOCK (which is cleared again); it is closed when it is not a
// regular file or no stream can be made of it.
std::FILE* StreamOfRegularFile(int fd, bool forWriting);

// Reads up to `count` bytes at `offset` of the stream's file without moving the stream (several threads may read
// one file at once this way); the bytes read (fewer at the file's end), or -1 when the stream has no file behind
// it or the read fails.
int64_t ReadFileAt(std::FILE* stream, uint64_t offset, void* buffer, size_t count);

}  // namespace vl::os
