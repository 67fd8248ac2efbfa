// Scripts of the host (and descriptors in the host's text form): what parses is written back as text that parses
// to the same events.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "host/formats/action_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto events = vl::host::ParseScript(text, error);
  if (!events) {
    vl::fuzz::Require(!error.empty(), "a refused script says why");
    return 0;
  }
  const std::string written = vl::host::ScriptText(*events);
  auto again = vl::host::ParseScript(written, error);
  vl::fuzz::Require(again.has_value(), "a written script parses");
  vl::fuzz::Require(vl::host::ScriptText(*again) == written, "a written script reads back to the same events");
  return 0;
}
