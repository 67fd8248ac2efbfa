// The console module's property list and scripting terminology (resource id 18500 both), written as code so that
// the module places the finished bytes where the host reads them without loading it. The property list makes the
// module an automation module with the entry AutoPluginMain whose event, class 'Qlmr' id 'QlCn', the host plays
// by its scope string kConsoleEventId; the terminology describes that event.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/console_filters.h"
#include "hostapi/resource_writer.h"

inline constexpr int kConsoleResourceId = 18500;

constexpr void WriteConsolePropertyList(hostapi::ResourceWriter& out) {
  out.Int16(1);
  out.Int32(0);
  out.Int32(8);
  auto code = [&out](std::string_view vendor, std::string_view key, std::string_view value) {
    const std::size_t property = out.BeginProperty(vendor, key);
    out.Code(value);
    out.EndProperty(property);
  };
  auto integer = [&out](std::string_view vendor, std::string_view key, std::int64_t value) {
    const std::size_t property = out.BeginProperty(vendor, key);
    out.Int32(value);
    out.EndProperty(property);
  };
  code("8BIM", "kind", "8LIZ");
  std::size_t property = out.BeginProperty("8BIM", "name");
  out.ByteString("Quillmoren Plug-in Console...");
  out.EndProperty(property);
  property = out.BeginProperty("8BIM", "catg");
  out.ByteString("Quillmoren");
  out.EndProperty(property);
  integer("8BIM", "vers", 0x00010000);
  property = out.BeginProperty("8BIM", "8664");
  out.CString("AutoPluginMain");
  out.EndProperty(property);
  property = out.BeginProperty("8BIM", "hstm");
  out.Int32(0);
  out.Code("Qlmr");
  out.Code("QlCn");
  out.Int16(kConsoleResourceId);
  const std::size_t scope = out.Size();
  out.CString(kConsoleEventId);
  out.PadFrom(scope, 4);
  out.EndProperty(property);
  integer("8BIM", "prst", 1);
  integer("ADBE", "AcpM", 1);
}

constexpr void WriteConsoleTerminology(hostapi::ResourceWriter& out) {
  out.Int16(1);
  out.Byte(1);
  out.Byte(0);
  out.Int16(0);  // language
  out.Int16(0);  // script
  out.Int16(1);  // suites
  out.ByteString("Quillmoren");
  out.ByteString("Quillmoren plug-ins");
  out.Code("Qlmr");
  out.Int16(1);  // level
  out.Int16(1);  // version
  out.Int16(1);  // events
  out.ByteString("Quillmoren Plug-in Console");
  out.ByteString("Quillmoren Plug-in Console");
  out.Code("Qlmr");
  out.Code("QlCn");
  out.Code("null");  // no reply
  out.ByteString("");
  out.Int16(0);
  out.Code("#ImR");  // the direct parameter: an image reference
  out.ByteString("");
  out.Int16(0xB000);
  for (int count = 0; count < 4; ++count) out.Int16(0);  // parameters, classes, comparisons, enumerations
}
