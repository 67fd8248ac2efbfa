/*
 * Reads, checks, rewrites and removes the usage log files on disk. Read loads a whole log and
 * judges it with IsWellFormed; a log that is too large or ill-formed is renamed to the damaged
 * name, and the caller sees an empty log. Append is built on Read and hands the joined bytes to
 * Replace, which creates the folder and rewrites the file through vl::os::WriteFileAtomically.
 * Paths arrive as UTF-16 and are converted to UTF-8 filesystem paths. Size reports failures as 0,
 * and Delete ignores them.
 */
#include "usage/usage_log_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/generic_file.h"
#include "platform/os/atomic_file.h"
#include "platform/text/utf.h"

namespace {

std::filesystem::path FileSystemPath(std::u16string_view path) {
  return std::filesystem::path(vl::text::Utf16ToUtf8(path));
}

std::filesystem::path DamagedPath(const std::u16string& path) {
  return FileSystemPath(path + std::u16string(CUsageLogFile::kDamagedSuffix));
}

}  // namespace

// Walks the records one at a time. Each record must start with '{' exactly where the previous
// record ended, and it ends at the '}' that brings the depth back to zero; kRecordEnd must follow
// directly. For "{\"a\":1},\r\n" the '{' at 0 sets depth 1, the '}' at 6 sets depth 0, the ",\r\n"
// at 7..9 matches, and position reaches 10, the size, so the text is well formed.
bool CUsageLogFile::IsWellFormed(std::string_view bytes) {
  size_t position = 0;
  while (position < bytes.size()) {
    if (bytes[position] != '{') return false;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    // Braces inside strings do not count; the writer escapes every control character inside strings, so raw
    // line ends appear only after records.
    for (; position < bytes.size(); ++position) {
      const auto byte = static_cast<unsigned char>(bytes[position]);
      // A control byte fails the text wherever the scan meets it, inside or outside strings. This
      // includes the zero byte and a raw line end inside a record. The kRecordEnd bytes are
      // skipped by the position jump below and are never scanned here.
      if (byte < 0x20) return false;
      if (inString) {
        // A backslash makes the next byte plain text, so an escaped quote does not end the string
        // and an escaped backslash does not escape the quote after it.
        if (escaped) escaped = false;
        else if (byte == '\\') escaped = true;
        else if (byte == '"') inString = false;
        continue;
      }
      if (byte == '"') inString = true;
      else if (byte == '{') ++depth;
      else if (byte == '}' && --depth == 0) break;
    }
    // The loop also stops at the end of the text when the depth never returns to zero, for example
    // on a cut-off record, or when a quote opens a string that runs to the end.
    if (position >= bytes.size()) return false;  // the last record never closed
    ++position;
    // substr clamps at the end of the text, so a short tail such as ",\r" compares unequal and
    // fails instead of reading past the end.
    if (bytes.substr(position, kRecordEnd.size()) != kRecordEnd) return false;
    position += kRecordEnd.size();
  }
  return true;
}

bool CUsageLogFile::Read(const std::u16string& path, std::string& bytes) {
  bytes.clear();
  if (path.empty()) return false;
  const std::filesystem::path file = FileSystemPath(path);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  // A missing log counts as an empty log and as success. Any other status error leaves the type
  // unequal to regular, and the read fails.
  if (status.type() == std::filesystem::file_type::not_found) return true;
  // A directory or other non-regular entry fails here before anything is renamed, so the caller
  // writes nothing over it.
  if (status.type() != std::filesystem::file_type::regular) return false;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) return false;
  // A log far beyond anything the program writes is treated as damaged rather than read into memory.
  bool damaged = size > static_cast<std::uintmax_t>(kMaxReadBytes);
  if (!damaged) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    bytes.resize(static_cast<size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A short read fails outright rather than being judged damaged, so nothing is renamed on an
    // I/O problem.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return false;
    damaged = !IsWellFormed(bytes);
  }
  if (damaged) {
    bytes.clear();
    std::filesystem::rename(file, DamagedPath(path), error);
    // If the rename fails, false stops Append from writing over the bytes that could not be set
    // aside.
    if (error) return false;
  }
  return true;
}

bool CUsageLogFile::Replace(const std::u16string& path, std::string_view bytes) {
  if (path.empty()) return false;
  // The logs' folder is made with the first log written into it.
  std::error_code error;
  // The error is ignored here; a folder that cannot be made shows up as a failure of the atomic
  // write.
  std::filesystem::create_directories(FileSystemPath(path).parent_path(), error);
  return vl::os::WriteFileAtomically(FileSystemPath(path), bytes);
}

bool CUsageLogFile::Append(const std::u16string& path, std::string_view bytes) {
  std::string existing;
  // When Read fails, Append stops before writing. Every append rewrites the whole file, so its
  // cost grows with the size of the log.
  if (!Read(path, existing)) return false;
  existing.append(bytes);
  return Replace(path, existing);
}

int64_t CUsageLogFile::Size(const std::u16string& path) {
  if (path.empty()) return 0;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(FileSystemPath(path), error);
  // A missing file and a file that cannot be measured both give 0, the same as an empty log.
  return error ? 0 : static_cast<int64_t>(size);
}

void CUsageLogFile::Delete(const std::u16string& path) {
  if (path.empty()) return;
  CGenericFile().Delete(path);
  std::error_code error;
  // The error code keeps a missing damaged copy from counting as a failure.
  std::filesystem::remove(DamagedPath(path), error);
}
