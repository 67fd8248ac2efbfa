// The action descriptor, reference and control suites over the host's descriptor and reference objects.
#include <cstring>

#include "host/call_guard.h"
#include "host/formats/descriptor_text.h"
#include "host/interface_tables.h"

namespace vl::host {

namespace {

// Looks the handle up in the host's descriptor registry instead of following it directly. A handle
// that was freed or never made raises a Fault naming the calling suite function and gives null;
// every caller then answers kHostBadHandle.
Descriptor* FindDescriptor(Host& host, ActionDescriptorRef descriptor, const char* function) {
  DescriptorObject* object = host.Objects().descriptors.Find(descriptor);
  if (object == nullptr) {
    host.Fault(std::string(function) + " with a descriptor the host does not know (freed, or never made)");
    return nullptr;
  }
  return &object->descriptor;
}

// Same lookup for reference handles, in the host's reference registry, with the same Fault on a
// miss and null as the result.
Reference* FindReference(Host& host, ActionReferenceRef reference, const char* function) {
  ReferenceObject* object = host.Objects().references.Find(reference);
  if (object == nullptr) {
    host.Fault(std::string(function) + " with a reference the host does not know (freed, or never made)");
    return nullptr;
  }
  return &object->reference;
}

// Wraps the value in a new ReferenceObject and registers it with the calling module as owner. The
// registry's result, cast to the opaque type, is the handle. GetReference and GetContainer both
// come here, so each call hands the module a new handle of its own to free.
ActionReferenceRef MakeReferenceObject(Host& host, Reference reference) {
  auto object = std::make_unique<ReferenceObject>();
  object->reference = std::move(reference);
  return reinterpret_cast<ActionReferenceRef>(host.Objects().references.Add(std::move(object), host.CallingModule()));
}

// Runs `body` on the descriptor, or answers kHostBadHandle.
template <typename Body>
int32_t WithDescriptor(ActionDescriptorRef descriptor, const char* function, Body body) {
  // The suite function's name goes to Guarded and to FindDescriptor, so a fault names the entry
  // the module called. kHostErrorParm is what Guarded falls back to. On an unknown handle `body`
  // never runs.
  return Guarded<int32_t>(kHostErrorParm, function, [&](Host& host) -> int32_t {
    Descriptor* found = FindDescriptor(host, descriptor, function);
    return found != nullptr ? body(host, *found) : kHostBadHandle;
  });
}

// The value is taken by value and moved into the descriptor under `key`; the answer is always
// kHostNoError once the descriptor is found.
template <typename T>
int32_t PutValue(ActionDescriptorRef descriptor, HostCode key, const char* function, T value) {
  return WithDescriptor(descriptor, function, [&](Host&, Descriptor& found) {
    found.Put(key, std::move(value));
    return kHostNoError;
  });
}

// The value under `key` as T to `store`, or the error of a missing key or another type.
template <typename T, typename Store>
int32_t GetValue(ActionDescriptorRef descriptor, HostCode key, const char* function, Store store) {
  // Checks run in a fixed order: a missing key gives kHostParameterMissing, then a value held as
  // another alternative gives kHostWrongType, and only then does `store` check its output pointer.
  // For example, GetInteger on a key holding a UnitFloat answers kHostWrongType even with a null
  // out pointer.
  return WithDescriptor(descriptor, function, [&](Host& host, Descriptor& found) -> int32_t {
    const DescriptorItem* item = found.Find(key);
    if (item == nullptr) {
      return kHostParameterMissing;
    }
    const T* value = std::get_if<T>(&item->value);
    return value != nullptr ? store(host, *value) : kHostWrongType;
  });
}

// --- Descriptor suite.

int32_t Make(ActionDescriptorRef* descriptor) {
  // The new empty descriptor is registered with the calling module as owner, so that module can
  // later Free it.
  return Guarded<int32_t>(kHostErrorParm, "Make", [&](Host& host) -> int32_t {
    if (descriptor == nullptr) {
      return kHostParameterMissing;
    }
    *descriptor = MakeDescriptorObject(host, Descriptor{}, host.CallingModule());
    return kHostNoError;
  });
}

// A null handle is accepted as a no-op. An unknown handle faults and answers kHostBadHandle. A
// known descriptor with no owner module is host-owned and is refused with a Fault. Only after
// these checks is it handed to Take.
int32_t Free(ActionDescriptorRef descriptor) {
  return Guarded<int32_t>(kHostErrorParm, "Free", [&](Host& host) -> int32_t {
    if (descriptor == nullptr) {
      return kHostNoError;
    }
    if (FindDescriptor(host, descriptor, "Free") == nullptr) {
      return kHostBadHandle;
    }
    if (host.Objects().descriptors.OwnerOf(descriptor) == nullptr) {
      host.Fault("Free of a descriptor the host owns (one it handed to a notifier or to \"Do It\")");
      return kHostBadHandle;
    }
    host.Objects().descriptors.Take(descriptor);
    return kHostNoError;
  });
}

// A missing key and a null output pointer both answer kHostParameterMissing, so the caller can't
// tell them apart from the code.
int32_t GetType(ActionDescriptorRef descriptor, HostCode key, HostCode* type) {
  return WithDescriptor(descriptor, "GetType", [&](Host&, Descriptor& found) -> int32_t {
    const DescriptorItem* item = found.Find(key);
    if (item == nullptr || type == nullptr) {
      return kHostParameterMissing;
    }
    *type = TypeOf(item->value);
    return kHostNoError;
  });
}

// `index` counts from 0 over the items in their stored order. With 3 items, index 2 is the last
// and index 3 answers kHostParameterMissing.
int32_t GetKey(ActionDescriptorRef descriptor, uint32_t index, HostCode* key) {
  return WithDescriptor(descriptor, "GetKey", [&](Host&, Descriptor& found) -> int32_t {
    if (index >= found.Count() || key == nullptr) {
      return kHostParameterMissing;
    }
    *key = found.Items()[index].key;
    return kHostNoError;
  });
}

// The answer is written as the byte 1 or 0, never another value.
int32_t HasKey(ActionDescriptorRef descriptor, HostCode key, uint8_t* hasKey) {
  return WithDescriptor(descriptor, "HasKey", [&](Host&, Descriptor& found) -> int32_t {
    if (hasKey == nullptr) {
      return kHostParameterMissing;
    }
    *hasKey = found.Has(key) ? 1 : 0;
    return kHostNoError;
  });
}

// Count() is narrowed to uint32_t for the suite's output type.
int32_t GetCount(ActionDescriptorRef descriptor, uint32_t* count) {
  return WithDescriptor(descriptor, "GetCount", [&](Host&, Descriptor& found) -> int32_t {
    if (count == nullptr) {
      return kHostParameterMissing;
    }
    *count = static_cast<uint32_t>(found.Count());
    return kHostNoError;
  });
}

// Descriptor::Erase reporting false (no such key) becomes kHostParameterMissing.
int32_t Erase(ActionDescriptorRef descriptor, HostCode key) {
  return WithDescriptor(descriptor, "Erase", [&](Host&, Descriptor& found) -> int32_t {
    return found.Erase(key) ? kHostNoError : kHostParameterMissing;
  });
}

int32_t Clear(ActionDescriptorRef descriptor) {
  return WithDescriptor(descriptor, "Clear", [&](Host&, Descriptor& found) -> int32_t {
    found.Clear();
    return kHostNoError;
  });
}

int32_t PutInteger(ActionDescriptorRef descriptor, HostCode key, int32_t value) {
  return PutValue(descriptor, key, "PutInteger", value);
}

int32_t PutUnitFloat(ActionDescriptorRef descriptor, HostCode key, HostCode unit, double value) {
  return PutValue(descriptor, key, "PutUnitFloat", UnitFloat{unit, value});
}

// Any nonzero byte is stored as true, so a module that puts 2 reads back 1 through GetBoolean.
int32_t PutBoolean(ActionDescriptorRef descriptor, HostCode key, uint8_t value) {
  return PutValue(descriptor, key, "PutBoolean", value != 0);
}

int32_t PutEnumerated(ActionDescriptorRef descriptor, HostCode key, HostCode type, HostCode value) {
  return PutValue(descriptor, key, "PutEnumerated", Enumerated{type, value});
}

// The null check runs before Guarded and before the handle lookup. A null string with an unknown
// descriptor therefore answers kHostParameterMissing and raises no Fault.
int32_t PutString(ActionDescriptorRef descriptor, HostCode key, const char* value) {
  if (value == nullptr) {
    return kHostParameterMissing;
  }
  return PutValue(descriptor, key, "PutString", Text{value});
}

// This is checked before the lookup: a negative length, or a positive length with null data, is
// refused. Length 0 accepts null data and stores empty RawData. Otherwise exactly `length` bytes
// are read from `data` into the vector.
int32_t PutData(ActionDescriptorRef descriptor, HostCode key, int32_t length, const void* data) {
  if (length < 0 || (length > 0 && data == nullptr)) {
    return kHostParameterMissing;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  return PutValue(descriptor, key, "PutData", RawData{std::vector<uint8_t>(bytes, bytes + length)});
}

// The descriptor is looked up first, then the reference. An unknown reference faults under
// "PutReference" and answers kHostBadHandle, leaving the descriptor unchanged.
int32_t PutReference(ActionDescriptorRef descriptor, HostCode key, ActionReferenceRef reference) {
  return WithDescriptor(descriptor, "PutReference", [&](Host& host, Descriptor& found) -> int32_t {
    Reference* value = FindReference(host, reference, "PutReference");
    if (value == nullptr) {
      return kHostBadHandle;
    }
    found.Put(key, *value);
    return kHostNoError;
  });
}

// The ObjectValue is built from classID and the contents of the `value` descriptor at this call,
// then moved in under `key`. An unknown `value` handle faults and changes nothing.
int32_t PutObject(ActionDescriptorRef descriptor, HostCode key, HostCode classID, ActionDescriptorRef value) {
  return WithDescriptor(descriptor, "PutObject", [&](Host& host, Descriptor& found) -> int32_t {
    Descriptor* object = FindDescriptor(host, value, "PutObject");
    if (object == nullptr) {
      return kHostBadHandle;
    }
    ObjectValue copy{classID, *object};
    found.Put(key, std::move(copy));
    return kHostNoError;
  });
}

int32_t GetInteger(ActionDescriptorRef descriptor, HostCode key, int32_t* out) {
  // The null `out` check sits inside `store`, so it is reached only after the key and type checks
  // in GetValue pass.
  return GetValue<int32_t>(descriptor, key, "GetInteger", [&](Host&, int32_t value) -> int32_t {
    if (out == nullptr) return kHostParameterMissing;
    *out = value;
    return kHostNoError;
  });
}

// `unit` is optional and `out` is required; a null `unit` just skips that output.
int32_t GetUnitFloat(ActionDescriptorRef descriptor, HostCode key, HostCode* unit, double* out) {
  return GetValue<UnitFloat>(descriptor, key, "GetUnitFloat", [&](Host&, const UnitFloat& value) -> int32_t {
    if (out == nullptr) return kHostParameterMissing;
    if (unit != nullptr) *unit = value.unit;
    *out = value.value;
    return kHostNoError;
  });
}

int32_t GetBoolean(ActionDescriptorRef descriptor, HostCode key, uint8_t* out) {
  return GetValue<bool>(descriptor, key, "GetBoolean", [&](Host&, bool value) -> int32_t {
    if (out == nullptr) return kHostParameterMissing;
    *out = value ? 1 : 0;
    return kHostNoError;
  });
}

// `type` is optional like `unit` above; only `out` is required.
int32_t GetEnumerated(ActionDescriptorRef descriptor, HostCode key, HostCode* type, HostCode* out) {
  return GetValue<Enumerated>(descriptor, key, "GetEnumerated", [&](Host&, const Enumerated& value) -> int32_t {
    if (out == nullptr) return kHostParameterMissing;
    if (type != nullptr) *type = value.type;
    *out = value.value;
    return kHostNoError;
  });
}

// This is the byte count without a terminator, so a caller sizing a GetString buffer needs this
// length plus one.
int32_t GetStringLength(ActionDescriptorRef descriptor, HostCode key, uint32_t* length) {
  return GetValue<Text>(descriptor, key, "GetStringLength", [&](Host&, const Text& value) -> int32_t {
    if (length == nullptr) return kHostParameterMissing;
    *length = static_cast<uint32_t>(value.bytes.size());
    return kHostNoError;
  });
}

// At most bufferLength - 1 bytes are copied and a terminator always follows, which is why
// bufferLength 0 is refused. Truncation still answers kHostNoError: "hello" with bufferLength 4
// gives "hel".
int32_t GetString(ActionDescriptorRef descriptor, HostCode key, char* buffer, uint32_t bufferLength) {
  return GetValue<Text>(descriptor, key, "GetString", [&](Host&, const Text& value) -> int32_t {
    if (buffer == nullptr || bufferLength == 0) return kHostParameterMissing;
    const std::size_t size = std::min<std::size_t>(value.bytes.size(), bufferLength - 1);
    std::memcpy(buffer, value.bytes.data(), size);
    buffer[size] = '\0';
    return kHostNoError;
  });
}

// The byte count is cast to int32_t, the type PutData takes its length in.
int32_t GetDataLength(ActionDescriptorRef descriptor, HostCode key, int32_t* length) {
  return GetValue<RawData>(descriptor, key, "GetDataLength", [&](Host&, const RawData& value) -> int32_t {
    if (length == nullptr) return kHostParameterMissing;
    *length = static_cast<int32_t>(value.bytes.size());
    return kHostNoError;
  });
}

// No buffer length is passed, so the caller must supply at least GetDataLength bytes. A null
// buffer is accepted only when the stored data is empty, and then nothing is copied.
int32_t GetData(ActionDescriptorRef descriptor, HostCode key, void* buffer) {
  return GetValue<RawData>(descriptor, key, "GetData", [&](Host&, const RawData& value) -> int32_t {
    if (buffer == nullptr && !value.bytes.empty()) return kHostParameterMissing;
    if (!value.bytes.empty()) std::memcpy(buffer, value.bytes.data(), value.bytes.size());
    return kHostNoError;
  });
}

// Each successful call registers a new reference handle owned by the calling module, which must
// free it with FreeReference.
int32_t GetReference(ActionDescriptorRef descriptor, HostCode key, ActionReferenceRef* out) {
  return GetValue<Reference>(descriptor, key, "GetReference", [&](Host& host, const Reference& value) -> int32_t {
    if (out == nullptr) return kHostParameterMissing;
    *out = MakeReferenceObject(host, value);
    return kHostNoError;
  });
}

// The stored object's descriptor becomes a new descriptor handle owned by the calling module.
// `classID` is optional.
int32_t GetObject(ActionDescriptorRef descriptor, HostCode key, HostCode* classID, ActionDescriptorRef* out) {
  return GetValue<ObjectValue>(descriptor, key, "GetObject", [&](Host& host, const ObjectValue& value) -> int32_t {
    if (out == nullptr) return kHostParameterMissing;
    if (classID != nullptr) *classID = value.classId;
    *out = MakeDescriptorObject(host, value.descriptor, host.CallingModule());
    return kHostNoError;
  });
}

// The handle's bytes are read by ReadDescriptorHandle. On failure the reader's error text goes
// into a Fault and kHostBadHandle is answered. On success the module gets a new descriptor it
// owns.
int32_t HandleToDescriptor(HostHandle handle, ActionDescriptorRef* descriptor) {
  return Guarded<int32_t>(kHostErrorParm, "HandleToDescriptor", [&](Host& host) -> int32_t {
    if (descriptor == nullptr) {
      return kHostParameterMissing;
    }
    std::string error;
    auto read = ReadDescriptorHandle(host, handle, error);
    if (!read) {
      host.Fault("HandleToDescriptor with " + error);
      return kHostBadHandle;
    }
    *descriptor = MakeDescriptorObject(host, *read, host.CallingModule());
    return kHostNoError;
  });
}

// The new handle comes from MakeDescriptorHandle, with the calling module passed as owner.
int32_t AsHandle(ActionDescriptorRef descriptor, HostHandle* handle) {
  return WithDescriptor(descriptor, "AsHandle", [&](Host& host, Descriptor& found) -> int32_t {
    if (handle == nullptr) {
      return kHostParameterMissing;
    }
    *handle = MakeDescriptorHandle(host, found, host.CallingModule());
    return kHostNoError;
  });
}

// Positional initialisation: the order of these functions must follow ActionDescriptorSuite's
// field order.
ActionDescriptorSuite gDescriptorSuite = {
    Make,          Free,         GetType,       GetKey,          HasKey,        GetCount,     Erase,
    Clear,         PutInteger,   PutUnitFloat,  PutBoolean,      PutEnumerated, PutString,    PutData,
    PutReference,  PutObject,    GetInteger,    GetUnitFloat,    GetBoolean,    GetEnumerated, GetStringLength,
    GetString,     GetDataLength, GetData,      GetReference,    GetObject,     HandleToDescriptor, AsHandle};

// --- Reference suite.

template <typename Body>
int32_t WithReference(ActionReferenceRef reference, const char* function, Body body) {
  // This mirrors WithDescriptor for references: on an unknown handle `body` never runs and the
  // answer is kHostBadHandle.
  return Guarded<int32_t>(kHostErrorParm, function, [&](Host& host) -> int32_t {
    Reference* found = FindReference(host, reference, function);
    return found != nullptr ? body(host, *found) : kHostBadHandle;
  });
}

// "Make" is the name reported, the same as the descriptor suite's Make, so faults from either
// suite read alike.
int32_t MakeReference(ActionReferenceRef* reference) {
  return Guarded<int32_t>(kHostErrorParm, "Make", [&](Host& host) -> int32_t {
    if (reference == nullptr) {
      return kHostParameterMissing;
    }
    *reference = MakeReferenceObject(host, Reference{});
    return kHostNoError;
  });
}

// Null is a no-op and an unknown handle faults. Unlike descriptor Free, there is no owner check
// here, so any known reference is handed to Take.
int32_t FreeReference(ActionReferenceRef reference) {
  return Guarded<int32_t>(kHostErrorParm, "Free", [&](Host& host) -> int32_t {
    if (reference == nullptr) {
      return kHostNoError;
    }
    if (FindReference(host, reference, "Free") == nullptr) {
      return kHostBadHandle;
    }
    host.Objects().references.Take(reference);
    return kHostNoError;
  });
}

// The first part of a reference for a Get..., or an error when it is empty or of another form.
template <typename Store>
int32_t GetPart(ActionReferenceRef reference, const char* function, HostCode form, Store store) {
  // Only the front part is read. A `form` of 0 accepts any form. For parts [index, enumerated],
  // GetIndex succeeds while GetEnumeratedPart answers kHostWrongType.
  return WithReference(reference, function, [&](Host&, Reference& found) -> int32_t {
    if (found.parts.empty()) {
      return kHostParameterMissing;
    }
    if (form != 0 && found.parts.front().form != form) {
      return kHostWrongType;
    }
    return store(found.parts.front());
  });
}

int32_t GetForm(ActionReferenceRef reference, HostCode* form) {
  return GetPart(reference, "GetForm", 0, [&](const ReferencePart& part) -> int32_t {
    if (form == nullptr) return kHostParameterMissing;
    *form = part.form;
    return kHostNoError;
  });
}

int32_t GetDesiredClass(ActionReferenceRef reference, HostCode* desiredClass) {
  return GetPart(reference, "GetDesiredClass", 0, [&](const ReferencePart& part) -> int32_t {
    if (desiredClass == nullptr) return kHostParameterMissing;
    *desiredClass = part.desiredClass;
    return kHostNoError;
  });
}

// Parts are appended at the back, while Get... reads the front and GetContainer drops it. After
// PutIndex then PutOffset, GetForm reports the index form, and the container's front part is the
// offset.
int32_t PutPart(ActionReferenceRef reference, const char* function, ReferencePart part) {
  return WithReference(reference, function, [&](Host&, Reference& found) {
    found.parts.push_back(part);
    return kHostNoError;
  });
}

// The ReferencePart fields run desiredClass, form, enumType, enumValue, number. Index and offset
// parts keep their value in `number` and zero both enum fields.
int32_t PutIndex(ActionReferenceRef reference, HostCode desiredClass, int32_t index) {
  return PutPart(reference, "PutIndex", ReferencePart{desiredClass, kReferenceFormIndex, 0, 0, index});
}

int32_t PutOffset(ActionReferenceRef reference, HostCode desiredClass, int32_t offset) {
  return PutPart(reference, "PutOffset", ReferencePart{desiredClass, kReferenceFormOffset, 0, 0, offset});
}

// Faults are reported as "PutEnumerated", the same name the descriptor suite uses.
int32_t PutEnumeratedPart(ActionReferenceRef reference, HostCode desiredClass, HostCode type, HostCode value) {
  return PutPart(reference, "PutEnumerated", ReferencePart{desiredClass, kReferenceFormEnumerated, type, value, 0});
}

int32_t GetIndex(ActionReferenceRef reference, int32_t* index) {
  return GetPart(reference, "GetIndex", kReferenceFormIndex, [&](const ReferencePart& part) -> int32_t {
    if (index == nullptr) return kHostParameterMissing;
    *index = part.number;
    return kHostNoError;
  });
}

int32_t GetOffset(ActionReferenceRef reference, int32_t* offset) {
  return GetPart(reference, "GetOffset", kReferenceFormOffset, [&](const ReferencePart& part) -> int32_t {
    if (offset == nullptr) return kHostParameterMissing;
    *offset = part.number;
    return kHostNoError;
  });
}

int32_t GetEnumeratedPart(ActionReferenceRef reference, HostCode* type, HostCode* value) {
  return GetPart(reference, "GetEnumerated", kReferenceFormEnumerated, [&](const ReferencePart& part) -> int32_t {
    if (value == nullptr) return kHostParameterMissing;
    if (type != nullptr) *type = part.enumType;
    *value = part.enumValue;
    return kHostNoError;
  });
}

// At least two parts are needed; a one-part reference has no container and answers
// kHostParameterMissing. The new handle, owned by the calling module, holds parts 1 to the end.
int32_t GetContainer(ActionReferenceRef reference, ActionReferenceRef* container) {
  return WithReference(reference, "GetContainer", [&](Host& host, Reference& found) -> int32_t {
    if (container == nullptr || found.parts.size() < 2) {
      return kHostParameterMissing;
    }
    *container = MakeReferenceObject(host, Reference{{found.parts.begin() + 1, found.parts.end()}});
    return kHostNoError;
  });
}

// These are positional, like gDescriptorSuite, and must follow ActionReferenceSuite's field order.
ActionReferenceSuite gReferenceSuite = {MakeReference, FreeReference, GetForm,   GetDesiredClass,
                                        PutIndex,      PutOffset,     PutEnumeratedPart, GetIndex,
                                        GetOffset,     GetEnumeratedPart, GetContainer};

// --- Control suite.

int32_t Play(ActionDescriptorRef* result, HostCode event, ActionDescriptorRef descriptor, int32_t options) {
  // *result is cleared first, so every failure path leaves the caller with null.
  return Guarded<int32_t>(kHostErrorParm, "Play", [&](Host& host) -> int32_t {
    if (result != nullptr) {
      *result = nullptr;
    }
    // The descriptor is copied into `played`, so host.Play works on the copy and can't change the
    // module's descriptor through that pointer. A null descriptor plays with nullptr.
    std::optional<Descriptor> played;
    if (descriptor != nullptr) {
      Descriptor* found = FindDescriptor(host, descriptor, "Play");
      if (found == nullptr) {
        return kHostBadHandle;
      }
      played = *found;
    }
    Descriptor answer;
    const int32_t outcome = host.Play(event, played ? &*played : nullptr, options, &answer);
    // A result handle is made only on success and only when asked for; host.Play's outcome is
    // returned unchanged.
    if (outcome == kHostNoError && result != nullptr) {
      *result = MakeDescriptorObject(host, answer, host.CallingModule());
    }
    return outcome;
  });
}

// Unlike Play, `result` is required here; it is cleared before the reference lookup, so an unknown
// reference leaves it null.
int32_t Get(ActionDescriptorRef* result, ActionReferenceRef reference) {
  return Guarded<int32_t>(kHostErrorParm, "Get", [&](Host& host) -> int32_t {
    if (result == nullptr) {
      return kHostParameterMissing;
    }
    *result = nullptr;
    Reference* found = FindReference(host, reference, "Get");
    if (found == nullptr) {
      return kHostBadHandle;
    }
    Descriptor answer;
    const int32_t outcome = host.Get(*found, answer);
    if (outcome == kHostNoError) {
      *result = MakeDescriptorObject(host, answer, host.CallingModule());
    }
    return outcome;
  });
}

// Both pointers are required; whatever TypeIdOf gives is written and kHostNoError answered.
int32_t StringIDToTypeID(const char* stringID, HostCode* typeID) {
  return Guarded<int32_t>(kHostErrorParm, "StringIDToTypeID", [&](Host& host) -> int32_t {
    if (stringID == nullptr || typeID == nullptr) {
      return kHostParameterMissing;
    }
    *typeID = host.TypeIdOf(stringID);
    return kHostNoError;
  });
}

// An unknown type answers kHostParameterMissing. The buffer must hold the text plus its
// terminator: "abc" needs stringLength 4, and 3 gives kHostBadParameters with the buffer
// untouched.
int32_t TypeIDToStringID(HostCode typeID, char* stringID, uint32_t stringLength) {
  return Guarded<int32_t>(kHostErrorParm, "TypeIDToStringID", [&](Host& host) -> int32_t {
    if (stringID == nullptr) {
      return kHostParameterMissing;
    }
    auto text = host.StringIdOf(typeID);
    if (!text) {
      return kHostParameterMissing;
    }
    if (text->size() + 1 > stringLength) {
      return kHostBadParameters;
    }
    std::memcpy(stringID, text->c_str(), text->size() + 1);
    return kHostNoError;
  });
}

// The host's own result passes through unchanged; only exceptions are turned into kHostErrorParm
// by Guarded.
int32_t AddNotify(SPPluginRef plugin, HostCode event, ActionNotifierProc proc, void* data) {
  return Guarded<int32_t>(kHostErrorParm, "AddNotify",
                          [&](Host& host) { return host.AddNotify(plugin, event, proc, data); });
}

int32_t RemoveNotify(SPPluginRef plugin, HostCode event) {
  return Guarded<int32_t>(kHostErrorParm, "RemoveNotify", [&](Host& host) { return host.RemoveNotify(plugin, event); });
}

// Positional, in ActionControlSuite's field order.
ActionControlSuite gControlSuite = {Play, Get, StringIDToTypeID, TypeIDToStringID, AddNotify, RemoveNotify};

}  // namespace

// These tables live at namespace scope, so the returned address stays valid for the whole run.
const void* ActionDescriptorSuiteTable() {
  return &gDescriptorSuite;
}

const void* ActionReferenceSuiteTable() {
  return &gReferenceSuite;
}

const void* ActionControlSuiteTable() {
  return &gControlSuite;
}

// Unlike MakeReferenceObject, the owner is a parameter. Free consults it through OwnerOf and
// refuses descriptors with no owner as host-owned.
ActionDescriptorRef MakeDescriptorObject(Host& host, const Descriptor& descriptor, ModuleState* owner) {
  auto object = std::make_unique<DescriptorObject>();
  object->descriptor = descriptor;
  return reinterpret_cast<ActionDescriptorRef>(host.Objects().descriptors.Add(std::move(object), owner));
}

}  // namespace vl::host
