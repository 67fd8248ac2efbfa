// The progress bar of the window layer, the window class "msctls_progress32": a range of 16-bit values and a
// position inside it, drawn as a bar filled from the left in proportion.
#pragma once

#include <cstdint>

#include "platform/ui/window.h"

namespace vl::ui {

inline constexpr char16_t kProgressClassName[] = u"msctls_progress32";

// lParam: the minimum in the low and the maximum in the high 16 bits; returns the previous range packed so.
inline constexpr uint32_t PBM_SETRANGE = WM_USER + 1;
// wParam: the position, kept inside the range; returns the previous position.
inline constexpr uint32_t PBM_SETPOS = WM_USER + 2;
// wParam true: the minimum, false: the maximum.
inline constexpr uint32_t PBM_GETRANGE = WM_USER + 7;
inline constexpr uint32_t PBM_GETPOS = WM_USER + 8;

}  // namespace vl::ui
