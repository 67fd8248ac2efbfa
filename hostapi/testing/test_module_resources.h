// What the tiny test modules' resources have in common: the head of a terminology with one suite ("Tests") and
// one event of class 'tiny', up to that event's parameter count, and the properties every one of them has.
#pragma once

#include <string_view>

#include "hostapi/resource_writer.h"

namespace hostapi::testing {

constexpr void WriteTestTerminologyHead(ResourceWriter& out, std::string_view eventName,
                                        std::string_view eventDescription, std::string_view eventId) {
  out.Int16(1);
  out.Byte(1);
  out.Byte(0);
  out.Int16(0);  // language
  out.Int16(0);  // script
  out.Int16(1);  // suites
  out.ByteString("Tests");
  out.ByteString("Test modules");
  out.Code("tiny");
  out.Int16(1);  // level
  out.Int16(1);  // version
  out.Int16(1);  // events
  out.ByteString(eventName);
  out.ByteString(eventDescription);
  out.Code("tiny");
  out.Code(eventId);
  out.Code("null");
  out.ByteString("");
  out.Int16(0);
  out.Code("#ImR");
  out.ByteString("");
  out.Int16(0xB000);
}

// 'kind', 'name' and '8664' of a test module.
constexpr void WriteTestIdentity(ResourceWriter& out, std::string_view kind, std::string_view name,
                                 std::string_view entry) {
  auto kindAt = out.BeginProperty("8BIM", "kind");
  out.Code(kind);
  out.EndProperty(kindAt);
  auto nameAt = out.BeginProperty("8BIM", "name");
  out.ByteString(name);
  out.EndProperty(nameAt);
  auto entryAt = out.BeginProperty("8BIM", "8664");
  out.CString(entry);
  out.EndProperty(entryAt);
}

}  // namespace hostapi::testing
