/*
 * Wraps the host's action suites into CHostActions calls. Each method builds references and
 * descriptors step by step, carries the host's result through a chain that stops at the first
 * failure, and plays one of the host's events. Descriptors and references are held in unique_ptr
 * with deleters that free them through their own suites, so they are freed on early returns as
 * well. Each play's answer descriptor is freed as soon as it arrives. Index reads send 'get' on a
 * reference to the current target. Selection builds a select event around a reference filled in by
 * a callback.
 */
#include "console/host_actions.h"

#include <memory>
#include <new>

#include "console/host_suites.h"

namespace {

// The user cancelling the filter's dialog is no failure of the run.
bool PlaySucceeded(int32_t result) { return HostSucceeded(result) || result == kHostUserCanceled; }

struct DescriptorFree {
  void operator()(ActionDescriptorOpaque* descriptor) const { DescriptorSuite().Free(descriptor); }
};
struct ReferenceFree {
  void operator()(ActionReferenceOpaque* reference) const { ReferenceSuite().Free(reference); }
};
using OwnedDescriptor = std::unique_ptr<ActionDescriptorOpaque, DescriptorFree>;
using OwnedReference = std::unique_ptr<ActionReferenceOpaque, ReferenceFree>;

// Ownership is taken of whatever the suite wrote, and the host's result is returned for the
// caller's chain of checks.
int32_t MakeDescriptor(OwnedDescriptor& owned) {
  ActionDescriptorRef descriptor = nullptr;
  const int32_t result = DescriptorSuite().Make(&descriptor);
  owned.reset(descriptor);
  return result;
}

int32_t MakeReference(OwnedReference& owned) {
  ActionReferenceRef reference = nullptr;
  const int32_t result = ReferenceSuite().Make(&reference);
  owned.reset(reference);
  return result;
}

// Plays one of the host's own events silently; the answer is freed at once.
int32_t PlaySilently(HostCode event, ActionDescriptorRef descriptor) {
  ActionDescriptorRef answer = nullptr;
  const int32_t result = ControlSuite().Play(&answer, event, descriptor, kPlayOptionSilent);
  // The answer is owned only so that it is freed on return; nothing is read from it.
  OwnedDescriptor owned(answer);
  return result;
}

// A reference to the current layer or document.
int32_t MakeTargetReference(OwnedReference& reference, HostCode desiredClass) {
  int32_t result = MakeReference(reference);
  // A reference to the target ordinal of the class, meaning the current layer or document.
  if (HostSucceeded(result)) result = ReferenceSuite().PutEnumerated(reference.get(), desiredClass, kTypeOrdinal,
                                                                      kEnumTarget);
  return result;
}

// The item index of the current layer or document from the host's answer; unchanged when the answer has none.
bool GetCurrentItemIndex(HostCode desiredClass, int32_t& index) {
  OwnedReference reference;
  if (!HostSucceeded(MakeTargetReference(reference, desiredClass))) return false;
  ActionDescriptorRef answer = nullptr;
  const int32_t result = ControlSuite().Get(&answer, reference.get());
  OwnedDescriptor owned(answer);
  // A null answer counts as failure even when the result succeeded.
  if (!HostSucceeded(result) || !answer) return false;
  uint8_t hasKey = 0;
  if (!HostSucceeded(DescriptorSuite().HasKey(answer, kKeyItemIndex, &hasKey)) || !hasKey) return false;
  int32_t value = 0;
  if (!HostSucceeded(DescriptorSuite().GetInteger(answer, kKeyItemIndex, &value))) return false;
  // `index` is written only after every step succeeded, so the caller's start value remains on
  // failure; MakeLayer's -1 becomes "select layer -1" in the tests.
  index = value;
  return true;
}

// 'slct' of a reference made by `put`.
template <typename Put>
bool Select(Put put) {
  OwnedReference reference;
  int32_t result = MakeReference(reference);
  // Each step runs only if the previous result succeeded; the first failure falls through to the
  // final check.
  if (HostSucceeded(result)) result = put(reference.get());
  OwnedDescriptor descriptor;
  if (HostSucceeded(result)) result = MakeDescriptor(descriptor);
  if (HostSucceeded(result)) result = DescriptorSuite().PutReference(descriptor.get(), kKeyTarget, reference.get());
  if (HostSucceeded(result)) result = PlaySilently(kEventSelect, descriptor.get());
  return HostSucceeded(result);
}

}  // namespace

bool CHostActions::PlayFilterEvent(const char* eventId, std::string_view presetBytes, bool interactive) {
  int32_t result = 0;
  OwnedDescriptor descriptor;
  // With empty preset bytes, the descriptor stays null and the event is played without one; OnIdle
  // plays the console's own event this way.
  if (!presetBytes.empty()) {
    result = MakeDescriptor(descriptor);
    if (HostSucceeded(result))
      result = DescriptorSuite().PutData(descriptor.get(), kKeyPresetData, static_cast<int32_t>(presetBytes.size()),
                                         presetBytes.data());
    if (HostSucceeded(result)) result = DescriptorSuite().PutInteger(descriptor.get(), kKeyConsoleRun, 1);
    // A failure while building the descriptor returns before the event id is looked up.
    if (!HostSucceeded(result)) return false;
  }
  HostCode event = 0;
  // The string event id, as recorded by the notifier, must be turned back into the host's type id
  // before it can be played.
  result = ControlSuite().StringIDToTypeID(eventId, &event);
  if (!HostSucceeded(result)) return false;
  ActionDescriptorRef answer = nullptr;
  result = ControlSuite().Play(&answer, event, descriptor.get(), interactive ? kPlayOptionDisplay : kPlayOptionSilent);
  OwnedDescriptor ownedAnswer(answer);
  // PlaySucceeded also accepts a cancelled filter dialog.
  return PlaySucceeded(result);
}

bool CHostActions::ReadPresetData(ActionDescriptorRef descriptor, std::string& data) {
  const ActionDescriptorSuite& suite = DescriptorSuite();
  uint8_t hasKey = 0;
  if (!HostSucceeded(suite.HasKey(descriptor, kKeyPresetData, &hasKey)) || !hasKey) return false;
  int32_t length = 0;
  // A length of zero or less is rejected, so an empty preset counts as unreadable and OnEvent
  // shows its read error.
  if (!HostSucceeded(suite.GetDataLength(descriptor, kKeyPresetData, &length)) || length <= 0) return false;
  std::string bytes;
  try {
    // A huge length reported by the host makes the call return false instead of letting bad_alloc
    // escape.
    bytes.resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!HostSucceeded(suite.GetData(descriptor, kKeyPresetData, bytes.data()))) return false;
  // `data` is replaced only after a full read succeeds.
  data = std::move(bytes);
  return true;
}

bool CHostActions::GetCurrentLayerIndex(int32_t& index) {
  // The host counts layers from 1, selecting takes them from 0.
  if (!GetCurrentItemIndex(kClassLayer, index)) return false;
  // For example, a host item index of 4 becomes 3, the value SelectLayerByIndex is later given.
  --index;
  return true;
}

bool CHostActions::GetCurrentDocumentIndex(int32_t& index) { return GetCurrentItemIndex(kClassDocument, index); }

bool CHostActions::DuplicateCurrentDocument(const char* name) {
  OwnedReference document;
  int32_t result = MakeTargetReference(document, kClassDocument);
  OwnedDescriptor descriptor;
  if (HostSucceeded(result)) result = MakeDescriptor(descriptor);
  if (HostSucceeded(result)) result = DescriptorSuite().PutReference(descriptor.get(), kKeyTarget, document.get());
  // A null name leaves the name key out entirely.
  if (HostSucceeded(result) && name) result = DescriptorSuite().PutString(descriptor.get(), kKeyName, name);
  if (HostSucceeded(result)) result = PlaySilently(kEventDuplicate, descriptor.get());
  return HostSucceeded(result);
}

bool CHostActions::DuplicateCurrentLayer(int32_t documentIndex, const char* name) {
  OwnedReference layer;
  int32_t result = MakeTargetReference(layer, kClassLayer);
  OwnedReference document;
  if (HostSucceeded(result)) {
    // -1 sends the copy to the current document, which is how MakeLayer calls it; any other value
    // is put as a document index.
    if (documentIndex == -1) {
      result = MakeTargetReference(document, kClassDocument);
    } else {
      result = MakeReference(document);
      if (HostSucceeded(result)) result = ReferenceSuite().PutIndex(document.get(), kClassDocument, documentIndex);
    }
  }
  OwnedDescriptor descriptor;
  if (HostSucceeded(result)) result = MakeDescriptor(descriptor);
  if (HostSucceeded(result)) result = DescriptorSuite().PutReference(descriptor.get(), kKeyTarget, layer.get());
  if (HostSucceeded(result)) result = DescriptorSuite().PutReference(descriptor.get(), kKeyTo, document.get());
  if (HostSucceeded(result)) result = DescriptorSuite().PutInteger(descriptor.get(), kKeyVersion, 2);
  if (HostSucceeded(result) && name) result = DescriptorSuite().PutString(descriptor.get(), kKeyName, name);
  if (HostSucceeded(result)) result = PlaySilently(kEventDuplicate, descriptor.get());
  return HostSucceeded(result);
}

bool CHostActions::SetCurrentLayerOpacity(int32_t percent) {
  OwnedReference layer;
  int32_t result = MakeTargetReference(layer, kClassLayer);
  OwnedDescriptor event;
  if (HostSucceeded(result)) result = MakeDescriptor(event);
  if (HostSucceeded(result)) result = DescriptorSuite().PutReference(event.get(), kKeyTarget, layer.get());
  OwnedDescriptor properties;
  if (HostSucceeded(result)) result = MakeDescriptor(properties);
  // The percent is passed as a percent-unit float; for example, 50 becomes 50.0.
  if (HostSucceeded(result))
    result = DescriptorSuite().PutUnitFloat(properties.get(), kKeyOpacity, kUnitPercent, static_cast<double>(percent));
  // The new opacity is sent as a layer object under the "to" key, wrapped around the properties
  // descriptor.
  if (HostSucceeded(result)) result = DescriptorSuite().PutObject(event.get(), kKeyTo, kClassLayer, properties.get());
  if (HostSucceeded(result)) result = PlaySilently(kEventSet, event.get());
  return HostSucceeded(result);
}

bool CHostActions::SelectLayerByIndex(int32_t index) {
  return Select([index](ActionReferenceRef reference) {
    // The index is put as given; MakeLayer passes the value returned by GetCurrentLayerIndex.
    return ReferenceSuite().PutIndex(reference, kClassLayer, index);
  });
}

bool CHostActions::SelectDocument(int32_t index) {
  return Select([index](ActionReferenceRef reference) {
    // The document is put by offset, using the value GetCurrentDocumentIndex returned, which is
    // not decremented.
    return ReferenceSuite().PutOffset(reference, kClassDocument, index);
  });
}
