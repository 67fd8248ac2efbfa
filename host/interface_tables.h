// The C side of the interface: the suite tables and procedures handed to modules. Each function finds the host
// active on its thread, checks every pointer it is given against the host's objects, never lets an exception
// out, and answers a call from outside a host call (another thread, a module's static destructor after its last
// call) with an error.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/formats/descriptor.h"
#include "hostapi/action_suites.h"
#include "hostapi/filter_record.h"
#include "hostapi/sp_suites.h"

namespace vl::host {

class Host;
struct ModuleState;

SPBasicSuite* BasicSuiteTable();
// The table of a suite the host offers, or null.
const void* FindSuiteTable(std::string_view name, std::int32_t version, bool offerWindowScript);

// The procedures of the filter record.
TestAbortProc AbortProcedure();
ProgressProc ProgressProcedure();
AdvanceStateProc AdvanceStateProcedure();
DisplayPixelsProc DisplayPixelsProcedure();
PropertyProcs* PropertyProcsTable();
HandleProcs* HandleProcsTable();
ReadDescriptorProcs* ReadDescriptorProcsTable();
WriteDescriptorProcs* WriteDescriptorProcsTable();

// A handle holding a descriptor in the host's text form, owned by `owner` (null: the host).
HostHandle MakeDescriptorHandle(Host& host, const Descriptor& descriptor, ModuleState* owner);
// The descriptor in a handle; null with `error` set when the handle is unknown or holds no descriptor.
std::optional<Descriptor> ReadDescriptorHandle(Host& host, HostHandle handle, std::string& error);
// A descriptor object the module may read; owner null: the host's, which the module may not free.
ActionDescriptorRef MakeDescriptorObject(Host& host, const Descriptor& descriptor, ModuleState* owner);

}  // namespace vl::host
