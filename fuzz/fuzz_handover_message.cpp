// The message a second copy of the standalone program hands its image paths over with, as the running copy reads
// it from the pipe: any bytes are read within the bounds, a message read whole is written back to the same bytes,
// and one cut short keeps only whole paths.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "standalone/entry/handover_message.h"

namespace {

class BytesSource : public CHandoverMessage::CSource {
 public:
  BytesSource(const std::uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Read(void* data, size_t size) override {
    if (size > size_ - position_) return false;
    if (size > 0) std::memcpy(data, data_ + position_, size);
    position_ += size;
    return true;
  }
  size_t Position() const { return position_; }

 private:
  const std::uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  BytesSource source(data, size);
  std::vector<std::u16string> paths;
  const CHandoverMessage::Result result = CHandoverMessage::Read(source, paths);
  vl::fuzz::Require(paths.size() <= CHandoverMessage::kMaxPaths, "no more paths than the bound");
  for (const std::u16string& path : paths) {
    vl::fuzz::Require(path.size() <= CHandoverMessage::kMaxPathUnits, "no path longer than the bound");
  }
  switch (result) {
    case CHandoverMessage::Result::NoCount:
      vl::fuzz::Require(size < 4 && paths.empty(), "only a message shorter than its count has no count");
      break;
    case CHandoverMessage::Result::Rejected:
      vl::fuzz::Require(paths.empty(), "a rejected message gives no path");
      break;
    case CHandoverMessage::Result::Cut:
      vl::fuzz::Require(source.Position() <= size, "a cut message reads no further than its bytes");
      break;
    case CHandoverMessage::Result::Complete: {
      std::string written;
      vl::fuzz::Require(CHandoverMessage::Encode(paths, written), "what was read whole can be written");
      vl::fuzz::Require(written.size() == source.Position() &&
                            std::memcmp(written.data(), data, written.size()) == 0,
                        "a message read whole writes back to the bytes it was read from");
      break;
    }
  }
  return 0;
}
