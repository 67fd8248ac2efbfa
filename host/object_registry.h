// The host objects a module reaches through opaque pointers: handles, descriptors, references and the tokens of
// descriptor reading and writing. A pointer from a module is used only after it was found here, so a freed,
// foreign or invented pointer gives an error instead of a crash; each object remembers the module that owns it,
// so that what a module leaves behind is found and reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "host/formats/descriptor.h"

namespace vl::host {

struct ModuleState;

struct HandleObject {
  std::vector<std::uint8_t> bytes;
  int locks = 0;
};

struct DescriptorObject {
  Descriptor descriptor;
};

struct ReferenceObject {
  Reference reference;
};

struct ReadTokenObject {
  Descriptor descriptor;
  std::size_t next = 0;
  const DescriptorItem* current = nullptr;
  std::int16_t firstError = 0;
};

struct WriteTokenObject {
  Descriptor descriptor;
};

// Objects of one kind by address. Owner null: the host's own, which a module may read but not free.
template <typename T>
class ObjectTable {
 public:
  T* Add(std::unique_ptr<T> object, ModuleState* owner) {
    T* address = object.get();
    entries_[address] = Entry{std::move(object), owner, ++lastSerial_};
    return address;
  }
  // A number no other object of the table ever had: an object freed and another made at its address differ.
  std::uint64_t SerialOf(const void* address) const {
    auto found = entries_.find(address);
    return found == entries_.end() ? 0 : found->second.serial;
  }
  T* Find(const void* address) const {
    auto found = entries_.find(address);
    return found == entries_.end() ? nullptr : found->second.object.get();
  }
  ModuleState* OwnerOf(const void* address) const {
    auto found = entries_.find(address);
    return found == entries_.end() ? nullptr : found->second.owner;
  }
  void SetOwner(const void* address, ModuleState* owner) {
    auto found = entries_.find(address);
    if (found != entries_.end()) {
      found->second.owner = owner;
    }
  }
  std::unique_ptr<T> Take(const void* address) {
    auto found = entries_.find(address);
    if (found == entries_.end()) {
      return nullptr;
    }
    auto object = std::move(found->second.object);
    entries_.erase(found);
    return object;
  }
  // Frees everything `owner` owns; returns how many there were.
  int RemoveOwnedBy(const ModuleState* owner) {
    int count = 0;
    for (auto entry = entries_.begin(); entry != entries_.end();) {
      if (entry->second.owner == owner) {
        entry = entries_.erase(entry);
        ++count;
      } else {
        ++entry;
      }
    }
    return count;
  }
  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::unique_ptr<T> object;
    ModuleState* owner = nullptr;
    std::uint64_t serial = 0;
  };
  std::unordered_map<const void*, Entry> entries_;
  std::uint64_t lastSerial_ = 0;
};

struct ObjectRegistry {
  ObjectTable<HandleObject> handles;
  ObjectTable<DescriptorObject> descriptors;
  ObjectTable<ReferenceObject> references;
  ObjectTable<ReadTokenObject> readTokens;
  ObjectTable<WriteTokenObject> writeTokens;
};

}  // namespace vl::host
