// Per-monitor colour correction of bitmaps: a cache from monitor to a transform from sRGB to that monitor's
// display profile (made once per monitor, never retried, kept until the process ends), the temporary transform
// of an image's embedded profile to sRGB, and the one scratch buffer that corrected rows go through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/gfx/color_transform.h"
#include "platform/gfx/display.h"

class CGenericControl;

struct MonitorProfileRecord {
  // Invalid when no transform could be made: bitmaps on the monitor are then drawn uncorrected.
  vl::gfx::ColorTransform transform;
  // The profile's name as the monitor reported it.
  std::string path;
};

// Makes the record's transform from sRGB to a display profile. True when a transform exists.
bool CreateProfileTransform(MonitorProfileRecord& record, const std::string& path,
                            std::span<const std::uint8_t> displayProfile);
// Makes the record's transform from an image's embedded profile to sRGB. True when a transform exists.
bool CreateEmbeddedProfileTransform(MonitorProfileRecord& record, std::span<const std::uint8_t> embeddedProfile);

// Adds a monitor to the cache with the transform to its profile; a monitor already cached is left alone, and a
// monitor whose profile cannot be used is cached without a transform (and not tried again).
void AddMonitorProfile(vl::gfx::MonitorId monitor, const vl::gfx::DisplayProfile& profile);
// The cached record of a monitor, or null.
const MonitorProfileRecord* FindMonitorProfile(vl::gfx::MonitorId monitor);
// Fills the cache for the monitors under a colour-managed control: nothing when the monitor remembered for the
// control is cached already.
void LoadMonitorProfiles(CGenericControl* control);
// Empties the cache (tests).
void ClearMonitorProfiles();

// A process-wide buffer of at least rowBytes x rows bytes, kept and grown, never shrunk; null when it cannot be
// had.
std::uint8_t* GetColorScratchBuffer(std::size_t rowBytes, int rows);
