// The message by which a second start of the program hands its image paths to the copy that runs: a byte stream
// in little-endian order without header or terminator: the number of paths (unsigned 32-bit), then per path its
// length in UTF-16 units (unsigned 32-bit) and its UTF-16LE text without terminator. The reader bounds what a
// message may announce, so that a broken or hostile peer cannot make it allocate without limit.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CHandoverMessage {
 public:
  static constexpr size_t kMaxPaths = 4096;
  static constexpr size_t kMaxPathUnits = 32767;

  // The bytes of the message for `paths`; false when there are more paths or longer ones than a reader accepts.
  static bool Encode(const std::vector<std::u16string>& paths, std::string& bytes);

  // Where the reader takes the bytes from.
  class CSource {
   public:
    virtual ~CSource() = default;
    // Exactly `size` bytes into `data`; false when they did not all arrive (the peer stalled, ended or the reader
    // was stopped).
    virtual bool Read(void* data, size_t size) = 0;
  };

  enum class Result {
    Complete,  // every announced path arrived
    Cut,       // the count arrived but not every path: `paths` holds those that arrived whole
    NoCount,   // not even the count arrived
    Rejected,  // the count or a length is beyond the bounds: `paths` is empty
  };

  static Result Read(CSource& source, std::vector<std::u16string>& paths);
};
