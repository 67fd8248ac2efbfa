// The action system's values: descriptors (typed values under keys, in the order they were put) and references
// (a chain of parts naming an object: a layer, then its document). They travel between modules and the host
// through the action suites, are recorded with every played event, and are saved in scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hostapi/host_types.h"

namespace vl::host {

struct ReferencePart {
  HostCode desiredClass = 0;
  HostCode form = 0;  // kReferenceFormEnumerated, kReferenceFormIndex or kReferenceFormOffset
  HostCode enumType = 0;
  HostCode enumValue = 0;
  std::int32_t number = 0;  // the index or the offset

  bool operator==(const ReferencePart&) const = default;
};

struct Reference {
  std::vector<ReferencePart> parts;  // the target first, then its containers

  bool operator==(const Reference&) const = default;
};

struct UnitFloat {
  HostCode unit = 0;
  double value = 0;
  bool operator==(const UnitFloat&) const = default;
};

struct Enumerated {
  HostCode type = 0;
  HostCode value = 0;
  bool operator==(const Enumerated&) const = default;
};

// A narrow string, its bytes as given.
struct Text {
  std::string bytes;
  bool operator==(const Text&) const = default;
};

struct RawData {
  std::vector<std::uint8_t> bytes;
  bool operator==(const RawData&) const = default;
};

struct DescriptorItem;
struct ObjectValue;
using DescriptorValue =
    std::variant<std::int32_t, UnitFloat, bool, Enumerated, Text, RawData, Reference, ObjectValue>;

class Descriptor {
 public:
  const std::vector<DescriptorItem>& Items() const { return items_; }
  std::size_t Count() const;
  bool Has(HostCode key) const { return Find(key) != nullptr; }
  const DescriptorItem* Find(HostCode key) const;

  // A key that exists keeps its place and takes the new value; a new key goes to the end.
  void Put(HostCode key, DescriptorValue value);
  bool Erase(HostCode key);
  void Clear();

  bool operator==(const Descriptor& other) const;

 private:
  std::vector<DescriptorItem> items_;
};

struct ObjectValue {
  HostCode classId = 0;
  Descriptor descriptor;
  bool operator==(const ObjectValue&) const = default;
};

struct DescriptorItem {
  HostCode key = 0;
  DescriptorValue value;
  bool operator==(const DescriptorItem&) const = default;
};

// The type code of a value (kTypeInteger ... kTypeObject).
HostCode TypeOf(const DescriptorValue& value);

// The value under `key` when it has type T.
template <typename T>
const T* FindValue(const Descriptor& descriptor, HostCode key) {
  const DescriptorItem* item = descriptor.Find(key);
  return item != nullptr ? std::get_if<T>(&item->value) : nullptr;
}

}  // namespace vl::host
