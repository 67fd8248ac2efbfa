// A module's property list (hostapi/module_resources.h): what kind of module it is, its menu name and
// category, its entry, the image modes and cases it filters, and the scripting event it answers to.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "hostapi/host_types.h"

namespace vl::host {

struct FilterCase {
  std::uint8_t inputHandling = 1;
  std::uint8_t outputHandling = 1;
  std::uint8_t flags = 0;
};

// The 'hstm' property: the event that plays the module, and the terminology that describes it.
struct ScriptingEvent {
  HostCode eventClass = 0;
  HostCode eventId = 0;
  std::uint16_t terminologyId = 0;
  std::string scope;  // a string id; empty when the module has none
};

struct PropertyList {
  HostCode kind = 0;
  std::string name;
  std::string category;
  std::optional<std::int32_t> version;
  std::string entry;
  std::optional<std::array<std::uint8_t, 2>> modes;  // bit m of the 16 (high bit of the first byte first)
  std::optional<ScriptingEvent> scripting;
  std::optional<std::string> enablingExpression;
  std::optional<std::array<FilterCase, 7>> filterCases;
  std::optional<std::int32_t> persistent;
};

// Parses the whole resource; null with `error` naming the first fault (the property and what is wrong).
std::optional<PropertyList> ParsePropertyList(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace vl::host
