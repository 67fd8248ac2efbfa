// Process-wide screen facts: DPI and the per-display colour profiles reported by the window backend.
#include "platform/gfx/display.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

namespace vl::gfx {

namespace {

constexpr int kDefaultDpi = 96;
// 0 means unset for both values. Atomics let any thread read or set them without the registry's
// mutex.
std::atomic<int> desktopDpi{0};
std::atomic<int> dpiOverride{0};

struct ProfileRegistry {
  std::mutex mutex;
  std::map<MonitorId, DisplayProfile> profiles;
};

// The registry is a function-local static, built on first use.
ProfileRegistry& Registry() {
  static ProfileRegistry registry;
  return registry;
}

}  // namespace

int LogicalDpi() {
  // The override wins whenever it is positive, then a positive desktop value, then kDefaultDpi.
  if (int value = dpiOverride.load(); value > 0) return value;
  if (int value = desktopDpi.load(); value > 0) return value;
  return kDefaultDpi;
}

// Zero or negative values are stored as 0, so they clear the setting instead of being kept.
void SetDesktopDpi(int dpi) { desktopDpi.store(dpi > 0 ? dpi : 0); }
void SetLogicalDpiOverride(int dpi) { dpiOverride.store(dpi > 0 ? dpi : 0); }

void SetDisplayProfile(MonitorId monitor, DisplayProfile profile) {
  ProfileRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  // An empty ICC erases the entry, so every stored profile has a nonempty ICC.
  if (profile.icc.empty()) registry.profiles.erase(monitor);
  else registry.profiles[monitor] = std::move(profile);
}

std::optional<DisplayProfile> GetDisplayProfile(MonitorId monitor) {
  ProfileRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  auto found = registry.profiles.find(monitor);
  if (found == registry.profiles.end()) return std::nullopt;
  return found->second;
}

std::vector<MonitorId> KnownDisplays() {
  ProfileRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  std::vector<MonitorId> monitors;
  // The std::map keeps its keys sorted, so ids come out in increasing order. The list is copied
  // while the lock is held.
  for (const auto& entry : registry.profiles) monitors.push_back(entry.first);
  return monitors;
}

}  // namespace vl::gfx
