// The pixels of an open image file: a reference-counted body shared by handles, cloned when a handle writes while
// others still hold it, so that an image's output starts as the loaded pixels without a copy and the render's
// writes never reach the loaded image. Rows are stored top first with strides rounded up to 16 bytes; 8-bit
// samples in blue-green-red order, 16-bit samples in red-green-blue order, as the decoder delivers them. The bytes
// are the system's pixel memory (huge pages), so that a 24-megapixel picture costs a few dozen page faults instead
// of tens of thousands; a photo-sized body is faulted in by several threads at once, and the last two freed ones
// are kept for the next bodies of their size (the photos of a batch), cleared at memory speed instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CSharedPixelBuffer {
 public:
  // An empty buffer: no pixels.
  CSharedPixelBuffer() = default;
  // Zeroed pixels; empty when a size is not positive, the depth is not 1 or 2 bytes or the memory is not there.
  CSharedPixelBuffer(int width, int height, int bytesPerSample, int channels = 3);

  int GetWidth() const { return body_ ? body_->width : 0; }
  int GetHeight() const { return body_ ? body_->height : 0; }
  int GetBytesPerSample() const { return body_ ? body_->bytesPerSample : 0; }
  int GetChannels() const { return body_ ? body_->channels : 0; }
  size_t GetStride() const { return body_ ? body_->stride : 0; }
  bool IsEmpty() const { return !body_; }
  // Handles on the same body.
  long UseCount() const { return body_.use_count(); }
  bool SharesPixelsWith(const CSharedPixelBuffer& other) const { return body_ && body_ == other.body_; }

  // The row's first byte; null for a row outside the buffer.
  const uint8_t* ReadRow(int row) const;
  // The same for writing: the body is cloned first while other handles share it; null when that clone fails.
  uint8_t* WriteRow(int row);
  // All rows for writing (row r at stride x r), after the same separation.
  uint8_t* WritePixels();
  // All rows for a writer that sets every pixel before anything reads them (a render's destination): a shared
  // body is left to the other handles without a copy, and the new one's bytes are unspecified (fresh memory, not
  // touched until written).
  uint8_t* OverwritePixels();
  const uint8_t* ReadPixels() const { return body_ ? body_->bytes : nullptr; }

  // Gives the freed bodies kept for the next ones back to the system: for a program that holds the pixels elsewhere
  // while its next work needs the memory (the host, once a file's pixels are its document's planes).
  static void FreeKeptBodies();

 private:
  struct Body {
    Body() = default;
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;
    ~Body();
    int width = 0;
    int height = 0;
    int bytesPerSample = 0;
    int channels = 0;
    size_t stride = 0;
    uint8_t* bytes = nullptr;
  };
  // What a new body's bytes start as: zeroes, or anything (the caller writes every byte it reads).
  enum class Fill { kZeroes, kCopy };
  // A body of this size; null without memory.
  static std::shared_ptr<Body> NewBody(int width, int height, int bytesPerSample, int channels, size_t stride,
                                       Fill fill);
  // A body of the handle's own, the pixels copied into it unless told not to; false when its memory is not there
  // (the handle then still shares its body).
  bool Separate(bool copy = true);

  std::shared_ptr<Body> body_;
};
