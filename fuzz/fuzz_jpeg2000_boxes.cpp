// A JPEG 2000 file's boxes as both programs read them (the components and the header's profile) and as they put a
// profile back into a file: a profile put into a file must be the one read from it afterwards, and the boxes around
// it must still be read as before.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/codecs/jpeg2000_boxes.h"

namespace {

std::optional<CJpeg2000Header> HeaderOf(std::vector<uint8_t>& bytes) {
  std::FILE* stream = ::fmemopen(bytes.data(), bytes.size(), "rb");
  if (stream == nullptr) return std::nullopt;
  std::optional<CJpeg2000Header> header = ReadJpeg2000Header(stream);
  std::fclose(stream);
  return header;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> file(data, data + size);
  const std::optional<CJpeg2000Header> before = HeaderOf(file);
  const std::vector<uint8_t> profile = {'a', 'c', 's', 'p', 0, 1, 2, 3, 0xFF};
  if (!PutJpeg2000Profile(file, profile)) {
    if (file != std::vector<uint8_t>(data, data + size)) __builtin_trap();  // refused: the file as it was
    return 0;
  }
  const std::optional<CJpeg2000Header> after = HeaderOf(file);
  // A file whose header was read keeps its components, and holds the profile now.
  if (before && (!after || after->components != before->components || after->profile != profile)) __builtin_trap();
  return 0;
}
