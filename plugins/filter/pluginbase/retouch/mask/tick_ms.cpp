/*
 * Returns the system clock's time since its epoch, cut down to whole milliseconds.
 */
#include "retouch/mask/tick_ms.h"

#include <chrono>

int64_t GetTickMs() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
}
