// The tiny automation module of the host's tests: it registers notifiers at start-up, plays its own event once
// at the first idle moment and stops listening to idle after the third, and answers a tiny filter run recorded
// with an output ('outp' 1) as an automation console would: it duplicates the current layer, sets the copy's
// opacity to 50 %, and selects the original layer again. Played with a dialog, or silently with 'copy' 1, it
// duplicates the document.
#include <cstdint>
#include <cstring>

#include "hostapi/action_suites.h"
#include "hostapi/automation.h"
#include "hostapi/module_resources.h"
#include "hostapi/resource_writer.h"

namespace {

// String ID of this module's own event. At the first idle notification it is turned into a type ID
// and played.
constexpr const char* kScope = "8a3d61c0-2f47-4e9b-b5a8-c1d09e7f4a26";
// String ID of the tiny filter's event. Notifier reacts only to events whose string ID matches it.
constexpr const char* kTinyFilterScope = "5f0c7a52-1d3e-4b8a-9c61-7e2f40a9b3d1";

// Five properties, matching the count passed to PropertyListHead. The scripting property ties the
// event 'Cnsl' to kScope under resource 16200.
constexpr void WritePropertyList(hostapi::ResourceWriter& out) {
  out.PropertyListHead(5);
  out.CodeProperty("8BIM", "kind", "8LIZ");
  out.ByteStringProperty("8BIM", "name", "Tiny Console");
  out.CStringProperty("8BIM", "8664", "AutoPluginMain");
  // The scope string padded to a multiple of 4 on its own, then the whole value: the host takes both paddings.
  out.ScriptingProperty("tiny", "Cnsl", 16200, kScope, true);
  out.IntegerProperty("8BIM", "prst", 1);
}

// One event, 'Cnsl', followed by four zero 16-bit values.
constexpr void WriteTerminology(hostapi::ResourceWriter& out) {
  out.TerminologyHead("Tests", "Test modules", "tiny");
  out.EventHead("Tiny Console", "Tiny Console", "tiny", "Cnsl");
  for (int count = 0; count < 4; ++count) {
    out.Int16(0);
  }
}

// Both resources are built at compile time under 16200, the same number the scripting property
// names.
HOST_RESOURCE(HOST_PROPERTY_LIST_SECTION(16200))
constexpr auto kPropertyList = hostapi::BuildResource<WritePropertyList>();
HOST_RESOURCE(HOST_TERMINOLOGY_SECTION(16200))
constexpr auto kTerminology = hostapi::BuildResource<WriteTerminology>();

constexpr HostCode Code(const char (&text)[5]) {
  return HOST_CODE(text[0], text[1], text[2], text[3]);
}

// These globals are set from the message header on every call to AutoPluginMain. The suites are
// set at startup and used by every helper below.
SPBasicSuite* gBasic = nullptr;
SPPluginRef gSelf = nullptr;
const ActionControlSuite* gControl = nullptr;
const ActionDescriptorSuite* gDescriptors = nullptr;
const ActionReferenceSuite* gReferences = nullptr;
// Counts the idle notifications received so far: the first plays kScope, and the third removes the
// idle notifier.
int gIdleCount = 0;

// Plays a host event on the current layer or document: `target` 'null', optionally an object under 'T   '.
int32_t PlayOnTarget(HostCode event, HostCode targetClass, HostCode objectKey, double opacity, const char* name) {
  // All four references start null. object stays null unless objectKey is given, and each one is
  // freed after the play.
  ActionReferenceRef reference = nullptr;
  ActionDescriptorRef descriptor = nullptr;
  ActionDescriptorRef object = nullptr;
  ActionDescriptorRef result = nullptr;
  gReferences->Make(&reference);
  // Names the current layer or document through the ordinal target enumeration rather than by
  // index.
  gReferences->PutEnumerated(reference, targetClass, kTypeOrdinal, kEnumTarget);
  gDescriptors->Make(&descriptor);
  gDescriptors->PutReference(descriptor, kKeyTarget, reference);
  // A nonzero objectKey adds a layer object carrying an opacity in percent. The set event uses
  // this under kKeyTo.
  if (objectKey != 0) {
    gDescriptors->Make(&object);
    gDescriptors->PutUnitFloat(object, kKeyOpacity, kUnitPercent, opacity);
    gDescriptors->PutObject(descriptor, objectKey, kClassLayer, object);
  }
  if (name != nullptr) {
    gDescriptors->PutString(descriptor, kKeyName, name);
  }
  const int32_t played = gControl->Play(&result, event, descriptor, kPlayOptionSilent);
  gDescriptors->Free(result);
  gDescriptors->Free(object);
  gDescriptors->Free(descriptor);
  gReferences->Free(reference);
  return played;
}

int32_t CurrentLayerIndex() {
  ActionReferenceRef reference = nullptr;
  ActionDescriptorRef result = nullptr;
  gReferences->Make(&reference);
  gReferences->PutEnumerated(reference, kClassLayer, kTypeOrdinal, kEnumTarget);
  // Stays -1 when Get fails. Otherwise the item index is decremented before it is returned, so
  // item index 3 gives 2.
  int32_t index = -1;
  if (gControl->Get(&result, reference) == 0) {
    gDescriptors->GetInteger(result, kKeyItemIndex, &index);
    --index;
  }
  gDescriptors->Free(result);
  gReferences->Free(reference);
  return index;
}

void SelectLayer(int32_t index) {
  ActionReferenceRef reference = nullptr;
  ActionDescriptorRef descriptor = nullptr;
  ActionDescriptorRef result = nullptr;
  gReferences->Make(&reference);
  // The layer is addressed by index this time, not as the current target.
  gReferences->PutIndex(reference, kClassLayer, index);
  gDescriptors->Make(&descriptor);
  gDescriptors->PutReference(descriptor, kKeyTarget, reference);
  gControl->Play(&result, kEventSelect, descriptor, kPlayOptionSilent);
  gDescriptors->Free(result);
  gDescriptors->Free(descriptor);
  gReferences->Free(reference);
}

void Notifier(HostCode event, ActionDescriptorRef descriptor, int32_t /*playOption*/, void* /*data*/) {
  // Idle events never reach the filter branch below.
  if (event == kEventIdle) {
    if (++gIdleCount == 1) {
      HostCode own = 0;
      ActionDescriptorRef result = nullptr;
      gControl->StringIDToTypeID(kScope, &own);
      gControl->Play(&result, own, nullptr, kPlayOptionSilent);
      gDescriptors->Free(result);
    } else if (gIdleCount == 3) {
      gControl->RemoveNotify(gSelf, kEventIdle);
    }
    return;
  }
  // Every other event must be the tiny filter's, carry 'outp', and have it equal 1. Anything else,
  // including a failed ID lookup, returns without acting.
  char stringId[256];
  int32_t output = 0;
  if (gControl->TypeIDToStringID(event, stringId, sizeof stringId) != 0 || std::strcmp(stringId, kTinyFilterScope) != 0 ||
      gDescriptors->GetInteger(descriptor, Code("outp"), &output) != 0 || output != 1) {
    return;
  }
  // The current layer is read before the duplicate, so the same layer can be selected again
  // afterwards.
  const int32_t original = CurrentLayerIndex();
  // The opacity is set only when the duplicate succeeded. The original is selected again either
  // way.
  if (PlayOnTarget(kEventDuplicate, kClassLayer, 0, 0, "tiny copy") == 0) {
    PlayOnTarget(kEventSet, kClassLayer, kKeyTo, 50.0, nullptr);
  }
  SelectLayer(original);
}

template <typename Suite>
bool Acquire(const char* name, int32_t version, const Suite*& suite) {
  // True only when the suite call returns 0, which then fills `suite`.
  return gBasic->AcquireSuite(name, version, reinterpret_cast<const void**>(&suite)) == 0;
}

}  // namespace

extern "C" HOST_MODULE_ENTRY int32_t AutoPluginMain(const char* caller, const char* selector, void* message) {
  auto* header = static_cast<AutomationMessageHeader*>(message);
  // basic and self are read from the header first, since every selector branch below uses them.
  gBasic = header->basic;
  gSelf = header->self;
  if (gBasic->IsEqual(caller, kCallerInterface) && gBasic->IsEqual(selector, kSelectorStartup)) {
    // Startup fails with kHostErrorParm if any of the three suites is missing. The notifiers are
    // added only after all three are held.
    if (!Acquire(kActionControlSuite, kActionControlSuiteVersion3, gControl) ||
        !Acquire(kActionDescriptorSuite, kActionDescriptorSuiteVersion3, gDescriptors) ||
        !Acquire(kActionReferenceSuite, kActionReferenceSuiteVersion3, gReferences)) {
      return kHostErrorParm;
    }
    gControl->AddNotify(gSelf, kEventIdle, Notifier, nullptr);
    gControl->AddNotify(gSelf, kEventAll, Notifier, nullptr);
  } else if (gBasic->IsEqual(caller, kCallerInterface) && gBasic->IsEqual(selector, kSelectorShutdown)) {
    // Shutdown removes the kEventAll notifier and releases the three suites acquired at startup.
    gControl->RemoveNotify(gSelf, kEventAll);
    gBasic->ReleaseSuite(kActionControlSuite, kActionControlSuiteVersion3);
    gBasic->ReleaseSuite(kActionDescriptorSuite, kActionDescriptorSuiteVersion3);
    gBasic->ReleaseSuite(kActionReferenceSuite, kActionReferenceSuiteVersion3);
  } else if (gBasic->IsEqual(caller, kCallerActions) && gBasic->IsEqual(selector, kSelectorDoIt)) {
    const auto* doIt = static_cast<AutomationDoItMessage*>(message);
    const AutomationActionParameters* parameters = doIt->actionParameters;
    int32_t copy = 0;
    // The document is duplicated when the event is played with its dialog, or silently with a
    // descriptor whose 'copy' is 1. Otherwise the call does nothing.
    if (parameters != nullptr &&
        (parameters->playInfo == kPlayDialogDisplay ||
         (parameters->descriptor != nullptr &&
          gDescriptors->GetInteger(parameters->descriptor, Code("copy"), &copy) == 0 && copy == 1))) {
      PlayOnTarget(kEventDuplicate, kClassDocument, 0, 0, "console copy");
    }
  }
  // Every selector, including ones not handled above, returns 0.
  return 0;
}
