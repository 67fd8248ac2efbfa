// Last words for a module that ends the process during a call into it: exit() in its code, a crash, abort(). The
// host would otherwise end with whatever status the module chose (0 after exit(0)) or the signal's, with nothing
// said of whose doing it was; with the watch, standard error names the module and the call, and the status is
// not 0.
#pragma once

#include <cstddef>
#include <string>

namespace vl::host {

// Installs, once, the exit handler and the handlers of the fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT), which speak only while a call into a module is under way. The program calls it; a library leaves the
// process's signals alone.
void WatchForModulesEndingTheProcess();

// A call into a module, watched for its length. Calls nest (a module's call plays an event that calls another
// module): the innermost one is named. The text is made when the call starts, so that a signal handler only has
// to write it.
class WatchedModuleCall {
 public:
  WatchedModuleCall(const std::string& module, const std::string& call);
  ~WatchedModuleCall();
  WatchedModuleCall(const WatchedModuleCall&) = delete;
  WatchedModuleCall& operator=(const WatchedModuleCall&) = delete;

  // "<module>" and " during <call>", each cut to its buffer.
  const char* Module() const { return module_; }
  const char* During() const { return during_; }

 private:
  char module_[256];
  char during_[256];
  const WatchedModuleCall* outer_;
};

}  // namespace vl::host
