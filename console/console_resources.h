// The console module's property list and scripting terminology (resource id 18500 both), written as code so that
// the module places the finished bytes where the host reads them without loading it. The property list makes the
// module an automation module with the entry AutoPluginMain whose event, class 'Qlmr' id 'QlCn', the host plays
// by its scope string kConsoleEventId; the terminology describes that event.
#pragma once

#include "console/console_filters.h"
#include "hostapi/resource_writer.h"

inline constexpr int kConsoleResourceId = 18500;

constexpr void WriteConsolePropertyList(hostapi::ResourceWriter& out) {
  out.PropertyListHead(8);
  out.CodeProperty("8BIM", "kind", "8LIZ");
  out.ByteStringProperty("8BIM", "name", "Quillmoren Plug-in Console...");
  out.ByteStringProperty("8BIM", "catg", "Quillmoren");
  out.IntegerProperty("8BIM", "vers", 0x00010000);
  out.CStringProperty("8BIM", "8664", "AutoPluginMain");
  out.ScriptingProperty("Qlmr", "QlCn", kConsoleResourceId, kConsoleEventId, true);
  out.IntegerProperty("8BIM", "prst", 1);
  out.IntegerProperty("ADBE", "AcpM", 1);
}

constexpr void WriteConsoleTerminology(hostapi::ResourceWriter& out) {
  out.TerminologyHead("Quillmoren", "Quillmoren plug-ins", "Qlmr");
  out.EventHead("Quillmoren Plug-in Console", "Quillmoren Plug-in Console", "Qlmr", "QlCn");
  for (int count = 0; count < 4; ++count) out.Int16(0);  // parameters, classes, comparisons, enumerations
}
