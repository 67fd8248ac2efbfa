// The procedures of the filter record: abort test, progress, advanceState, displayPixels, properties, handles,
// and reading and writing descriptors key by key.
#include <cstring>

#include "host/call_guard.h"
#include "host/formats/descriptor_text.h"
#include "host/interface_tables.h"
#include "host/pixel_display.h"

namespace vl::host {

namespace {

// --- Record procedures.

uint8_t TestAbort() {
  return Guarded<uint8_t>(1, "abortProc", [](Host& host) -> uint8_t { return host.TestAbort() ? 1 : 0; });
}

void Progress(int32_t done, int32_t total) {
  Guarded<int>(0, "progressProc", [&](Host& host) {
    host.ReportProgress(done, total);
    return 0;
  });
}

int16_t AdvanceState() {
  return Guarded<int16_t>(kHostBadParameters, "advanceState", [](Host& host) { return host.AdvanceState(); });
}

int16_t DisplayPixels(const PixelMap* source, const HostRect32* sourceRect, int32_t destinationRow,
                      int32_t destinationColumn, void* platformContext) {
  return Guarded<int16_t>(kHostBadParameters, "displayPixels", [&](Host& host) -> int16_t {
    ++host.MutableCounters().displayPixelsCalls;
    std::string error;
    const int16_t result =
        vl::host::DisplayPixels(source, sourceRect, destinationRow, destinationColumn, platformContext, error);
    if (result != kHostNoError) {
      host.Fault(error);
    }
    return result;
  });
}

int16_t GetProperty(HostCode signature, HostCode key, int32_t index, intptr_t* simpleProperty,
                    HostHandle* complexProperty) {
  return Guarded<int16_t>(kHostBadParameters, "getPropertyProc", [&](Host& host) -> int16_t {
    // Complex properties are never handed out: the out handle is set to null before
    // host.GetProperty fills only simpleProperty, so the module never reads a stale pointer there.
    if (complexProperty != nullptr) {
      *complexProperty = nullptr;
    }
    return host.GetProperty(signature, key, index, simpleProperty);
  });
}

int16_t SetProperty(HostCode signature, HostCode key, int32_t index, intptr_t simpleProperty,
                    HostHandle /*complexProperty*/) {
  return Guarded<int16_t>(kHostBadParameters, "setPropertyProc",
                          [&](Host& host) { return host.SetProperty(signature, key, index, simpleProperty); });
}

// In each table the second number matches the count of procedures that follow it: 2 here, and 6, 9
// and 8 in the handle, reading and writing tables.
PropertyProcs gPropertyProcs = {1, 2, GetProperty, SetProperty};

// --- Handles.

HandleObject* FindHandle(Host& host, HostHandle handle, const char* function) {
  // Each handle procedure looks its handle up here; an unknown one is reported through host.Fault
  // with the procedure's name, and the null result lets the caller return its own failure value.
  HandleObject* object = host.Objects().handles.Find(handle);
  if (object == nullptr) {
    host.Fault(std::string(function) + " with a handle the host does not know (freed, or never made)");
  }
  return object;
}

HostHandle NewHandle(int32_t size) {
  return Guarded<HostHandle>(nullptr, "newProc", [&](Host& host) -> HostHandle {
    // A negative size is refused with a fault; otherwise the new vector is zero-filled by resize,
    // and the registry's entry, owned by the calling module, becomes the handle the module sees.
    if (size < 0) {
      host.Fault("newProc with a negative size");
      return nullptr;
    }
    auto object = std::make_unique<HandleObject>();
    object->bytes.resize(static_cast<std::size_t>(size));
    return reinterpret_cast<HostHandle>(host.Objects().handles.Add(std::move(object), host.CallingModule()));
  });
}

void DisposeHandle(HostHandle handle) {
  Guarded<int>(0, "disposeProc", [&](Host& host) {
    // A null handle is passed over without a fault; a known one is taken out of the registry,
    // locked or not, and the taken object is not kept here.
    if (handle != nullptr && FindHandle(host, handle, "disposeProc") != nullptr) {
      host.Objects().handles.Take(handle);
    }
    return 0;
  });
}

int32_t GetHandleSize(HostHandle handle) {
  return Guarded<int32_t>(0, "getSizeProc", [&](Host& host) -> int32_t {
    HandleObject* object = FindHandle(host, handle, "getSizeProc");
    // An unknown handle reads as size 0 after its fault; a known size always fits int32_t, since
    // sizes are only ever set from non-negative int32_t values.
    return object != nullptr ? static_cast<int32_t>(object->bytes.size()) : 0;
  });
}

int16_t SetHandleSize(HostHandle handle, int32_t newSize) {
  return Guarded<int16_t>(kHostBadHandle, "setSizeProc", [&](Host& host) -> int16_t {
    HandleObject* object = FindHandle(host, handle, "setSizeProc");
    if (object == nullptr) {
      return kHostBadHandle;
    }
    // A locked handle may not change size: LockHandle gave out bytes.data(), which a vector resize
    // may move, leaving the module's pointer dangling.
    if (newSize < 0 || object->locks > 0) {
      host.Fault(newSize < 0 ? "setSizeProc with a negative size" : "setSizeProc of a locked handle");
      return kHostBadParameters;
    }
    object->bytes.resize(static_cast<std::size_t>(newSize));
    return kHostNoError;
  });
}

void* LockHandle(HostHandle handle) {
  return Guarded<void*>(nullptr, "lockProc", [&](Host& host) -> void* {
    HandleObject* object = FindHandle(host, handle, "lockProc");
    if (object == nullptr) {
      return nullptr;
    }
    // Locks are counted, not flagged: after two LockHandle calls and one UnlockHandle, locks is 1
    // and SetHandleSize is still refused.
    ++object->locks;
    return object->bytes.data();
  });
}

void UnlockHandle(HostHandle handle) {
  Guarded<int>(0, "unlockProc", [&](Host& host) {
    // Unlocking a handle that is not locked changes nothing, so locks never drops below 0.
    if (HandleObject* object = FindHandle(host, handle, "unlockProc"); object != nullptr && object->locks > 0) {
      --object->locks;
    }
    return 0;
  });
}

HandleProcs gHandleProcs = {1, 6, NewHandle, DisposeHandle, GetHandleSize, SetHandleSize, LockHandle, UnlockHandle};

// --- Reading descriptors.

ReadTokenObject* FindReadToken(Host& host, ReadDescriptorToken token, const char* function) {
  ReadTokenObject* object = host.Objects().readTokens.Find(token);
  if (object == nullptr) {
    host.Fault(std::string(function) + " with a reading token the host does not know");
  }
  return object;
}

// The key array is ignored: GetKey hands out every key in the order the descriptor stores them.
ReadDescriptorToken OpenReadDescriptor(HostHandle descriptor, const HostCode* /*keyArray*/) {
  return Guarded<ReadDescriptorToken>(nullptr, "openReadDescriptorProc", [&](Host& host) -> ReadDescriptorToken {
    std::string error;
    // The handle's text is parsed into a Descriptor that the token holds by value, so later
    // changes to the handle do not reach the token.
    auto read = ReadDescriptorHandle(host, descriptor, error);
    if (!read) {
      host.Fault("openReadDescriptorProc: " + error);
      return nullptr;
    }
    auto token = std::make_unique<ReadTokenObject>();
    token->descriptor = std::move(*read);
    return reinterpret_cast<ReadDescriptorToken>(host.Objects().readTokens.Add(std::move(token), host.CallingModule()));
  });
}

int16_t CloseReadDescriptor(ReadDescriptorToken token) {
  return Guarded<int16_t>(kHostBadHandle, "closeReadDescriptorProc", [&](Host& host) -> int16_t {
    ReadTokenObject* object = FindReadToken(host, token, "closeReadDescriptorProc");
    if (object == nullptr) {
      return kHostBadHandle;
    }
    // The close reports the first error any get procedure recorded on this token, not the last: a
    // GetInteger on a string key records kHostWrongType, and a later successful read does not
    // clear it.
    const int16_t result = object->firstError;
    host.Objects().readTokens.Take(token);
    return result;
  });
}

uint8_t GetKey(ReadDescriptorToken token, HostCode* key, HostCode* type, int32_t* flags) {
  return Guarded<uint8_t>(0, "getKeyProc", [&](Host& host) -> uint8_t {
    ReadTokenObject* object = FindReadToken(host, token, "getKeyProc");
    if (object == nullptr || key == nullptr || type == nullptr) {
      return 0;
    }
    // Past the last key, current is cleared, so a get procedure called after GetKey returned 0
    // gets kHostParameterMissing rather than re-reading the last value.
    if (object->next >= object->descriptor.Count()) {
      object->current = nullptr;
      return 0;
    }
    // current points into the token's own descriptor, which reading never changes, so the pointer
    // stays valid until the token is closed.
    object->current = &object->descriptor.Items()[object->next++];
    *key = object->current->key;
    *type = TypeOf(object->current->value);
    if (flags != nullptr) {
      *flags = 0;
    }
    return 1;
  });
}

// The current value of a reading token as T, or an error result remembered for the close.
template <typename T, typename Store>
int16_t ReadCurrent(ReadDescriptorToken token, const char* function, Store store) {
  // An unknown token fails with kHostBadHandle and cannot record an error; otherwise the checks
  // run in order: no current key gives kHostParameterMissing, a value of another type gives
  // kHostWrongType, and only a matching value reaches `store`.
  return Guarded<int16_t>(kHostBadHandle, function, [&](Host& host) -> int16_t {
    ReadTokenObject* object = FindReadToken(host, token, function);
    if (object == nullptr) {
      return kHostBadHandle;
    }
    int16_t result = kHostNoError;
    const T* value = object->current != nullptr ? std::get_if<T>(&object->current->value) : nullptr;
    if (object->current == nullptr) {
      result = kHostParameterMissing;
    } else if (value == nullptr) {
      result = kHostWrongType;
    } else {
      result = store(host, *value);
    }
    // Only the first failure on the token is kept for CloseReadDescriptor; later ones are still
    // returned to their callers.
    if (result != kHostNoError && object->firstError == kHostNoError) {
      object->firstError = result;
    }
    return result;
  });
}

int16_t GetInteger(ReadDescriptorToken token, int32_t* out) {
  return ReadCurrent<int32_t>(token, "getIntegerProc", [&](Host&, int32_t value) -> int16_t {
    if (out == nullptr) return kHostParameterMissing;
    *out = value;
    return kHostNoError;
  });
}

int16_t GetUnitFloat(ReadDescriptorToken token, HostCode* unit, double* out) {
  return ReadCurrent<UnitFloat>(token, "getUnitFloatProc", [&](Host&, const UnitFloat& value) -> int16_t {
    if (out == nullptr) return kHostParameterMissing;
    // The unit is optional and the value is required: a null `out` records kHostParameterMissing.
    if (unit != nullptr) *unit = value.unit;
    *out = value.value;
    return kHostNoError;
  });
}

int16_t GetBoolean(ReadDescriptorToken token, uint8_t* out) {
  return ReadCurrent<bool>(token, "getBooleanProc", [&](Host&, bool value) -> int16_t {
    if (out == nullptr) return kHostParameterMissing;
    *out = value ? 1 : 0;
    return kHostNoError;
  });
}

int16_t GetEnumerated(ReadDescriptorToken token, HostCode* out) {
  return ReadCurrent<Enumerated>(token, "getEnumeratedProc", [&](Host&, const Enumerated& value) -> int16_t {
    if (out == nullptr) return kHostParameterMissing;
    *out = value.value;
    return kHostNoError;
  });
}

int16_t GetString(ReadDescriptorToken token, char* buffer, int32_t size) {
  return ReadCurrent<Text>(token, "getStringProc", [&](Host&, const Text& value) -> int16_t {
    if (buffer == nullptr || size < 1) return kHostParameterMissing;
    // The text and its terminator must fit: with size 5, "abcd" is copied with its terminating
    // zero, while "abcde" gives kHostBadParameters and leaves the buffer untouched.
    if (value.bytes.size() >= static_cast<std::size_t>(size)) return kHostBadParameters;
    std::memcpy(buffer, value.bytes.c_str(), value.bytes.size() + 1);
    return kHostNoError;
  });
}

int16_t GetData(ReadDescriptorToken token, HostHandle* out) {
  return ReadCurrent<RawData>(token, "getDataProc", [&](Host& host, const RawData& value) -> int16_t {
    if (out == nullptr) return kHostParameterMissing;
    // Each call makes a new handle holding a copy of the bytes, registered to the calling module,
    // so two reads of one key give two handles.
    auto object = std::make_unique<HandleObject>();
    object->bytes = value.bytes;
    *out = reinterpret_cast<HostHandle>(host.Objects().handles.Add(std::move(object), host.CallingModule()));
    return kHostNoError;
  });
}

ReadDescriptorProcs gReadDescriptorProcs = {1,           9,           OpenReadDescriptor, CloseReadDescriptor,
                                            GetKey,      GetInteger,  GetUnitFloat,       GetBoolean,
                                            GetEnumerated, GetString, GetData};

// --- Writing descriptors.

WriteDescriptorToken OpenWriteDescriptor() {
  // Each open makes a new, empty writing token registered to the calling module.
  return Guarded<WriteDescriptorToken>(nullptr, "openWriteDescriptorProc", [](Host& host) {
    return reinterpret_cast<WriteDescriptorToken>(
        host.Objects().writeTokens.Add(std::make_unique<WriteTokenObject>(), host.CallingModule()));
  });
}

int16_t CloseWriteDescriptor(WriteDescriptorToken token, HostHandle* descriptor) {
  return Guarded<int16_t>(kHostBadHandle, "closeWriteDescriptorProc", [&](Host& host) -> int16_t {
    // The token is taken out before `descriptor` is checked, so a close with a null `descriptor`
    // still ends the token and drops what was written to it.
    auto object = host.Objects().writeTokens.Take(token);
    if (object == nullptr) {
      host.Fault("closeWriteDescriptorProc with a writing token the host does not know");
      return kHostBadHandle;
    }
    if (descriptor == nullptr) {
      return kHostParameterMissing;
    }
    *descriptor = MakeDescriptorHandle(host, object->descriptor, host.CallingModule());
    return kHostNoError;
  });
}

template <typename T>
int16_t Write(WriteDescriptorToken token, HostCode key, const char* function, T value) {
  return Guarded<int16_t>(kHostBadHandle, function, [&](Host& host) -> int16_t {
    WriteTokenObject* object = host.Objects().writeTokens.Find(token);
    if (object == nullptr) {
      host.Fault(std::string(function) + " with a writing token the host does not know");
      return kHostBadHandle;
    }
    object->descriptor.Put(key, std::move(value));
    return kHostNoError;
  });
}

int16_t PutInteger(WriteDescriptorToken token, HostCode key, int32_t value) {
  return Write(token, key, "putIntegerProc", value);
}

// Null arguments are checked before the token is looked up, so an unknown token passed with a null
// value returns kHostParameterMissing without a fault.
int16_t PutUnitFloat(WriteDescriptorToken token, HostCode key, HostCode unit, const double* value) {
  if (value == nullptr) {
    return kHostParameterMissing;
  }
  return Write(token, key, "putUnitFloatProc", UnitFloat{unit, *value});
}

int16_t PutBoolean(WriteDescriptorToken token, HostCode key, uint8_t value) {
  // Every nonzero byte is stored as true.
  return Write(token, key, "putBooleanProc", value != 0);
}

int16_t PutEnumerated(WriteDescriptorToken token, HostCode key, HostCode type, HostCode value) {
  return Write(token, key, "putEnumeratedProc", Enumerated{type, value});
}

int16_t PutString(WriteDescriptorToken token, HostCode key, const char* value) {
  if (value == nullptr) {
    return kHostParameterMissing;
  }
  return Write(token, key, "putStringProc", Text{value});
}

int16_t PutData(WriteDescriptorToken token, HostCode key, int32_t length, const void* data) {
  // A length of 0 accepts a null pointer and stores empty data; only a negative length, or a
  // positive one without data, is refused.
  if (length < 0 || (length > 0 && data == nullptr)) {
    return kHostParameterMissing;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  return Write(token, key, "putDataProc", RawData{std::vector<uint8_t>(bytes, bytes + length)});
}

WriteDescriptorProcs gWriteDescriptorProcs = {1,          8,          OpenWriteDescriptor, CloseWriteDescriptor,
                                              PutInteger, PutUnitFloat, PutBoolean,        PutEnumerated,
                                              PutString,  PutData};

}  // namespace

TestAbortProc AbortProcedure() { return TestAbort; }
ProgressProc ProgressProcedure() { return Progress; }
AdvanceStateProc AdvanceStateProcedure() { return AdvanceState; }
DisplayPixelsProc DisplayPixelsProcedure() { return DisplayPixels; }
PropertyProcs* PropertyProcsTable() { return &gPropertyProcs; }
HandleProcs* HandleProcsTable() { return &gHandleProcs; }
ReadDescriptorProcs* ReadDescriptorProcsTable() { return &gReadDescriptorProcs; }
WriteDescriptorProcs* WriteDescriptorProcsTable() { return &gWriteDescriptorProcs; }

// The text is copied without a terminating zero; ReadDescriptorHandle parses exactly bytes.size()
// bytes, so none is needed.
HostHandle MakeDescriptorHandle(Host& host, const Descriptor& descriptor, ModuleState* owner) {
  std::string text;
  WriteDescriptorText(descriptor, 0, text);
  auto object = std::make_unique<HandleObject>();
  object->bytes.assign(text.begin(), text.end());
  return reinterpret_cast<HostHandle>(host.Objects().handles.Add(std::move(object), owner));
}

std::optional<Descriptor> ReadDescriptorHandle(Host& host, HostHandle handle, std::string& error) {
  const HandleObject* object = host.Objects().handles.Find(handle);
  if (object == nullptr) {
    error = "a handle the host does not know (freed, or never made)";
    return std::nullopt;
  }
  // A handle that exists but does not parse fails as well, with the parser's own message kept
  // inside the returned error.
  auto descriptor = ParseDescriptorText(
      std::string_view(reinterpret_cast<const char*>(object->bytes.data()), object->bytes.size()), error);
  if (!descriptor) {
    error = "a handle that holds no descriptor (" + error + ")";
  }
  return descriptor;
}

}  // namespace vl::host
