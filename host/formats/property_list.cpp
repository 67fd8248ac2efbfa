// Strict reading of a property list: every property's length must be its value padded to a multiple of 4, the
// known properties must have exactly their structure, and the list must end at the last byte of the resource.
#include "host/formats/property_list.h"

#include <set>

#include "host/formats/byte_reader.h"
#include "hostapi/module_resources.h"

namespace vl::host {

namespace {

constexpr std::size_t RoundUp4(std::size_t size) {
  return (size + 3) / 4 * 4;
}

// A value whose structure ends in a C string starting at `stringStart` may be padded in two ways: the whole value
// to a multiple of 4, or the string first to a multiple of 4 and then the whole value.
bool PaddingAllowed(std::size_t structureSize, std::size_t length, std::optional<std::size_t> stringStart) {
  if (length == RoundUp4(structureSize)) {
    return true;
  }
  if (stringStart) {
    const std::size_t stringSize = structureSize - *stringStart;
    return length == RoundUp4(*stringStart + RoundUp4(stringSize));
  }
  return false;
}

bool IsIdentifier(const std::string& text) {
  if (text.empty() || (text[0] >= '0' && text[0] <= '9')) {
    return false;
  }
  for (char character : text) {
    const bool letter = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
    if (!letter && character != '_' && !(character >= '0' && character <= '9')) {
      return false;
    }
  }
  return true;
}

// Reads one property's value from its own bytes; false with `error` set when it is not what the key needs.
bool ReadValue(HostCode key, std::span<const std::uint8_t> value, PropertyList& list, std::string& error) {
  ByteReader reader(value);
  std::optional<std::size_t> stringStart;
  switch (key) {
    case kPropertyKind:
      list.kind = reader.Code();
      break;
    case kPropertyName:
      list.name = reader.ByteString();
      break;
    case kPropertyCategory:
      list.category = reader.ByteString();
      break;
    case kPropertyVersion:
      list.version = reader.I32();
      break;
    case kPropertyEntry:
      stringStart = 0;
      list.entry = reader.CString();
      if (reader.Ok() && !IsIdentifier(list.entry)) {
        error = "names an entry that is not a symbol name";
        return false;
      }
      break;
    case kPropertyModes:
      list.modes = std::array<std::uint8_t, 2>{reader.U8(), reader.U8()};
      if (!reader.ZeroBytes(2)) {
        error = "has mode bits beyond the 16 image modes";
        return false;
      }
      break;
    case kPropertyHasTerminology: {
      ScriptingEvent event;
      if (reader.I32() != 0) {
        error = "has a version other than 0";
        return false;
      }
      event.eventClass = reader.Code();
      event.eventId = reader.Code();
      event.terminologyId = reader.U16();
      stringStart = reader.Position();
      event.scope = reader.CString();
      list.scripting = event;
      break;
    }
    case kPropertyEnableInfo:
      stringStart = 0;
      list.enablingExpression = reader.CString();
      break;
    case kPropertyLayerSupport:
      reader.Bytes(4);
      break;
    case kPropertyFilterCases: {
      std::array<FilterCase, 7> cases;
      for (FilterCase& filterCase : cases) {
        filterCase.inputHandling = reader.U8();
        filterCase.outputHandling = reader.U8();
        filterCase.flags = reader.U8();
        reader.U8();
        if (filterCase.inputHandling > kFilterHandlingStraight || filterCase.outputHandling > kFilterHandlingStraight) {
          error = "asks for a handling of the image other than straight data";
          return false;
        }
      }
      list.filterCases = cases;
      break;
    }
    case kPropertyPersistent:
      list.persistent = reader.I32();
      break;
    default:
      // Not read by this host: accepted as long as its length is a whole number of 4-byte units.
      if (value.size() % 4 != 0) {
        error = "has a length that is not a multiple of 4";
        return false;
      }
      return true;
  }
  if (!reader.Ok()) {
    error = "is shorter than its value";
    return false;
  }
  const std::size_t structureSize = reader.Position();
  if (!PaddingAllowed(structureSize, value.size(), stringStart) || !reader.ZeroBytes(reader.Remaining())) {
    error = "has a length that is not its value padded with zero bytes to a multiple of 4";
    return false;
  }
  return true;
}

}  // namespace

std::optional<PropertyList> ParsePropertyList(std::span<const std::uint8_t> bytes, std::string& error) {
  ByteReader reader(bytes);
  const std::uint16_t word = reader.U16();
  const std::int32_t version = reader.I32();
  const std::int32_t count = reader.I32();
  if (!reader.Ok() || word != 1 || version != 0) {
    error = "property list: not a property list of version 0";
    return std::nullopt;
  }
  if (count < 0) {
    error = "property list: negative property count";
    return std::nullopt;
  }
  PropertyList list;
  std::set<std::pair<HostCode, HostCode>> seen;
  for (std::int32_t index = 0; index < count; ++index) {
    const HostCode vendor = reader.Code();
    const HostCode key = reader.Code();
    const std::int32_t id = reader.I32();
    const std::uint32_t length = reader.U32();
    auto value = reader.Bytes(length);
    const std::string where = "property list: property " + std::to_string(index + 1) + " (" + CodeText(vendor) +
                              " " + CodeText(key) + ") ";
    if (!reader.Ok()) {
      error = where + "reaches beyond the end of the resource";
      return std::nullopt;
    }
    if (id != 0) {
      error = where + "has an id other than 0";
      return std::nullopt;
    }
    if (!seen.insert({vendor, key}).second) {
      error = where + "appears twice";
      return std::nullopt;
    }
    std::string fault;
    if (vendor == kPropertyVendorHost ? !ReadValue(key, value, list, fault) : length % 4 != 0) {
      error = where + (fault.empty() ? "has a length that is not a multiple of 4" : fault);
      return std::nullopt;
    }
  }
  if (!reader.AtEnd()) {
    error = "property list: " + std::to_string(reader.Remaining()) + " bytes after the last property";
    return std::nullopt;
  }
  if (list.kind != kModuleKindFilter && list.kind != kModuleKindAutomation) {
    error = "property list: no 'kind' of filter ('8BFM') or automation module ('8LIZ')";
    return std::nullopt;
  }
  if (list.name.empty() || list.entry.empty()) {
    error = list.name.empty() ? "property list: no 'name'" : "property list: no entry ('8664')";
    return std::nullopt;
  }
  return list;
}

}  // namespace vl::host
