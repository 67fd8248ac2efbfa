// The host's modules, documents, calls into modules and the bookkeeping of what modules hold.
#include "host/host.h"

#include <algorithm>

#include "host/formats/byte_reader.h"
#include "host/host_internals.h"
#include "host/interface_tables.h"
#include "hostapi/automation.h"

namespace vl::host {

namespace {

// This is the frame that ModuleCall pushes: the host the call belongs to and the module being
// called.
struct CallFrame {
  Host* host;
  ModuleState* module;
};

// The calls into modules on this thread, innermost last: the C interface finds its host and calling module here.
thread_local std::vector<CallFrame> gCalls;

// This builds the key of a suite in the host's counters and fault texts; for example, ("Foo", 2)
// gives "Foo v2".
std::string SuiteKey(const std::string& name, std::int32_t version) {
  return name + " v" + std::to_string(version);
}

}  // namespace

// This is the module's name with its path in parentheses, for example "Blur (/mods/blur.8bf)".
std::string WatchedName(const ModuleInfo& module) {
  return module.Name() + " (" + module.path.string() + ")";
}

// The frame is pushed and callDepth raised for the whole life of this object. Nested calls
// therefore stack up, and CallingModule and Active see the innermost one.
Host::ModuleCall::ModuleCall(Host& host, ModuleState& module, const std::string& call)
    : module_(module), watched_(WatchedName(module.info), call) {
  gCalls.push_back(CallFrame{&host, &module});
  ++module_.callDepth;
}

// Frames are popped last-in first-out, so ModuleCall objects must end in the reverse order they
// were made, as scoped locals do.
Host::ModuleCall::~ModuleCall() {
  gCalls.pop_back();
  --module_.callDepth;
}

// This counts the module calls on this thread for every host, not only this one.
int Host::ModuleCallDepth() {
  return static_cast<int>(gCalls.size());
}

// This is the host of the innermost module call on this thread, or null when no module is being
// called.
Host* Host::Active() {
  return gCalls.empty() ? nullptr : gCalls.back().host;
}

Host::Host(HostOptions options) : options_(std::move(options)) {}

// Automation modules are shut down first so that they still get their shutdown selector while
// their code is loaded. Only after that is each loaded library unloaded.
Host::~Host() {
  ShutdownAutomation();
  for (auto& module : modules_) {
    if (module->library) {
      // A module's static destructors may still release suites: they find this host while it unloads.
      ModuleCall call(*this, *module, "its unloading");
      module->library.reset();
    }
  }
}

// The body runs as though the module had made the call, so CallingModule returns it. The info is
// matched by address, so for a ModuleInfo that is not this host's own, the body is not run at all.
void Host::RunAsModule(const ModuleInfo& info, const std::function<void()>& body) {
  ModuleState* module = StateOf(info);
  if (module != nullptr) {
    ModuleCall call(*this, *module, "a call on its behalf");
    body();
  }
}

ModuleState* Host::CallingModule() const {
  return gCalls.empty() ? nullptr : gCalls.back().module;
}

// The reference is a ModuleState address that the host hands out as the module's self. It is only
// compared, never dereferenced, so an unknown pointer gives null.
ModuleState* Host::FindModuleState(const void* reference) const {
  for (const auto& module : modules_) {
    if (module.get() == reference) {
      return module.get();
    }
  }
  return nullptr;
}

// Inside a module call, the fault is prefixed with the calling module's name.
void Host::Fault(const std::string& what) {
  const ModuleState* module = CallingModule();
  faults_.push_back((module != nullptr ? module->info.Name() + ": " : std::string()) + what);
}

// Each module is checked against those already added, including earlier ones in this batch. A
// clash on its scope's type id or on its raw event id refuses that module alone, and the rest are
// still added. EventOf may register a new type id for the scope as it checks.
void Host::AddModules(std::vector<ModuleInfo> modules, std::vector<std::string>& errors) {
  for (ModuleInfo& info : modules) {
    auto state = std::make_unique<ModuleState>();
    state->info = std::move(info);
    if (auto event = EventOf(state->info)) {
      // Play finds a module by its event id and by its scope: both must be its own.
      const ModuleState* other = ModuleForEvent(*event);
      if (other == nullptr) {
        // The scripting property is present here, because EventOf returns a value only when it is.
        other = ModuleForEvent(state->info.properties.scripting->eventId);
      }
      if (other != nullptr) {
        errors.push_back(state->info.path.string() + ": its event is " + other->info.Name() + "'s already");
        continue;
      }
    }
    modules_.push_back(std::move(state));
  }
}

// Each ModuleState is held through a unique_ptr, so these pointers stay valid when modules_ grows.
std::vector<const ModuleInfo*> Host::Modules() const {
  std::vector<const ModuleInfo*> modules;
  for (const auto& module : modules_) {
    modules.push_back(&module->info);
  }
  return modules;
}

const ModuleInfo* Host::FindModule(const std::string& name) const {
  for (const auto& module : modules_) {
    if (module->info.Name() == name) {
      return &module->info;
    }
  }
  return nullptr;
}

// A module is found by the address of its info, so a copy of a ModuleInfo is never found.
ModuleState* Host::StateOf(const ModuleInfo& module) {
  for (auto& state : modules_) {
    if (&state->info == &module) {
      return state.get();
    }
  }
  return nullptr;
}

// The module is loaded at most once. On failure, error_ names the module and its path and the
// library stays null, so the next call tries to load it again.
bool Host::EnsureLoaded(ModuleState& module) {
  if (module.library) {
    return true;
  }
  std::string error;
  {
    // Loading runs the constructors of the module's code.
    const WatchedModuleCall watched(WatchedName(module.info), "its loading");
    module.library = LoadedLibrary::Load(*module.info.file, module.info.properties.entry, error);
  }
  if (!module.library) {
    error_ = module.info.Name() + " (" + module.info.path.string() + ") " + error;
    return false;
  }
  return true;
}

// This loads early without leaving a trace: a failure restores the previous error_, so the failure
// is reported by the later call that needs the module.
void Host::LoadAhead(const ModuleInfo& module) {
  ModuleState* state = StateOf(module);
  const std::string error = error_;
  if (state != nullptr && !EnsureLoaded(*state)) {
    error_ = error;
  }
}

// A module's own entry overrides the shared script, even when that entry is empty. For example,
// "Blur" mapped to "" gives null for Blur even though a shared script is set.
const std::string* Host::WindowScriptFor(const ModuleState* module) const {
  const std::string* script = &options_.windowScript;
  if (module != nullptr) {
    if (auto own = options_.windowScripts.find(module->info.Name()); own != options_.windowScripts.end()) {
      script = &own->second;
    }
  }
  return script->empty() ? nullptr : script;
}

// The out pointer is cleared first so that every failure leaves it null. Which suite tables exist
// depends on whether the calling module has a window script. Each success counts once in the
// module's held suites and once in the host's totals.
std::int32_t Host::AcquireSuite(const char* name, std::int32_t version, const void** suite) {
  ModuleState* module = CallingModule();
  if (suite != nullptr) {
    *suite = nullptr;
  }
  if (module == nullptr || name == nullptr || suite == nullptr) {
    Fault("AcquireSuite without a name or a place for the suite");
    return kHostErrorParm;
  }
  const void* table = FindSuiteTable(name, version, WindowScriptFor(module) != nullptr);
  if (table == nullptr) {
    return kHostErrorNoSuite;
  }
  *suite = table;
  ++module->heldSuites[{name, version}];
  ++counters_.suitesAcquired[SuiteKey(name, version)];
  return kHostNoError;
}

// A release must match a suite held by the same calling module. The entry is erased when its count
// reaches 0, so CheckLeftovers reports only suites still held.
std::int32_t Host::ReleaseSuite(const char* name, std::int32_t version) {
  ModuleState* module = CallingModule();
  if (module == nullptr || name == nullptr) {
    return kHostErrorParm;
  }
  auto held = module->heldSuites.find({name, version});
  if (held == module->heldSuites.end()) {
    Fault("released " + SuiteKey(name, version) + ", which it does not hold");
    return kHostErrorNotHeld;
  }
  if (--held->second == 0) {
    module->heldSuites.erase(held);
  }
  ++counters_.suitesReleased[SuiteKey(name, version)];
  return kHostNoError;
}

// Every object the module still owns is removed from each table and counted in a fault. For
// example, 3 descriptors give "Blur: left 3 descriptor(s) unfreed; the host freed them". With
// suitesToo, held suites are also reported and then forgotten.
void Host::CheckLeftovers(ModuleState& module, bool suitesToo) {
  const auto report = [&](int count, const char* what) {
    if (count > 0) {
      faults_.push_back(module.info.Name() + ": left " + std::to_string(count) + " " + what +
                        " unfreed; the host freed them");
    }
  };
  report(objects_.descriptors.RemoveOwnedBy(&module), "descriptor(s)");
  report(objects_.references.RemoveOwnedBy(&module), "reference(s)");
  report(objects_.handles.RemoveOwnedBy(&module), "handle(s)");
  report(objects_.readTokens.RemoveOwnedBy(&module), "descriptor reading(s)");
  report(objects_.writeTokens.RemoveOwnedBy(&module), "descriptor writing(s)");
  if (!suitesToo) {
    return;
  }
  for (const auto& [suite, count] : module.heldSuites) {
    faults_.push_back(module.info.Name() + ": kept " + SuiteKey(suite.first, suite.second) + " acquired (" +
                      std::to_string(count) + " time(s)) when its call ended");
  }
  module.heldSuites.clear();
}

// The descriptor, when there is one, is copied into a fresh descriptor object for this call and
// handed back to the table afterwards. The module's globals go out in the message and whatever it
// leaves there is kept, even after an exception. An exception is faulted inside the call, so the
// fault carries the module's name, and the result stays kHostErrorParm.
std::int32_t Host::CallAutomation(ModuleState& module, const char* caller, const char* selector,
                                  std::int32_t playInfo, const Descriptor* descriptor) {
  if (!EnsureLoaded(module)) {
    return kHostErrorParm;
  }
  AutomationActionParameters parameters{playInfo, 0,
                                        descriptor != nullptr ? MakeDescriptorObject(*this, *descriptor, nullptr)
                                                              : nullptr};
  AutomationDoItMessage message{};
  message.d.checkWord = kAutomationCheckWord;
  message.d.self = reinterpret_cast<SPPluginRef>(&module);
  message.d.globals = module.globals;
  message.d.basic = BasicSuiteTable();
  message.actionParameters = &parameters;
  std::int32_t result = kHostErrorParm;
  {
    ModuleCall call(*this, module, std::string("its call \"") + selector + "\" from \"" + caller + "\"");
    try {
      result = reinterpret_cast<AutomationEntryProc>(module.library->Entry())(caller, selector, &message);
    } catch (...) {
      Fault(std::string("an exception left its entry (") + caller + " " + selector + ")");
    }
  }
  module.globals = message.d.globals;
  if (parameters.descriptor != nullptr) {
    objects_.descriptors.Take(parameters.descriptor);
  }
  if (result != kHostNoError) {
    // The failing result is shown as a four-character code.
    error_ = module.info.Name() + ": \"" + selector + "\" answered " + CodeText(static_cast<HostCode>(result));
  }
  return result;
}

// A module is marked started before its startup call, so a module whose startup fails is still
// shut down later. The result is false when `errors` holds anything, including lines it held
// before this call.
bool Host::StartAutomation(std::vector<std::string>& errors) {
  for (auto& module : modules_) {
    if (module->info.kind != ModuleKind::kAutomation || module->started) {
      continue;
    }
    if (!EnsureLoaded(*module)) {
      errors.push_back(error_);
      continue;
    }
    module->started = true;
    if (CallAutomation(*module, kCallerInterface, kSelectorStartup, 0, nullptr) != kHostNoError) {
      errors.push_back(error_);
    }
  }
  return errors.empty();
}

// Notifiers are removed only after the shutdown selector has run, since the module may still
// remove them itself during shutdown.
void Host::ShutdownAutomation() {
  for (auto& module : modules_) {
    if (!module->started) {
      continue;
    }
    CallAutomation(*module, kCallerInterface, kSelectorShutdown, 0, nullptr);
    module->started = false;
    // A notifier may stay registered (the module need not remove them all); it must not outlive the module.
    std::erase_if(notifiers_, [&](const Notifier& notifier) { return notifier.module == module.get(); });
    CheckLeftovers(*module, true);
  }
}

// Each tick is one idle notification with no descriptor.
void Host::Idle(int ticks) {
  for (int tick = 0; tick < ticks; ++tick) {
    ++counters_.idleTicks;
    Notify(kEventIdle, nullptr, 0);
  }
}

// Only notifiers registered for kEventIdle itself count, because Notify never sends idle events to
// kEventAll notifiers.
bool Host::HasIdleNotifiers() const {
  return std::any_of(notifiers_.begin(), notifiers_.end(),
                     [](const Notifier& notifier) { return notifier.event == kEventIdle; });
}

// Automation modules get their about selector. Filters get the filter entry with the about record.
// An exception there gives kHostBadParameters, and leftovers, suites included, are checked after
// either kind of call returns.
std::int32_t Host::ShowAbout(const ModuleInfo& info) {
  ModuleState* module = StateOf(info);
  if (module == nullptr || !EnsureLoaded(*module)) {
    return kHostErrorParm;
  }
  if (module->info.kind == ModuleKind::kAutomation) {
    return CallAutomation(*module, kCallerInterface, kSelectorAbout, 0, nullptr);
  }
  AboutRecord about{BasicSuiteTable(), reinterpret_cast<SPPluginRef>(module), nullptr};
  std::int16_t result = 0;
  {
    ModuleCall call(*this, *module, "its about box");
    try {
      reinterpret_cast<FilterEntryProc>(module->library->Entry())(kFilterSelectorAbout, &about, &module->filterData,
                                                                  &result);
    } catch (...) {
      Fault("an exception left its entry (about)");
      result = kHostBadParameters;
    }
  }
  CheckLeftovers(*module, true);
  return result;
}

// Item indexes only grow, so each added document gets a new one, and the added document becomes
// the current one.
Document& Host::AddDocument(Document document) {
  document.SetItemIndex(nextItemIndex_++);
  documents_.push_back(std::make_unique<Document>(std::move(document)));
  currentDocument_ = static_cast<int>(documents_.size()) - 1;
  return *documents_.back();
}

// A value of -1 means there is no current document.
Document* Host::CurrentDocument() {
  return currentDocument_ >= 0 ? documents_[static_cast<std::size_t>(currentDocument_)].get() : nullptr;
}

// There is at most one notifier per module and event. Registering again replaces its proc and data
// instead of adding a second notifier.
std::int32_t Host::AddNotify(const void* plugin, HostCode event, ActionNotifierProc proc, void* data) {
  ModuleState* module = FindModuleState(plugin);
  if (module == nullptr) {
    Fault("AddNotify with an unknown plug-in reference");
    return kHostBadHandle;
  }
  if (proc == nullptr) {
    return kHostParameterMissing;
  }
  for (Notifier& notifier : notifiers_) {
    if (notifier.module == module && notifier.event == event) {
      notifier.proc = proc;
      notifier.data = data;
      return kHostNoError;
    }
  }
  notifiers_.push_back(Notifier{module, event, proc, data});
  return kHostNoError;
}

// The result is kHostParameterMissing when the module had no notifier for that event.
std::int32_t Host::RemoveNotify(const void* plugin, HostCode event) {
  ModuleState* module = FindModuleState(plugin);
  if (module == nullptr) {
    Fault("RemoveNotify with an unknown plug-in reference");
    return kHostBadHandle;
  }
  const auto removed = std::erase_if(notifiers_, [&](const Notifier& notifier) {
    return notifier.module == module && notifier.event == event;
  });
  return removed > 0 ? kHostNoError : kHostParameterMissing;
}

// A notifier whose proc was replaced during this round no longer matches its snapshot copy, so it
// is skipped until the next event. Notifiers of modules that are not loaded are skipped. Each
// notifier gets its own descriptor object, so one notifier's changes to it never reach the next.
void Host::Notify(HostCode event, const Descriptor* descriptor, std::int32_t options) {
  // Notifiers may add and remove notifiers, also their own: each one is called only while still registered.
  const std::vector<Notifier> snapshot = notifiers_;
  for (const Notifier& notifier : snapshot) {
    const bool wanted = notifier.event == event || (notifier.event == kEventAll && event != kEventIdle);
    const bool registered = std::any_of(notifiers_.begin(), notifiers_.end(), [&](const Notifier& current) {
      return current.module == notifier.module && current.event == notifier.event && current.proc == notifier.proc;
    });
    if (!wanted || !registered || !notifier.module->library) {
      continue;
    }
    ActionDescriptorRef reported = descriptor != nullptr ? MakeDescriptorObject(*this, *descriptor, nullptr) : nullptr;
    ++counters_.notifications;
    {
      ModuleCall call(*this, *notifier.module, "its notifier of " + EventText(event));
      try {
        notifier.proc(event, reported, options, notifier.data);
      } catch (...) {
        Fault("an exception left its notifier for " + EventText(event));
      }
    }
    if (reported != nullptr) {
      objects_.descriptors.Take(reported);
    }
  }
}

// The same string always gets the same id. A new string takes the next counter value, which is
// stored in both maps so that StringIdOf can turn it back into the string.
HostCode Host::TypeIdOf(const std::string& stringId) {
  auto found = typeIds_.find(stringId);
  if (found != typeIds_.end()) {
    return found->second;
  }
  // Ids below 0x20202020 are no four printable characters, so they never meet a four-character code.
  const HostCode id = nextTypeId_++;
  typeIds_[stringId] = id;
  stringIds_[id] = stringId;
  return id;
}

std::optional<std::string> Host::StringIdOf(HostCode typeId) const {
  auto found = stringIds_.find(typeId);
  if (found == stringIds_.end()) {
    return std::nullopt;
  }
  return found->second;
}

// An id registered from a string is shown as that string in quotes; any other id is shown as its
// code.
std::string Host::EventText(HostCode event) const {
  const auto stringId = StringIdOf(event);
  return stringId ? "\"" + *stringId + "\"" : CodeText(event);
}

// A module with a scope is identified by the type id of that scope, registered on first use; a
// module without a scope is identified by its raw event id.
std::optional<HostCode> Host::EventOf(const ModuleInfo& module) {
  if (!module.properties.scripting) {
    return std::nullopt;
  }
  const ScriptingEvent& scripting = *module.properties.scripting;
  return scripting.scope.empty() ? scripting.eventId : TypeIdOf(scripting.scope);
}

// A module matches on either its raw event id or its EventOf id, and the first match in load order
// wins.
ModuleState* Host::ModuleForEvent(HostCode event) {
  for (auto& module : modules_) {
    const auto& scripting = module->info.properties.scripting;
    if (scripting && (scripting->eventId == event || EventOf(module->info) == event)) {
      return module.get();
    }
  }
  return nullptr;
}

}  // namespace vl::host
