// Preset documents a colleague may have produced, read as the application reads a preset file: UTF-16LE against
// the filter's parameter table. A preset that reads must write a document that, read back from its file (which
// ends at the first zero character), gives the same id and values and writes the same document again (texts are
// written in their stored form once: without U+0000, "]]>" broken up).
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/preset.h"
#include "app/values/sdk_value_list.h"
#include "fuzz/fuzz_input.h"
#include "retouch/table/filter_parameter_table.h"

namespace {

const CSDKValueList& Definitions() {
  static const CSDKValueList definitions = FilterParameterDefaults();
  return definitions;
}

std::u16string Write(CPreset& preset) {
  std::u16string document;
  preset.WriteXml(document, &Definitions(), 0);
  return document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  CPreset preset;
  if (!preset.ReadXml(vl::fuzz::Utf16LeUnits(data, size), &Definitions())) return 0;
  const std::u16string written = Write(preset);
  CPreset reread;
  vl::fuzz::Require(reread.ReadXml(vl::fuzz::UpToFirstZero(written), &Definitions()), "a written preset reads");
  vl::fuzz::Require(reread.GetId() == preset.GetId(), "the id reads back");
  vl::fuzz::Require(reread.size() == preset.size(), "every value reads back");
  for (size_t i = 0; i < preset.size(); ++i) {
    vl::fuzz::Require(reread.Items()[i].Equals(preset.Items()[i]), "each value reads back equal");
  }
  vl::fuzz::Require(Write(reread) == written, "the document is written again byte for byte");
  return 0;
}
