// A file's or an encoded picture's bytes in the system's pixel memory: large blocks on huge pages, and a resize
// that leaves the new bytes for the caller to fill instead of clearing them first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/os/zeroed_memory.h"

using CPixelBytes = std::vector<uint8_t, vl::os::PixelAllocator<uint8_t>>;

// The whole file that `stream` reads (a JPEG taken by the fast path, TIFF bytes from no file); false when it is
// empty, cannot be read or is larger than any photograph's file (1 GB).
bool ReadWholeStream(std::FILE* stream, CPixelBytes& bytes);
