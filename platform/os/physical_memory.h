// The machine's memory: its total for the usage report of the hardware, and what this process can still be given,
// so that a job too large for it is refused before it starts rather than ended by the kernel half-way.
#pragma once

#include <cstdint>

namespace vl::os {

// Bytes of physical memory the system reports; 0 when it reports none.
uint64_t PhysicalMemoryBytes();

// Bytes this process can still take without the system running short: the memory the kernel counts as available
// (free memory and caches it can drop), less where the process's control group or its address-space limit
// (ulimit -v) allows less. The physical total when the kernel says nothing.
uint64_t AvailableMemoryBytes();

}  // namespace vl::os
