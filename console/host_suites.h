// The host as the console module sees it between calls: the basic suite and the console's own plug-in reference
// from the last entry call, and the suites the module acquires at their first use. The suites stay held across
// calls until "Shutdown" (or the module's unload) releases them all. A suite that cannot be acquired raises
// hostapi::CHostError.
#pragma once

#include <cstdint>

#include "hostapi/action_suites.h"
#include "hostapi/sp_suites.h"

void SetHostBasicSuite(SPBasicSuite* basic);
SPBasicSuite* GetHostBasicSuite();
void SetConsolePluginReference(SPPluginRef self);
SPPluginRef GetConsolePluginReference();

// The suites the console uses, acquired at first use.
const ActionDescriptorSuite& DescriptorSuite();
const ActionReferenceSuite& ReferenceSuite();
const ActionControlSuite& ControlSuite();
const SPPluginsSuite& PluginsSuite();
// Gives every held suite back to the host.
void ReleaseHostSuites();

// A host result of success: its low 16 bits are zero.
inline bool HostSucceeded(int32_t result) { return (result & 0xFFFF) == 0; }
