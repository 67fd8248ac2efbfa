// The action system: the host's own events and Get, the suites as modules call them, an automation module's
// start, idle, notifiers and "Do It", and scripts recorded and replayed.
#include <gtest/gtest.h>

#include <cstring>

#include "host/formats/action_script.h"
#include "host/host.h"
#include "host/interface_tables.h"
#include "host/script_replay.h"
#include "host/testing/host_fixtures.h"
#include "hostapi/window_script_suite.h"

namespace vl::host {
namespace {

using testing::MakeHost;
using testing::PatternDocument;
using testing::TinySettings;

// The event code that plays the filter module; the errors it gives below begin with the module's
// name, "Tiny Invert".
const HostCode kTinyFilterEvent = HOST_CODE('I', 'n', 'v', 'r');

// A one-part reference in enumerated form whose ordinal is the target. It names the current item
// of `desiredClass`, such as the current layer or document, without any index.
Reference Target(HostCode desiredClass) {
  return Reference{{ReferencePart{desiredClass, kReferenceFormEnumerated, kTypeOrdinal, kEnumTarget, 0}}};
}

// A one-part reference that picks an item of `desiredClass` by `number`, read as `form` says
// (index or offset). Its type and value codes stay zero, since these forms carry only the number.
Reference Part(HostCode desiredClass, HostCode form, std::int32_t number) {
  return Reference{{ReferencePart{desiredClass, form, 0, 0, number}}};
}

// Asks the host's Get about the current item of `desiredClass` and returns the item index from the
// answer. The index counts from 1: a document with one layer gives 1 for that layer.
std::int32_t ItemIndex(Host& host, HostCode desiredClass) {
  Descriptor answer;
  EXPECT_EQ(host.Get(Target(desiredClass), answer), kHostNoError);
  return *FindValue<std::int32_t>(answer, kKeyItemIndex);
}

// Each Play of a host event acts on the current document and, when it succeeds, is recorded in
// PlayedEvents.
TEST(HostActionsTest, TheHostsOwnEventsChangeLayersAndDocuments) {
  auto host = MakeHost();
  host->AddDocument(PatternDocument(ColorMode::kRgb, 8, 6, 4, false));
  // Item indices count from 1, while CurrentLayerIndex counts from 0. The single layer is item 1
  // here, and it is index 0 after the select below.
  EXPECT_EQ(ItemIndex(*host, kClassLayer), 1);
  EXPECT_EQ(ItemIndex(*host, kClassDocument), 1);

  Descriptor duplicate;
  duplicate.Put(kKeyTarget, Target(kClassLayer));
  duplicate.Put(kKeyTo, Target(kClassDocument));
  duplicate.Put(kKeyVersion, std::int32_t{2});
  duplicate.Put(kKeyName, Text{"copy"});
  // The kKeyTo reference names the current document as the place the copy goes. The copy takes the
  // name given and becomes the current layer, item 2 of 2.
  ASSERT_EQ(host->Play(kEventDuplicate, &duplicate, kPlayOptionSilent, nullptr), kHostNoError) << host->Error();
  Document& document = *host->CurrentDocument();
  ASSERT_EQ(document.Layers().size(), 2u);
  EXPECT_EQ(document.CurrentLayer().name, "copy");
  EXPECT_EQ(ItemIndex(*host, kClassLayer), 2);

  Descriptor opacity;
  opacity.Put(kKeyOpacity, UnitFloat{kUnitPercent, 50.0});
  Descriptor set;
  set.Put(kKeyTarget, Target(kClassLayer));
  // Set takes the new values as an object of the layer class. The percentage lands on the layer's
  // opacity as the plain number 50.
  set.Put(kKeyTo, ObjectValue{kClassLayer, opacity});
  ASSERT_EQ(host->Play(kEventSet, &set, kPlayOptionSilent, nullptr), kHostNoError) << host->Error();
  EXPECT_EQ(document.CurrentLayer().opacity, 50.0);

  Descriptor select;
  // Index form counts from 0: index 0 selects the original layer, below the copy.
  select.Put(kKeyTarget, Part(kClassLayer, kReferenceFormIndex, 0));
  ASSERT_EQ(host->Play(kEventSelect, &select, kPlayOptionSilent, nullptr), kHostNoError);
  EXPECT_EQ(document.CurrentLayerIndex(), 0);

  Descriptor copyDocument;
  copyDocument.Put(kKeyTarget, Target(kClassDocument));
  ASSERT_EQ(host->Play(kEventDuplicate, &copyDocument, kPlayOptionSilent, nullptr), kHostNoError);
  // A duplicated document is named after the original with " copy" added, and it becomes current
  // as item 2.
  EXPECT_EQ(host->CurrentDocument()->Name(), "pattern copy");
  EXPECT_EQ(ItemIndex(*host, kClassDocument), 2);
  // Only the reference changes: the same descriptor is played again with offset form and number 1.
  // Afterwards the first document is current again.
  select.Put(kKeyTarget, Part(kClassDocument, kReferenceFormOffset, 1));
  ASSERT_EQ(host->Play(kEventSelect, &select, kPlayOptionSilent, nullptr), kHostNoError);
  EXPECT_EQ(ItemIndex(*host, kClassDocument), 1);
  // Five events succeeded: two duplicates, one set and two selects. Each is recorded once.
  EXPECT_EQ(host->PlayedEvents().size(), 5u);
}

// Each event the host cannot carry out returns its own code and leaves a reason in Error(). All
// cases share one host and one document.
TEST(HostActionsTest, EventsTheHostCannotCarryOutFailWithAReason) {
  auto host = MakeHost();
  host->AddDocument(PatternDocument(ColorMode::kRgb, 8, 6, 4, false));
  Descriptor noTarget;
  Descriptor badLayer;
  badLayer.Put(kKeyTarget, Part(kClassLayer, kReferenceFormIndex, -1));
  Descriptor badDocument;
  badDocument.Put(kKeyTarget, Part(kClassDocument, kReferenceFormOffset, 9));
  Descriptor opacity;
  opacity.Put(kKeyOpacity, UnitFloat{kUnitPercent, 150.0});
  Descriptor badOpacity;
  badOpacity.Put(kKeyTarget, Target(kClassLayer));
  badOpacity.Put(kKeyTo, ObjectValue{kClassLayer, opacity});
  struct Case {
    HostCode event;
    const Descriptor* descriptor;
    std::int32_t result;
    const char* reason;
  };
  // The cases run from no target at all, through a layer index below 0, a document offset past the
  // only document and an opacity of 150 percent, to a code that neither a module nor the host
  // handles.
  const Case cases[] = {
      {kEventDuplicate, &noTarget, kHostParameterMissing, "without a reference"},
      {kEventSelect, &badLayer, kHostEventFailed, "no layer -1"},
      {kEventSelect, &badDocument, kHostEventFailed, "no document 9"},
      {kEventSet, &badOpacity, kHostBadParameters, "outside 0 to 100"},
      {HOST_CODE('n', 'o', 'n', 'e'), &noTarget, kHostErrorNoEvent, "no module or host action"},
  };
  // SCOPED_TRACE labels any failing expectation with its case's reason. The reason only has to
  // appear inside Error(), not make up all of it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(host->Play(c.event, c.descriptor, kPlayOptionSilent, nullptr), c.result);
    EXPECT_NE(host->Error().find(c.reason), std::string::npos) << host->Error();
  }
  // A failed Play adds no entry to PlayedEvents, so five failures leave the record empty.
  EXPECT_TRUE(host->PlayedEvents().empty()) << "a failed event is not recorded";
}

// Inside a module's context, the value types put below must read back unchanged after a trip
// through a handle. Misuse returns an error code and counts a fault in the host.
TEST(HostActionsTest, SuitesKeepEveryTypeAndRefuseWhatTheyDoNotKnow) {
  auto host = MakeHost();
  const ModuleInfo& module = *host->FindModule("Tiny Console");
  host->RunAsModule(module, [&] {
    SPBasicSuite* basic = BasicSuiteTable();
    const ActionDescriptorSuite* descriptors = nullptr;
    const ActionReferenceSuite* references = nullptr;
    // Suites are matched by version. Version 5 of the descriptor suite and version 3 of the
    // reference suite are held, while version 4 is refused.
    ASSERT_EQ(basic->AcquireSuite(kActionDescriptorSuite, 5, reinterpret_cast<const void**>(&descriptors)), 0);
    ASSERT_EQ(basic->AcquireSuite(kActionReferenceSuite, 3, reinterpret_cast<const void**>(&references)), 0);
    const void* none = nullptr;
    EXPECT_EQ(basic->AcquireSuite(kActionDescriptorSuite, 4, &none), kHostErrorNoSuite);

    ActionReferenceRef reference = nullptr;
    references->Make(&reference);
    // The reference has two parts: layer index 3, then the current document. The later part
    // becomes the container of the first, as GetContainer shows below.
    references->PutIndex(reference, kClassLayer, 3);
    references->PutEnumerated(reference, kClassDocument, kTypeOrdinal, kEnumTarget);
    ActionDescriptorRef object = nullptr;
    descriptors->Make(&object);
    descriptors->PutBoolean(object, HOST_CODE('b', 'o', 'o', 'l'), 1);
    ActionDescriptorRef descriptor = nullptr;
    descriptors->Make(&descriptor);
    // The zero byte in the middle checks that data is kept by its length rather than cut at the
    // first zero.
    const char data[] = {'a', 0, 'b'};
    descriptors->PutInteger(descriptor, HOST_CODE('i', 'n', 't', ' '), -7);
    descriptors->PutUnitFloat(descriptor, kKeyOpacity, kUnitPercent, 12.5);
    descriptors->PutEnumerated(descriptor, HOST_CODE('e', 'n', 'u', 'm'), HOST_CODE('t', 'p', 'P', 's'),
                               HOST_CODE('p', 's', 'L', 'g'));
    descriptors->PutString(descriptor, kKeyName, "name");
    descriptors->PutData(descriptor, HOST_CODE('p', 'd', 'R', 'w'), 3, data);
    descriptors->PutReference(descriptor, kKeyTarget, reference);
    descriptors->PutObject(descriptor, kKeyTo, kClassLayer, object);

    // Through a handle and back, as a filter's script parameters travel.
    HostHandle handle = nullptr;
    ASSERT_EQ(descriptors->AsHandle(descriptor, &handle), 0);
    ActionDescriptorRef copy = nullptr;
    ASSERT_EQ(descriptors->HandleToDescriptor(handle, &copy), 0);
    // `copy` is read only after the handle is disposed, so the descriptor made from the handle
    // must not depend on it.
    HandleProcsTable()->disposeProc(handle);

    uint32_t count = 0;
    descriptors->GetCount(copy, &count);
    // Seven keys were put at the top: integer, unit float, enumerated, string, data, reference and
    // object. The boolean lives inside the object, so it is not counted here.
    EXPECT_EQ(count, 7u);
    int32_t integer = 0;
    EXPECT_EQ(descriptors->GetInteger(copy, HOST_CODE('i', 'n', 't', ' '), &integer), 0);
    EXPECT_EQ(integer, -7);
    HostCode unit = 0;
    double value = 0;
    EXPECT_EQ(descriptors->GetUnitFloat(copy, kKeyOpacity, &unit, &value), 0);
    EXPECT_EQ(unit, kUnitPercent);
    EXPECT_EQ(value, 12.5);
    HostCode type = 0;
    HostCode item = 0;
    EXPECT_EQ(descriptors->GetEnumerated(copy, HOST_CODE('e', 'n', 'u', 'm'), &type, &item), 0);
    EXPECT_EQ(item, HOST_CODE('p', 's', 'L', 'g'));
    char text[8];
    // The buffer of 8 bytes holds "name" and its terminating zero.
    EXPECT_EQ(descriptors->GetString(copy, kKeyName, text, sizeof text), 0);
    EXPECT_STREQ(text, "name");
    int32_t length = 0;
    char bytes[3] = {};
    // Data is read in two steps: the length first, so the caller can size a buffer, then the
    // bytes.
    EXPECT_EQ(descriptors->GetDataLength(copy, HOST_CODE('p', 'd', 'R', 'w'), &length), 0);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(descriptors->GetData(copy, HOST_CODE('p', 'd', 'R', 'w'), bytes), 0);
    EXPECT_EQ(std::memcmp(bytes, data, 3), 0);
    // Reading a reference, its container or an object makes a new object that the caller owns. All
    // three are freed below, or the object tables would not end empty.
    ActionReferenceRef readReference = nullptr;
    EXPECT_EQ(descriptors->GetReference(copy, kKeyTarget, &readReference), 0);
    int32_t index = 0;
    EXPECT_EQ(references->GetIndex(readReference, &index), 0);
    EXPECT_EQ(index, 3);
    ActionReferenceRef container = nullptr;
    EXPECT_EQ(references->GetContainer(readReference, &container), 0);
    EXPECT_EQ(references->GetEnumerated(container, &type, &item), 0);
    EXPECT_EQ(item, kEnumTarget);
    HostCode classId = 0;
    ActionDescriptorRef readObject = nullptr;
    EXPECT_EQ(descriptors->GetObject(copy, kKeyTo, &classId, &readObject), 0);
    uint8_t flag = 0;
    EXPECT_EQ(descriptors->GetBoolean(readObject, HOST_CODE('b', 'o', 'o', 'l'), &flag), 0);
    EXPECT_EQ(flag, 1);
    // A key holding a string is refused as an integer, and a key never put is reported missing.
    // Neither of these is among the three faults counted after the module returns.
    EXPECT_EQ(descriptors->GetInteger(copy, kKeyName, &integer), kHostWrongType);
    EXPECT_EQ(descriptors->GetInteger(copy, HOST_CODE('n', 'o', 'n', 'e'), &integer), kHostParameterMissing);

    // Freed and invented objects are errors, not crashes.
    descriptors->Free(copy);
    EXPECT_EQ(descriptors->GetCount(copy, &count), kHostBadHandle);
    EXPECT_EQ(descriptors->Free(reinterpret_cast<ActionDescriptorRef>(&count)), kHostBadHandle);
    // Every descriptor and reference still held is freed here, whether it was made directly or
    // handed out by a getter.
    for (ActionDescriptorRef made : {descriptor, object, readObject}) {
      descriptors->Free(made);
    }
    for (ActionReferenceRef made : {reference, readReference, container}) {
      references->Free(made);
    }
    basic->ReleaseSuite(kActionDescriptorSuite, 5);
    basic->ReleaseSuite(kActionReferenceSuite, 3);
    // A suite released more often than it was acquired returns kHostErrorNotHeld.
    EXPECT_EQ(basic->ReleaseSuite(kActionReferenceSuite, 3), kHostErrorNotHeld);
  });
  EXPECT_EQ(host->Faults().size(), 3u);  // the freed descriptor, the invented one, the extra release
  // Every descriptor and reference made inside the module was freed, so both of the host's object
  // tables are empty.
  EXPECT_EQ(host->Objects().descriptors.Size() + host->Objects().references.Size(), 0u);
}

// The console and the filter it plays each get their own window script, so a test drives their windows apart.
TEST(HostActionsTest, EachModuleGetsItsOwnWindowScript) {
  // Each case sets a shared script and per-module scripts, then says what the console and the
  // filter should each read.
  struct Case {
    const char* name;
    std::string shared;
    std::map<std::string, std::string> own;
    const char* console;  // null: the suite is not offered
    const char* filter;
  };
  // A module's own script wins over the shared one, and a module without its own gets the shared
  // one. An empty result means the suite is not offered: in "own only" the console has neither
  // script and is refused.
  const Case cases[] = {
      {"none", "", {}, nullptr, nullptr},
      {"one for all", "10 key enter\n", {}, "10 key enter\n", "10 key enter\n"},
      {"own, others the shared one", "10 key enter\n", {{"Tiny Console", "20 key escape\n"}}, "20 key escape\n",
       "10 key enter\n"},
      {"own only", "", {{"Tiny Invert", "30 click 4 5\n"}}, nullptr, "30 click 4 5\n"},
      {"an empty own script withholds the shared one", "10 key enter\n", {{"Tiny Invert", ""}}, "10 key enter\n",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostOptions options;
    options.windowScript = c.shared;
    options.windowScripts = c.own;
    // A fresh host is made per case, because the scripts come from the options the host is made
    // with.
    auto host = MakeHost(options);
    for (const auto& [module, expected] : {std::pair{"Tiny Console", c.console}, std::pair{"Tiny Invert", c.filter}}) {
      SCOPED_TRACE(module);
      // The init-capture copies `expected` into the lambda, because C++17 does not let a lambda
      // capture a structured binding by name.
      host->RunAsModule(*host->FindModule(module), [&, expected = expected] {
        SPBasicSuite* basic = BasicSuiteTable();
        const WindowScriptSuite* suite = nullptr;
        const std::int32_t acquired =
            basic->AcquireSuite(kWindowScriptSuite, kWindowScriptSuiteVersion1, reinterpret_cast<const void**>(&suite));
        // Where no script applies, acquiring the suite must fail, and the lambda stops there
        // without releasing anything.
        if (expected == nullptr) {
          EXPECT_EQ(acquired, kHostErrorNoSuite);
          return;
        }
        ASSERT_EQ(acquired, kHostNoError);
        const char* script = nullptr;
        EXPECT_EQ(suite->GetWindowScript(&script), kHostNoError);
        EXPECT_STREQ(script, expected);
        basic->ReleaseSuite(kWindowScriptSuite, kWindowScriptSuiteVersion1);
      });
    }
    // The streamed front() is evaluated only when the expectation fails, and by then the list is
    // not empty.
    EXPECT_TRUE(host->Faults().empty()) << host->Faults().front();
  }
}

// Starting automation lets the console module hear events. A filter run that asks for an output
// then gets its new layer through the console.
TEST(HostActionsTest, AnAutomationModuleStartsHearsEventsAndAnswersThem) {
  auto host = MakeHost();
  host->AddDocument(PatternDocument(ColorMode::kRgb, 8, 16, 16, false));
  std::vector<std::string> errors;
  // `errors` is read only when StartAutomation fails.
  ASSERT_TRUE(host->StartAutomation(errors)) << errors.front();
  // The first idle tick plays the module's own event silently ("Do It"); the third removes its idle notifier.
  host->Idle(3);
  EXPECT_FALSE(host->HasIdleNotifiers());
  const ModuleInfo& console = *host->FindModule("Tiny Console");
  ASSERT_EQ(host->PlayedEvents().size(), 1u);
  EXPECT_EQ(host->PlayedEvents()[0].event, host->EventOf(console));
  EXPECT_EQ(host->PlayedEvents()[0].options, kPlayOptionSilent);
  EXPECT_EQ(host->PlayedEvents()[0].depth, 1);

  // A filter run recorded with an output: the module duplicates the layer, at 50 %, and selects the original.
  Descriptor settings = TinySettings(8);
  // The 'outp' key set to 1 asks the filter run for an output. The listening console makes that
  // output as a new layer.
  settings.Put(HOST_CODE('o', 'u', 't', 'p'), std::int32_t{1});
  ASSERT_EQ(host->Play(kTinyFilterEvent, &settings, kPlayOptionDisplay, nullptr), kHostNoError) << host->Error();
  const Document& document = *host->CurrentDocument();
  ASSERT_EQ(document.Layers().size(), 2u);
  // The original layer, index 0, is current again. The copy at index 1 carries the console's name
  // and 50 percent opacity.
  EXPECT_EQ(document.CurrentLayerIndex(), 0);
  EXPECT_EQ(document.Layers()[1].name, "tiny copy");
  EXPECT_EQ(document.Layers()[1].opacity, 50.0);

  // Played with its dialog, the module duplicates the document.
  ASSERT_EQ(host->Play(*host->EventOf(console), nullptr, kPlayOptionDisplay, nullptr), kHostNoError);
  EXPECT_EQ(host->CurrentDocument()->Name(), "console copy");

  // Shutdown comes before the checks so the module can give back what it holds. Each acquired
  // suite must be released as many times as it was acquired.
  host->ShutdownAutomation();
  EXPECT_TRUE(host->Faults().empty()) << host->Faults().front();
  EXPECT_EQ(host->Counters().suitesAcquired.size(), host->Counters().suitesReleased.size());
}

// A filter run that leaves its result to a new layer is refused when no automation module listens to make it, and
// when the memory left does not hold the copy beside the work on it; so is a copy played on its own.
TEST(HostActionsTest, NewLayersAreMadeOnlyWithAModuleListeningAndTheMemoryForThem) {
  // As in the automation test, 'outp' 1 asks the run for one new layer.
  Descriptor settings = TinySettings(8);
  settings.Put(HOST_CODE('o', 'u', 't', 'p'), std::int32_t{1});
  Descriptor duplicateLayer;
  duplicateLayer.Put(kKeyTarget, Target(kClassLayer));
  Descriptor duplicateDocument;
  duplicateDocument.Put(kKeyTarget, Target(kClassDocument));
  struct Case {
    bool listening;
    std::int32_t result;
    const char* error;
  };
  // Without a listener, the run is refused because nothing can make the output. With a listener,
  // it is refused for memory: the 8192 bytes allowed cover only the work on the 16 x 16 document.
  const Case cases[] = {
      {false, kHostNoOutputMaker,
       "Tiny Invert: asks for 1 new layer, which only an automation module makes, and none is listening (vl-host "
       "loads them with --automation)"},
      {true, kHostOutOfMemory,
       "Tiny Invert: asks for 1 new layer of 1 MB each, and the memory available holds 0 of them beside the work on "
       "them"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    HostOptions options;
    // The room kept for working on a 16 x 16 document, and not a byte more.
    options.availableMemory = 32 * 16 * 16;
    auto host = MakeHost(options);
    const Document original = PatternDocument(ColorMode::kRgb, 8, 16, 16, false);
    host->AddDocument(original);
    std::vector<std::string> errors;
    if (c.listening) {
      ASSERT_TRUE(host->StartAutomation(errors)) << errors.front();
    }
    EXPECT_EQ(host->Play(kTinyFilterEvent, &settings, kPlayOptionSilent, nullptr), c.result);
    EXPECT_EQ(host->Error(), c.error);
    // The refused run left the original layer's pixels exactly as they were.
    EXPECT_TRUE(host->CurrentDocument()->Layers()[0].channels == original.Layers()[0].channels);
  }
  // This host runs no automation. The host's own duplicate of a layer or a document is held to the
  // same memory limit.
  HostOptions options;
  options.availableMemory = 32 * 16 * 16;
  auto host = MakeHost(options);
  host->AddDocument(PatternDocument(ColorMode::kRgb, 8, 16, 16, false));
  EXPECT_EQ(host->Play(kEventDuplicate, &duplicateLayer, kPlayOptionSilent, nullptr), kHostOutOfMemory);
  EXPECT_EQ(host->Error(), "'Dplc': a copy of the layer needs 1 MB, and the memory available holds none beside the "
                           "work on it");
  EXPECT_EQ(host->Play(kEventDuplicate, &duplicateDocument, kPlayOptionSilent, nullptr), kHostOutOfMemory);
  // Both refused duplicates made nothing: there is still one document, with one layer.
  EXPECT_EQ(host->Documents().size(), 1u);
  EXPECT_EQ(host->CurrentDocument()->Layers().size(), 1u);
}

// The new layers and documents a script's events will make (one per preset document a filter run recorded with an
// output carries, one per duplicate of the host's) are counted, with what they cost as the current document grows,
// before its first event: a script whose outputs the memory left does not hold is refused before any is made, saying
// how many would fit.
TEST(HostActionsTest, AScriptWhoseOutputsTheMemoryDoesNotHoldIsRefusedBeforeItsFirstEvent) {
  // Builds a recorded filter run whose 'pdOu' key gives the output kind and whose 'pdRw' key holds
  // the presets as raw bytes. As the cases count, output 2 makes one document per preset and
  // output 1 makes one layer per preset.
  const auto filterRun = [](std::int32_t output, const std::string& presets) {
    ScriptEvent event{kTinyFilterEvent, TinySettings(8), kPlayOptionSilent};
    event.descriptor.Put(HOST_CODE('p', 'd', 'O', 'u'), output);
    event.descriptor.Put(HOST_CODE('p', 'd', 'R', 'w'),
                         RawData{std::vector<std::uint8_t>(presets.begin(), presets.end())});
    return event;
  };
  // Duplicates the current document, which by then carries every layer added before it, so each
  // copy costs one plane set per layer.
  ScriptEvent duplicateDocument{kEventDuplicate, {}, kPlayOptionSilent};
  duplicateDocument.descriptor.Put(kKeyTarget, Target(kClassDocument));
  struct Case {
    const char* what;
    std::vector<ScriptEvent> events;
    std::string error;  // empty: played
  };
  // A document of 16 x 16 RGB pixels: 768 bytes, and as much for each of its layers.
  std::vector<ScriptEvent> manyDocuments(400, filterRun(2, "<preset/>"));
  // Presets are split at zero bytes, and the empty one between the two zeros counts for nothing,
  // which leaves three layers. Those take 2304 bytes, the first 4-layer document brings the total
  // to 5376, and a second would reach 8448, past the 7680 left.
  std::vector<ScriptEvent> layersThenDocuments{
      filterRun(1, std::string("<a/>") + '\0' + "<b/>" + '\0' + '\0' + "<c/>")};
  layersThenDocuments.insert(layersThenDocuments.end(), 3, duplicateDocument);
  // Of the memory allowed, 8192 bytes go to the work on the document, leaving 7680: room for ten
  // documents of 768 bytes. So 400 documents are refused, and exactly ten are played.
  const Case cases[] = {
      {"400 documents", manyDocuments,
       "its events make 400 new documents of 1 MB in all, and the memory available holds 10 of them beside the work "
       "on them; none was made"},
      // 3 layers of 768 bytes, then documents of 3072 bytes: the fourth output is the last that fits.
      {"3 layers, then 3 documents of 4 layers", layersThenDocuments,
       "its events make 3 new layers and 3 new documents of 1 MB in all, and the memory available holds 4 of them "
       "beside the work on them; none was made"},
      {"as many documents as fit", std::vector<ScriptEvent>(10, filterRun(2, "<preset/>")), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostOptions options;
    // The room kept for working on a 16 x 16 document, and ten copies of it.
    options.availableMemory = 32 * 16 * 16 + 10 * 768;
    auto host = MakeHost(options);
    host->AddDocument(PatternDocument(ColorMode::kRgb, 8, 16, 16, false));
    std::string error;
    // The whole script is weighed before its first event. On refusal `error` says why and nothing
    // is recorded; on success it stays empty.
    EXPECT_EQ(ReplayScript(*host, c.events, std::nullopt, error), c.error.empty()) << error;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(host->PlayedEvents().size(), c.error.empty() ? c.events.size() : 0u);
  }
}

// One host records a filter run and a select. A second host, started with the same document and
// with automation, replays the parsed script and must end with the same layers.
TEST(HostActionsTest, AReplayedScriptEqualsTheDirectRun) {
  const Document original = PatternDocument(ColorMode::kLab, 16, 20, 12, true);
  auto recording = MakeHost();
  recording->AddDocument(original);
  std::vector<std::string> errors;
  ASSERT_TRUE(recording->StartAutomation(errors));
  Descriptor settings = TinySettings(5, false, true);
  settings.Put(HOST_CODE('o', 'u', 't', 'p'), std::int32_t{1});
  ASSERT_EQ(recording->Play(kTinyFilterEvent, &settings, kPlayOptionDisplay, nullptr), kHostNoError);
  Descriptor select;
  select.Put(kKeyTarget, Part(kClassLayer, kReferenceFormIndex, 1));
  ASSERT_EQ(recording->Play(kEventSelect, &select, kPlayOptionSilent, nullptr), kHostNoError);

  // Only the events of the host's user are in the script, not those the module played on hearing them.
  const std::string text = ScriptText(RecordedScript(*recording));
  std::string error;
  // ParseScript gives an empty result on failure and puts the reason in `error`.
  auto script = ParseScript(text, error);
  ASSERT_TRUE(script) << error << "\n" << text;
  // The script holds two events, the filter run and the select. The console's own events, played
  // in answer to them, are left out.
  ASSERT_EQ(script->size(), 2u) << text;
  // Text parsed and written again gives the same text, so writing and parsing agree.
  EXPECT_EQ(ScriptText(*script), text);

  auto replaying = MakeHost();
  replaying->AddDocument(original);
  // The replaying host needs automation too, or the filter run's output layer would be refused as
  // in the memory test above.
  ASSERT_TRUE(replaying->StartAutomation(errors));
  ASSERT_TRUE(ReplayScript(*replaying, *script, std::nullopt, error)) << error;
  const Document& recorded = *recording->CurrentDocument();
  const Document& replayed = *replaying->CurrentDocument();
  ASSERT_EQ(replayed.Layers().size(), recorded.Layers().size());
  EXPECT_EQ(replayed.CurrentLayerIndex(), recorded.CurrentLayerIndex());
  // Pixels, transparency and opacity are compared layer by layer. The layer counts were checked
  // equal first, so both documents index the same range.
  for (std::size_t layer = 0; layer < recorded.Layers().size(); ++layer) {
    EXPECT_TRUE(replayed.Layers()[layer].channels == recorded.Layers()[layer].channels) << layer;
    EXPECT_TRUE(replayed.Layers()[layer].transparency == recorded.Layers()[layer].transparency) << layer;
    EXPECT_EQ(replayed.Layers()[layer].opacity, recorded.Layers()[layer].opacity) << layer;
  }
}

// Each text must fail to parse, and the reason must contain the given fragment, including the line
// it was found on.
TEST(HostActionsTest, ScriptsThatAreNotScriptsAreRefused) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"", "not a script"},
      {"vl-host script 1\nevent 'Dplc'\nend\n", "line 2: expected"},
      {"vl-host script 1\n# a comment\nevent 'Dplc' silent\n  'Nm  ' string \"x\"\n", "line 5: an object without"},
      {"vl-host script 1\nevent 'Dplc' loudly\nend\n", "line 2: expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(ParseScript(c.text, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace vl::host
