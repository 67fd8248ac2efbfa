#include "platform/codecs/pixel_bytes.h"

#include "platform/os/parallel_slices.h"

namespace {

constexpr int64_t kMaxWholeFileSize = int64_t{1} << 30;
constexpr size_t kFaultInParallelBytes = size_t{8} << 20;

}  // namespace

bool ReadWholeStream(std::FILE* stream, CPixelBytes& bytes) {
  if (::fseeko(stream, 0, SEEK_END) != 0) return false;
  const off_t size = ::ftello(stream);
  if (size <= 0 || size > kMaxWholeFileSize || ::fseeko(stream, 0, SEEK_SET) != 0) return false;
  bytes.resize(static_cast<size_t>(size));
  // A photo's file is megabytes of fresh memory: faulted in side by side, not page by page as it is read.
  if (bytes.size() >= kFaultInParallelBytes) vl::os::FaultInParallel(bytes.data(), bytes.size());
  return std::fread(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}
