// displayPixels: draws a part of a module's pixel map into the module's drawing surface through the drawing
// layer's device context. Transparent pixels of a masked map show over a grey checkerboard.
#pragma once

#include <cstdint>
#include <string>

#include "hostapi/filter_record.h"

namespace vl::host {

// kHostNoError, or kHostBadParameters with `error` set for a pixel map or target the host cannot use.
std::int16_t DisplayPixels(const PixelMap* source, const HostRect32* sourceRect, std::int32_t destinationRow,
                           std::int32_t destinationColumn, void* platformContext, std::string& error);

}  // namespace vl::host
