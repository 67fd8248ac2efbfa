// Wall-clock milliseconds for timing redraws: the seconds of the system's time of day x 1000 plus its
// millisecond part.
#pragma once

#include <cstdint>

int64_t GetTickMs();
