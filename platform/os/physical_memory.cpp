/*
 * Reads the machine's memory figures from sysconf, /proc and the cgroup v2 files, and reports the
 * smallest limit that can be found for this process. Each reader returns nothing when its file or
 * field is missing or cannot be parsed, so that source simply drops out of the minimum.
 */
#include "platform/os/physical_memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

namespace vl::os {
namespace {

// A "Name: value kB" line of a /proc status file, in bytes.
std::optional<uint64_t> KilobyteField(const char* file, const std::string& name) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, name.size() + 1, name + ":") != 0) continue;
    try {
      // stoull skips the spaces after the colon and stops at " kB", so a value of 8000 gives
      // 8192000 bytes.
      return std::stoull(line.substr(name.size() + 1)) * 1024;
    } catch (...) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<uint64_t> NumberIn(const std::string& file) {
  std::ifstream in(file);
  std::string text;
  // A limit of "max" means none, as a missing file does.
  if (!(in >> text) || text == "max") return std::nullopt;
  try {
    return std::stoull(text);
  } catch (...) {
    return std::nullopt;
  }
}

// What the unified control group of the process still allows ("0::/path" in /proc/self/cgroup).
std::optional<uint64_t> ControlGroupHeadroom() {
  std::ifstream in("/proc/self/cgroup");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 3, "0::") != 0) continue;
    // The path after "0::" is relative to the cgroup v2 hierarchy mounted at /sys/fs/cgroup.
    const std::string folder = "/sys/fs/cgroup" + line.substr(3);
    const std::optional<uint64_t> limit = NumberIn(folder + "/memory.max");
    const std::optional<uint64_t> used = NumberIn(folder + "/memory.current");
    if (!limit || !used) return std::nullopt;
    // Usage above the limit gives 0 rather than wrapping around.
    return *limit > *used ? *limit - *used : 0;
  }
  return std::nullopt;
}

std::optional<uint64_t> AddressSpaceHeadroom() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  // A missing VmSize counts as nothing used, leaving the whole limit.
  const uint64_t used = KilobyteField("/proc/self/status", "VmSize").value_or(0);
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

}  // namespace

uint64_t PhysicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

uint64_t AvailableMemoryBytes() {
  uint64_t available = KilobyteField("/proc/meminfo", "MemAvailable").value_or(PhysicalMemoryBytes());
  for (const std::optional<uint64_t> limit : {ControlGroupHeadroom(), AddressSpaceHeadroom()}) {
    // For example, 8 GiB available and a group limited to 4 GiB with 1 GiB used gives 3 GiB; no
    // address-space limit leaves that.
    if (limit) available = std::min(available, *limit);
  }
  return available;
}

}  // namespace vl::os
