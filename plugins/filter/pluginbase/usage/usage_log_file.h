// The usage logs as files: plain 8-bit text made of JSON records, each followed by a comma, a carriage return and a
// line feed. Every change rewrites the whole file through a temporary file and a rename, so a log is never seen
// half-written; a log that is not such a sequence of records (cut short, foreign bytes) is set aside under the
// same name plus ".damaged" instead of being extended, and the log starts afresh.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CUsageLogFile {
 public:
  // The ending of every record.
  static constexpr std::string_view kRecordEnd = ",\r\n";
  static constexpr std::u16string_view kDamagedSuffix = u".damaged";

  // True for an empty text and for complete records only: JSON objects (strings may hold any byte but a control
  // character), each followed directly by kRecordEnd, and no zero byte anywhere.
  static bool IsWellFormed(std::string_view bytes);
  // The log's bytes; empty for a missing log and for a damaged one, which is set aside first. False when the log
  // exists but cannot be read (and then nothing may be written over it).
  static bool Read(const std::u16string& path, std::string& bytes);
  // The log becomes exactly the bytes.
  static bool Replace(const std::u16string& path, std::string_view bytes);
  // The bytes are added after the log's records (after setting a damaged log aside). Nothing is written when the
  // log cannot be read.
  static bool Append(const std::u16string& path, std::string_view bytes);
  // The log's size in bytes; 0 when it cannot be had.
  static int64_t Size(const std::u16string& path);
  // Deletes the log and a copy of it that was set aside.
  static void Delete(const std::u16string& path);
};
