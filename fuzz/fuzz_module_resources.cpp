// A module's property list and terminology (read from any module file the host is pointed at): any bytes are
// either refused with a reason or give a list whose required properties are there.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_input.h"
#include "host/formats/enabling_expression.h"
#include "host/formats/property_list.h"
#include "host/formats/terminology.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::string error;
  if (auto list = vl::host::ParsePropertyList(bytes, error)) {
    vl::fuzz::Require(!list->name.empty() && !list->entry.empty(), "a parsed list names the module and its entry");
    if (list->enablingExpression) {
      std::string expressionError;
      if (auto expression = vl::host::EnablingExpression::Parse(*list->enablingExpression, expressionError)) {
        expression->Evaluate(vl::host::EnablingFacts{});
      }
    }
  } else {
    vl::fuzz::Require(!error.empty(), "a refused list says why");
  }
  error.clear();
  if (!vl::host::ParseTerminology(bytes, error)) {
    vl::fuzz::Require(!error.empty(), "a refused terminology says why");
  }
  return 0;
}
