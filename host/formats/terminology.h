// A module's scripting terminology (hostapi/module_resources.h): the suites and events it adds to the host's
// vocabulary, the parameters of each event (the keys of its descriptor) and the enumerations they use.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hostapi/host_types.h"

namespace vl::host {

struct TerminologyParameter {
  std::string name;
  HostCode key = 0;
  HostCode type = 0;
  std::string description;
  std::uint16_t flags = 0;
};

struct TerminologyEvent {
  std::string name;
  std::string description;
  HostCode eventClass = 0;
  HostCode eventId = 0;
  HostCode replyType = 0;
  std::string replyDescription;
  std::uint16_t replyFlags = 0;
  HostCode directType = 0;
  std::string directDescription;
  std::uint16_t directFlags = 0;
  std::vector<TerminologyParameter> parameters;
};

struct TerminologyClass {
  std::string name;
  HostCode code = 0;
  std::string description;
  std::vector<TerminologyParameter> properties;
  struct Element {
    HostCode type = 0;
    std::vector<HostCode> keyForms;
  };
  std::vector<Element> elements;
};

struct TerminologyComparison {
  std::string name;
  HostCode code = 0;
  std::string description;
};

struct TerminologyEnumeration {
  HostCode type = 0;
  struct Item {
    std::string name;
    HostCode code = 0;
    std::string description;
  };
  std::vector<Item> items;
};

struct TerminologySuite {
  std::string name;
  std::string description;
  HostCode code = 0;
  std::uint16_t level = 0;
  std::uint16_t version = 0;
  std::vector<TerminologyEvent> events;
  std::vector<TerminologyClass> classes;
  std::vector<TerminologyComparison> comparisons;
  std::vector<TerminologyEnumeration> enumerations;
};

struct Terminology {
  std::uint16_t id = 0;
  std::uint16_t language = 0;
  std::uint16_t script = 0;
  std::vector<TerminologySuite> suites;

  const TerminologyEvent* FindEvent(HostCode eventClass, HostCode eventId) const;
};

// Parses the whole resource; null with `error` naming where it stops making sense.
std::optional<Terminology> ParseTerminology(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace vl::host
