// Descriptor lookups and the type codes of values.
#include "host/formats/descriptor.h"

#include <algorithm>

#include "hostapi/filter_record.h"

namespace vl::host {

std::size_t Descriptor::Count() const {
  return items_.size();
}

void Descriptor::Clear() {
  items_.clear();
}

const DescriptorItem* Descriptor::Find(HostCode key) const {
  // A linear scan; Put never stores a key twice, so the first match is the only one.
  for (const auto& item : items_) {
    if (item.key == key) {
      return &item;
    }
  }
  return nullptr;
}

void Descriptor::Put(HostCode key, DescriptorValue value) {
  // An existing key is overwritten in place, so the item order does not change.
  for (auto& item : items_) {
    if (item.key == key) {
      item.value = std::move(value);
      return;
    }
  }
  items_.emplace_back();
  items_.back().key = key;
  items_.back().value = std::move(value);
}

bool Descriptor::Erase(HostCode key) {
  auto found = std::find_if(items_.begin(), items_.end(), [key](const DescriptorItem& item) { return item.key == key; });
  if (found == items_.end()) {
    return false;
  }
  // The later items move down one place and keep their order.
  items_.erase(found);
  return true;
}

bool Descriptor::operator==(const Descriptor& other) const {
  // The comparison goes item by item in order, so the same items in a different order compare
  // unequal.
  return items_ == other.items_;
}

HostCode TypeOf(const DescriptorValue& value) {
  // The index of each entry must match the order of the alternatives in DescriptorValue: index 0
  // (int32) gives kTypeInteger, index 7 (ObjectValue) gives kTypeObject.
  static constexpr HostCode kTypes[] = {kTypeInteger, kTypeUnitFloat, kTypeBoolean, kTypeEnumerated,
                                        kTypeString,  kTypeRawData,   kTypeReference, kTypeObject};
  return kTypes[value.index()];
}

}  // namespace vl::host
