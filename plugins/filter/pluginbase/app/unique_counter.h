// The process-wide counter from which new preset ids are drawn: seeded with the current time in seconds on first
// use, then counting up, so that ids made in one run are consecutive and lie just above its start time.
#pragma once

#include <cstdint>

int64_t NextUniqueCounter();
// Back to the unseeded state, so that a test can watch the seeding.
void ResetUniqueCounter();
