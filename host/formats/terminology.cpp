// Strict reading of a scripting terminology: items follow each other without alignment, every count is followed
// by exactly that many items, and the last suite ends at the last byte of the resource.
#include "host/formats/terminology.h"

#include "host/formats/byte_reader.h"

namespace vl::host {

namespace {

// Fields are read in their stored order with no alignment between them. A read that runs out is
// not checked here: the caller's loop stops on the failed reader, and ParseTerminology discards
// the suite.
TerminologyParameter ReadParameter(ByteReader& reader) {
  TerminologyParameter parameter;
  parameter.name = reader.ByteString();
  parameter.key = reader.Code();
  parameter.type = reader.Code();
  parameter.description = reader.ByteString();
  parameter.flags = reader.U16();
  return parameter;
}

// A 16-bit count followed by that many parameters. The loop checks the reader before each item, so
// a damaged count such as 65535 over a short resource stops at the first failed read. The partly
// read last item is thrown away by the suite check in ParseTerminology.
std::vector<TerminologyParameter> ReadParameters(ByteReader& reader) {
  std::vector<TerminologyParameter> parameters;
  for (std::uint16_t count = reader.U16(), index = 0; index < count && reader.Ok(); ++index) {
    parameters.push_back(ReadParameter(reader));
  }
  return parameters;
}

// The layout is the name and description, the event's class and id, then the reply (type,
// description, flags), then the direct parameter (type, description, flags), and last the counted
// parameter list.
TerminologyEvent ReadEvent(ByteReader& reader) {
  TerminologyEvent event;
  event.name = reader.ByteString();
  event.description = reader.ByteString();
  event.eventClass = reader.Code();
  event.eventId = reader.Code();
  event.replyType = reader.Code();
  event.replyDescription = reader.ByteString();
  event.replyFlags = reader.U16();
  event.directType = reader.Code();
  event.directDescription = reader.ByteString();
  event.directFlags = reader.U16();
  event.parameters = ReadParameters(reader);
  return event;
}

// Class properties use the same layout as event parameters. Each element is a type followed by its
// own 16-bit count of key-form codes.
TerminologyClass ReadClass(ByteReader& reader) {
  TerminologyClass item;
  item.name = reader.ByteString();
  item.code = reader.Code();
  item.description = reader.ByteString();
  item.properties = ReadParameters(reader);
  for (std::uint16_t count = reader.U16(), index = 0; index < count && reader.Ok(); ++index) {
    TerminologyClass::Element element;
    element.type = reader.Code();
    for (std::uint16_t forms = reader.U16(), form = 0; form < forms && reader.Ok(); ++form) {
      element.keyForms.push_back(reader.Code());
    }
    item.elements.push_back(std::move(element));
  }
  return item;
}

}  // namespace

// This is a linear search through the suites in order, so when two suites list the same class and
// id, the earlier one's event is returned. The pointer points into `suites` and lasts only as long
// as this terminology is neither changed nor destroyed.
const TerminologyEvent* Terminology::FindEvent(HostCode eventClass, HostCode eventId) const {
  for (const auto& suite : suites) {
    for (const auto& event : suite.events) {
      if (event.eventClass == eventClass && event.eventId == eventId) {
        return &event;
      }
    }
  }
  return nullptr;
}

std::optional<Terminology> ParseTerminology(std::span<const std::uint8_t> bytes, std::string& error) {
  ByteReader reader(bytes);
  Terminology terminology;
  const std::uint16_t word = reader.U16();
  const std::uint8_t major = reader.U8();
  const std::uint8_t minor = reader.U8();
  // The reader is checked first because a header cut short leaves the three values meaningless.
  if (!reader.Ok() || word != 1 || major != 1 || minor != 0) {
    error = "terminology: not a terminology of version 1.0";
    return std::nullopt;
  }
  terminology.language = reader.U16();
  terminology.script = reader.U16();
  // Counts are read one item at a time, so a damaged count runs into the end of the data instead of reserving
  // memory for items that are not there.
  const std::uint16_t suiteCount = reader.U16();
  for (std::uint16_t suiteIndex = 0; suiteIndex < suiteCount && reader.Ok(); ++suiteIndex) {
    TerminologySuite suite;
    suite.name = reader.ByteString();
    suite.description = reader.ByteString();
    suite.code = reader.Code();
    suite.level = reader.U16();
    suite.version = reader.U16();
    for (std::uint16_t count = reader.U16(), index = 0; index < count && reader.Ok(); ++index) {
      suite.events.push_back(ReadEvent(reader));
    }
    for (std::uint16_t count = reader.U16(), index = 0; index < count && reader.Ok(); ++index) {
      suite.classes.push_back(ReadClass(reader));
    }
    for (std::uint16_t count = reader.U16(), index = 0; index < count && reader.Ok(); ++index) {
      TerminologyComparison comparison;
      comparison.name = reader.ByteString();
      comparison.code = reader.Code();
      comparison.description = reader.ByteString();
      suite.comparisons.push_back(comparison);
    }
    for (std::uint16_t count = reader.U16(), index = 0; index < count && reader.Ok(); ++index) {
      TerminologyEnumeration enumeration;
      enumeration.type = reader.Code();
      for (std::uint16_t items = reader.U16(), item = 0; item < items && reader.Ok(); ++item) {
        TerminologyEnumeration::Item entry;
        entry.name = reader.ByteString();
        entry.code = reader.Code();
        entry.description = reader.ByteString();
        enumeration.items.push_back(entry);
      }
      suite.enumerations.push_back(enumeration);
    }
    // A failure anywhere in a suite is reported with that suite's 1-based position. For example,
    // the second suite running out gives "suite 2 (name)", where the name may itself be cut short.
    if (!reader.Ok()) {
      error = "terminology: suite " + std::to_string(suiteIndex + 1) + " (" + suite.name +
              ") reaches beyond the end of the resource";
      return std::nullopt;
    }
    terminology.suites.push_back(std::move(suite));
  }
  // A suite that fails returns above. So a reader that is no longer Ok here failed outside any
  // suite: in the language, the script or the suite count. A reader that is still Ok has bytes
  // left over.
  if (!reader.AtEnd()) {
    error = reader.Ok() ? "terminology: " + std::to_string(reader.Remaining()) + " bytes after the last suite"
                        : "terminology: reaches beyond the end of the resource";
    return std::nullopt;
  }
  return terminology;
}

}  // namespace vl::host
