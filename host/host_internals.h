// The parts of the host its own sources share: a call into a module, and the filter run in progress.
#pragma once

#include <cstdint>
#include <string>

#include "host/host.h"
#include "host/module_call_watch.h"
#include "host/tile_transfer.h"
#include "hostapi/filter_record.h"

namespace vl::host {

// Makes a module the calling module of this thread for the length of a call into it; `call` says which call, should
// the module end the process during it.
class Host::ModuleCall {
 public:
  ModuleCall(Host& host, ModuleState& module, const std::string& call);
  ~ModuleCall();
  ModuleCall(const ModuleCall&) = delete;
  ModuleCall& operator=(const ModuleCall&) = delete;

 private:
  ModuleState& module_;
  WatchedModuleCall watched_;
};

// How a module is named when it ends the process: its name and its file.
std::string WatchedName(const ModuleInfo& module);

struct Host::ActiveFilter {
  ActiveFilter(ModuleState& runModule, Document& document, bool writesOutsideSelection)
      : module(runModule), transfer(document, record, writesOutsideSelection) {}

  ModuleState& module;
  FilterRecord record{};
  DescriptorParameters parameters{};
  TileTransfer transfer;
  HostHandle playedHandle = nullptr;
  std::uint64_t playedSerial = 0;
  bool cancelled = false;
  int requestsServed = 0;
  // Why the host refused what the module asked of it (new outputs): the run's error when the module gives up.
  std::string refusal;
  // What the module wrote for kHostReportString.
  char errorString[kErrorStringSize] = {};
};

}  // namespace vl::host
