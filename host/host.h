// The host: what an image editor does for plug-in modules. It keeps the modules of a folder (read without
// loading them), the open documents, and the action system (events played, recorded and reported to notifiers);
// it runs filters on the current layer, calls automation modules, and serves every suite and procedure of the
// interface (hostapi/). It is also a test tool: it counts what modules ask for, can cancel a run after a number
// of requests, and reports every misbehaviour of a module as a fault instead of failing.
//
// All calls happen on the thread that made the host; one host is active on a thread at a time (the C interface
// finds it through the thread).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/document.h"
#include "host/formats/descriptor.h"
#include "host/formats/module_info.h"
#include "host/module_state.h"
#include "host/object_registry.h"
#include "host/tile_transfer.h"
#include "hostapi/action_suites.h"

namespace vl::host {

struct HostOptions {
  // Once a filter run has been served this many requests, the run is cancelled as a user's cancel would: the next
  // advanceState answers kHostUserCanceled, the abort test says yes, and no further continue call is made.
  std::optional<int> cancelAfterRequests;
  // Once a filter run has been served this many requests, every further advanceState answers `failWith`, as a
  // host that ran out of memory would (a module's tests of how it stops on a host error).
  std::optional<int> failAfterRequests;
  std::int16_t failWith = kHostOutOfMemory;
  // Served to modules through the window script suite: a module named in `windowScripts` (by its menu name) gets
  // its own script, every other module `windowScript`. An empty script: the suite is not offered to that module.
  std::string windowScript;
  std::map<std::string, std::string> windowScripts;
  // Asked at every abort test and progress report: true cancels the run (the progress window's Escape).
  std::function<bool(std::int32_t done, std::int32_t total)> userCancel;
  // Told when a filter run that got as far as calling the filter has ended, however it ended: the progress window
  // goes with its run, and the next run starts without its cancel.
  std::function<void()> filterEnded;
  // The bytes the host may still take for copies of layers and documents; what the system says is available when
  // not given (tests give a figure).
  std::optional<std::uint64_t> availableMemory;
};

// What modules asked for, for tests.
struct HostCounters {
  std::map<std::string, int> suitesAcquired;  // "name v<version>"
  std::map<std::string, int> suitesReleased;
  std::vector<std::int16_t> selectors;        // every filter selector called, in order
  int advanceStateCalls = 0;
  std::vector<TileRequest> requests;          // every request served
  std::vector<std::pair<std::int32_t, std::int32_t>> progress;
  int abortTests = 0;
  int displayPixelsCalls = 0;
  int notifications = 0;
  int idleTicks = 0;
};

struct PlayedEvent {
  HostCode event = 0;
  Descriptor descriptor;
  std::int32_t options = kPlayOptionSilent;
  int depth = 0;  // 0: played by the host's user; more: played by a module during a call into it
  int eventsInside = 0;  // events the module answering this one played during its call, and carried out
};

class Host {
 public:
  explicit Host(HostOptions options = {});
  // Ends the automation modules and unloads every module.
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // --- Modules.
  // Takes the modules (of ScanModuleFolder); a module whose event id is already taken is refused into `errors`.
  void AddModules(std::vector<ModuleInfo> modules, std::vector<std::string>& errors);
  std::vector<const ModuleInfo*> Modules() const;
  const ModuleInfo* FindModule(const std::string& name) const;
  // Loads the module's code before its first call, so that a caller may have it loaded on another thread beside
  // work of its own (a large module takes as long to load as a photo to decode); nothing else may use the host
  // meanwhile. A module that cannot be loaded is left for its first call to report.
  void LoadAhead(const ModuleInfo& module);
  // Loads every automation module and calls its "Startup"; errors name the module.
  bool StartAutomation(std::vector<std::string>& errors);
  // "Shutdown" to every started automation module; what a module still holds is reported as a fault.
  void ShutdownAutomation();
  // Reports 'Idle' to its notifiers `ticks` times.
  void Idle(int ticks);
  bool HasIdleNotifiers() const;
  // The module's about box (selector 0, or "About").
  std::int32_t ShowAbout(const ModuleInfo& module);

  // --- Documents. A document added becomes the current one and gets the next item index.
  Document& AddDocument(Document document);
  std::vector<std::unique_ptr<Document>>& Documents() { return documents_; }
  Document* CurrentDocument();

  // --- Filters and events.
  // Whether the filter is offered for the current document (its mode, depth, selection, layer); `why` says why not.
  bool FilterEnabled(const ModuleInfo& filter, std::string& why) const;
  // Runs a filter on the current layer: selectors 1 to 5. `played` goes to the filter through descriptorParameters;
  // `recorded` receives what the filter wrote back (or `played`, when it wrote nothing). Returns the filter's
  // result; on anything but kHostNoError the document is as it was and Error() says why.
  std::int16_t RunFilter(const ModuleInfo& filter, std::int16_t playInfo, const Descriptor* played,
                         Descriptor* recorded);
  // Plays an event as the action control suite does (a module's event or one of the host's own), records it and
  // reports it to the notifiers.
  std::int32_t Play(HostCode event, const Descriptor* descriptor, std::int32_t options, Descriptor* result);
  std::int32_t Get(const Reference& reference, Descriptor& result);
  // The event a module answers to, as reported and recorded (the type id of its scope string, else its event id).
  std::optional<HostCode> EventOf(const ModuleInfo& module);
  HostCode TypeIdOf(const std::string& stringId);
  std::optional<std::string> StringIdOf(HostCode typeId) const;
  // An event as messages name it: its string id in double quotes when it has one, else its code.
  std::string EventText(HostCode event) const;

  // Every event played and carried out, in order.
  const std::vector<PlayedEvent>& PlayedEvents() const { return played_; }

  // --- What happened.
  const HostCounters& Counters() const { return counters_; }
  void ResetCounters() { counters_ = HostCounters{}; }
  // Misbehaviours of modules, each naming the module: reported, survived.
  const std::vector<std::string>& Faults() const { return faults_; }
  // Why the last failing operation failed.
  const std::string& Error() const { return error_; }
  // Events that modules played and that failed (not those the user cancelled), each with why: a module goes on with
  // its other steps after one failed and may say so only in a window.
  const std::vector<std::string>& FailedModuleEvents() const { return failedModuleEvents_; }

  // --- The C interface (hostapi) calls these on behalf of the module that is being called.
  ModuleState* CallingModule() const;
  ModuleState* FindModuleState(const void* reference) const;
  void Fault(const std::string& what);
  void Fail(const std::string& what) { error_ = what; }
  ObjectRegistry& Objects() { return objects_; }
  HostCounters& MutableCounters() { return counters_; }
  const HostOptions& Options() const { return options_; }
  // The window script for `module`'s windows (null: none, the window script suite is not offered to it).
  const std::string* WindowScriptFor(const ModuleState* module) const;
  std::int32_t AcquireSuite(const char* name, std::int32_t version, const void** suite);
  std::int32_t ReleaseSuite(const char* name, std::int32_t version);
  std::int32_t AddNotify(const void* plugin, HostCode event, ActionNotifierProc proc, void* data);
  std::int32_t RemoveNotify(const void* plugin, HostCode event);
  // The filter run in progress (null outside one), and its procedures.
  struct ActiveFilter;
  ActiveFilter* CurrentFilter() const { return filter_; }
  std::int16_t AdvanceState();
  bool TestAbort();
  void ReportProgress(std::int32_t done, std::int32_t total);
  std::int16_t SetProperty(HostCode signature, HostCode key, std::int32_t index, std::intptr_t value);
  std::int16_t GetProperty(HostCode signature, HostCode key, std::int32_t index, std::intptr_t* value);

  // New layers (kNewOutputLayers) or new documents of the current document asked for at once.
  struct NewOutputs {
    std::int32_t kind = kNewOutputLayers;
    std::uint64_t count = 1;
  };
  // Why the new layers and documents asked for, in this order, would not fit into the memory available beside the
  // work on them (saying how many of them would); empty when they would. New layers go into the current document,
  // which the new documents after them copy. A script's are asked for before any of them is made.
  std::string NewOutputsProblem(const std::vector<NewOutputs>& outputs);

  // The host active on this thread (null outside calls into modules).
  static Host* Active();
  // Runs `body` as a call into `module` would run: the C interface then serves it as that module (tests call the
  // suites this way).
  void RunAsModule(const ModuleInfo& module, const std::function<void()>& body);

 private:
  class ModuleCall;
  friend class ModuleCall;

  // How many calls into modules are under way on this thread.
  static int ModuleCallDepth();
  ModuleState* StateOf(const ModuleInfo& module);
  bool EnsureLoaded(ModuleState& module);
  // After a module's outermost call: what it left behind is reported and freed.
  void CheckLeftovers(ModuleState& module, bool suitesToo);
  std::int32_t CallAutomation(ModuleState& module, const char* caller, const char* selector,
                              std::int32_t playInfo, const Descriptor* descriptor);
  std::int32_t PlayEvent(HostCode event, const Descriptor* descriptor, std::int32_t options, Descriptor* result);
  std::int32_t PlayHostEvent(HostCode event, const Descriptor* descriptor);
  std::int32_t DuplicateLayer(const Descriptor& descriptor);
  std::int32_t DuplicateDocument(const Descriptor& descriptor);
  std::int32_t Select(const Descriptor& descriptor);
  std::int32_t SetLayerOpacity(const Descriptor& descriptor);
  void Notify(HostCode event, const Descriptor* descriptor, std::int32_t options);
  ModuleState* ModuleForEvent(HostCode event);
  // Whether a started automation module listens to the events of `filter` (its own or all of them): one that can
  // make the new layers or documents a run of it asks for.
  bool OutputsMadeFor(const ModuleState& filter);
  // Whether `count` new layers (kNewOutputLayers) or documents of the current document can be made; `why` says
  // why not.
  std::int16_t CheckNewOutputs(const ModuleState& filter, std::int32_t kind, std::int32_t count, std::string& why);
  std::uint64_t AvailableMemory() const;

  HostOptions options_;
  std::vector<std::unique_ptr<ModuleState>> modules_;
  std::vector<std::unique_ptr<Document>> documents_;
  int currentDocument_ = -1;
  int nextItemIndex_ = 1;
  ObjectRegistry objects_;
  HostCounters counters_;
  std::vector<std::string> faults_;
  std::vector<std::string> failedModuleEvents_;
  std::string error_;
  std::vector<PlayedEvent> played_;
  std::map<std::string, HostCode> typeIds_;
  std::map<HostCode, std::string> stringIds_;
  HostCode nextTypeId_ = 0x00001000;
  struct Notifier {
    ModuleState* module;
    HostCode event;
    ActionNotifierProc proc;
    void* data;
  };
  std::vector<Notifier> notifiers_;
  ActiveFilter* filter_ = nullptr;
  int playDepth_ = 0;
  std::intptr_t watchSuspension_ = 0;
};

}  // namespace vl::host
