// One document searched for every value of the filter's parameter table, as presets and last-used values are
// read. A value that reads must write an element that reads back into the same value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/values/sdk_value_list.h"
#include "app/values/value_serializer.h"
#include "fuzz/fuzz_input.h"
#include "retouch/table/filter_parameter_table.h"

namespace {

const CSDKValueList& Definitions() {
  static const CSDKValueList definitions = FilterParameterDefaults();
  return definitions;
}

bool Read(const CSDKValue& definition, const std::u16string& document, CSDKValueData& value) {
  CValueSerializer serializer;
  serializer.SetValueData(&value);
  serializer.SetDefinition(&definition);
  return serializer.Read(document);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::u16string document = vl::fuzz::Utf16LeUnits(data, size);
  for (const CSDKValue& definition : Definitions()) {
    CSDKValueData value(static_cast<const CSDKValueData&>(definition));
    if (!Read(definition, document, value)) continue;
    CValueSerializer writer;
    writer.SetValueData(&value);
    std::u16string written;
    vl::fuzz::Require(writer.Write(written), "a read value writes");
    CSDKValueData reread(static_cast<const CSDKValueData&>(definition));
    vl::fuzz::Require(Read(definition, written, reread), "a written value reads");
    vl::fuzz::Require(reread.Equals(value), "a written value reads back equal");
  }
  return 0;
}
