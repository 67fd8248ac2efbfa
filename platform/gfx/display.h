// What the drawing layer knows about the screen: the logical DPI the toolkit scales its layout by and the ICC
// profile of each display, which the window backend supplies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vl::gfx {

// Logical pixels per inch: an override when one is set (tests use 96 and 144), else the desktop's setting as
// the window backend reported it, else 96.
int LogicalDpi();
void SetDesktopDpi(int dpi);         // 0 forgets it
void SetLogicalDpiOverride(int dpi); // 0 removes the override

// A display as the colour management sees it: an id chosen by the window backend and the display's ICC profile
// (empty when the display has none, which means no correction).
using MonitorId = std::int64_t;

struct DisplayProfile {
  std::string name;  // a file path or description, for diagnostics
  std::vector<std::uint8_t> icc;
};

// Called by the window backend whenever it learns a display's profile; an empty profile removes it. Thread-safe.
void SetDisplayProfile(MonitorId monitor, DisplayProfile profile);
std::optional<DisplayProfile> GetDisplayProfile(MonitorId monitor);
// Every display that has a profile, in increasing id order.
std::vector<MonitorId> KnownDisplays();

}  // namespace vl::gfx
