// The colour-profile cache and the scratch buffer. Both are process-wide state of the user-interface thread.
#include "controls/monitor_profiles.h"

#include <limits>
#include <map>

#include "controls/generic_control.h"
#include "image/buffer_allocator.h"

namespace {

// The cache is a function-local static, so it is made on first use. A std::map keeps record
// addresses stable across inserts, so the pointers FindMonitorProfile returns stay valid until
// ClearMonitorProfiles.
std::map<vl::gfx::MonitorId, MonitorProfileRecord>& Cache() {
  static std::map<vl::gfx::MonitorId, MonitorProfileRecord> cache;
  return cache;
}

}  // namespace

// The path is stored even when the profile bytes are unusable. An invalid profile leaves the
// record's transform untouched, so the result is that of the record as passed in, which is false
// for a fresh record.
bool CreateProfileTransform(MonitorProfileRecord& record, const std::string& path,
                            std::span<const std::uint8_t> displayProfile) {
  vl::gfx::ColorProfile profile = vl::gfx::ColorProfile::FromMemory(displayProfile);
  if (profile.IsValid()) record.transform = vl::gfx::ColorTransform::SrgbToDisplay(profile);
  record.path = path;
  return record.transform.IsValid();
}

// Works the same way as CreateProfileTransform but records no path.
bool CreateEmbeddedProfileTransform(MonitorProfileRecord& record, std::span<const std::uint8_t> embeddedProfile) {
  vl::gfx::ColorProfile profile = vl::gfx::ColorProfile::FromMemory(embeddedProfile);
  if (profile.IsValid()) record.transform = vl::gfx::ColorTransform::ToSrgb(profile);
  return record.transform.IsValid();
}

void AddMonitorProfile(vl::gfx::MonitorId monitor, const vl::gfx::DisplayProfile& profile) {
  auto& cache = Cache();
  if (cache.contains(monitor)) return;
  MonitorProfileRecord record;
  // The result is ignored on purpose: a record without a transform is still cached, and that is
  // what keeps the monitor from being tried again.
  CreateProfileTransform(record, profile.name, profile.icc);
  cache.emplace(monitor, std::move(record));
}

const MonitorProfileRecord* FindMonitorProfile(vl::gfx::MonitorId monitor) {
  auto& cache = Cache();
  auto found = cache.find(monitor);
  return found == cache.end() ? nullptr : &found->second;
}

void LoadMonitorProfiles(CGenericControl* control) {
  if (!control) return;
  vl::gfx::MonitorId remembered = control->GetColorMonitor();
  // If the remembered monitor is already cached, an earlier load has run, and nothing is fetched
  // again.
  if (FindMonitorProfile(remembered)) return;
  // Every display the backend knows a profile for, and the control's own, which may have none.
  for (vl::gfx::MonitorId monitor : vl::gfx::KnownDisplays()) {
    // A monitor with no profile is cached from a default DisplayProfile, which gives a record
    // without a transform.
    AddMonitorProfile(monitor, vl::gfx::GetDisplayProfile(monitor).value_or(vl::gfx::DisplayProfile{}));
  }
  // The remembered monitor may not be among KnownDisplays. If it is, the duplicate check in
  // AddMonitorProfile makes this call do nothing.
  AddMonitorProfile(remembered, vl::gfx::GetDisplayProfile(remembered).value_or(vl::gfx::DisplayProfile{}));
}

void ClearMonitorProfiles() { Cache().clear(); }

std::uint8_t* GetColorScratchBuffer(std::size_t rowBytes, int rows) {
  // The buffer survives between calls and is released only when a larger one replaces it.
  static VLAPIEX::RegisteredBuffer* scratch = nullptr;
  if (rows <= 0) return nullptr;
  // For example, 12 bytes by 2 rows needs 24 bytes. The limit exists because the allocator takes
  // an int32 byte count.
  std::size_t needed = rowBytes * static_cast<std::size_t>(rows);
  if (needed > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return nullptr;
  // Any buffer at least as large as the request is handed back as it is, so the buffer never
  // shrinks.
  if (scratch && static_cast<std::size_t>(scratch->byteCount) >= needed) return scratch->buffer;
  // The old buffer is released before the new one is requested, so a failed allocation leaves no
  // buffer and the call returns null.
  VLAPIEX::FreeRegisteredBuffer(scratch);
  scratch = VLAPIEX::AllocateRegisteredBuffer(static_cast<std::int32_t>(needed));
  return scratch ? scratch->buffer : nullptr;
}
