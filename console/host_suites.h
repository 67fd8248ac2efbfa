// The host as the console module sees it between calls: the basic suite and the console's own plug-in reference
// from the last entry call, and the suites the module acquires at their first use. The suites stay held across
// calls until "Shutdown" (or the module's unload) releases them all.
#pragma once

#include <cstdint>
#include <exception>

#include "hostapi/action_suites.h"
#include "hostapi/sp_suites.h"

// A host error that ends the current call: the code goes back to the host as the entry's result.
class CHostError : public std::exception {
 public:
  explicit CHostError(int32_t code) : code_(code) {}
  int32_t Code() const { return code_; }
  const char* what() const noexcept override { return "host error"; }

 private:
  int32_t code_;
};

// One suite by name and version: its table while held, and the host's result of the last acquisition that failed.
struct HostSuiteHolder {
  const void* suite = nullptr;
  int32_t version = 0;
  const char* name = nullptr;
  int32_t lastError = 0;
};

void SetHostBasicSuite(SPBasicSuite* basic);
SPBasicSuite* GetHostBasicSuite();
void SetConsolePluginReference(SPPluginRef self);
SPPluginRef GetConsolePluginReference();

// Acquires the holder's suite unless it is held. Raises kHostErrorParm without a basic suite, else the host's
// non-zero result (kept as the holder's last error).
const void* AcquireHostSuite(HostSuiteHolder& holder);
// Gives every held suite back to the host.
void ReleaseHostSuites();

// The suites the console uses, acquired at first use.
const ActionDescriptorSuite& DescriptorSuite();
const ActionReferenceSuite& ReferenceSuite();
const ActionControlSuite& ControlSuite();
const SPPluginsSuite& PluginsSuite();

// A host result of success: its low 16 bits are zero.
inline bool HostSucceeded(int32_t result) { return (result & 0xFFFF) == 0; }
