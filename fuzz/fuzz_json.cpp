// Answers of the usage server as the JSON model reads them (UTF-8 on the wire). What the writer makes of a parsed
// document must parse again into a document that writes the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/json_object.h"
#include "fuzz/fuzz_input.h"
#include "platform/text/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::u16string text =
      vl::text::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  util::json::ParseStatus status;
  const util::json::object parsed = util::json::object::Parse(text, status);
  const std::u16string written = parsed.ToString();
  if (status.error != 0) {
    vl::fuzz::Require(written == text, "a failed parse writes back the input");
    return 0;
  }
  // Only objects with members write JSON; a leaf writes its bare scalar, which is no document.
  // Escapes can make the written text longer than the parser takes.
  if (parsed.GetChildren().empty() || written.size() > util::json::kMaxParseLength) return 0;
  util::json::ParseStatus again;
  const util::json::object reparsed = util::json::object::Parse(written, again);
  vl::fuzz::Require(again.error == 0, "written JSON parses");
  vl::fuzz::Require(reparsed.ToString() == written, "written JSON reads back equal");
  return 0;
}
