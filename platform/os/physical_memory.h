// The machine's total physical memory, for the usage report of the hardware.
#pragma once

#include <cstdint>

namespace vl::os {

// Bytes of physical memory the system reports; 0 when it reports none.
uint64_t PhysicalMemoryBytes();

}  // namespace vl::os
