// What a photo costs in memory, known from its header alone, and whether this machine can give it. A PNG of a few
// hundred kilobytes may declare 16384 x 16384 pixels, which take gigabytes to decode and more to retouch; refused
// before it is decoded, the photo is named with the reason, instead of the kernel ending the program half-way.
#pragma once

#include <cstdint>
#include <string>

// The bytes a photo of this many pixels takes at its peak (`decodedBitsPerPixel` as its decoder delivers it): with
// `retouched` while it is loaded at full size and retouched, without while it is decoded for a preview.
uint64_t EstimateImageMemory(uint64_t pixels, int decodedBitsPerPixel, bool retouched);

// Why such a photo cannot be loaded with the memory this machine can give now (vl::os::AvailableMemoryBytes), said
// of the photo: "needs about 2.5 GB of memory, and only 1.0 GB can be had now"; empty when it can.
std::u16string MemoryRefusal(uint64_t pixels, int decodedBitsPerPixel, bool retouched);

// Beyond this many pixels a file is refused before its pixels are decoded (a 16-bit image of this size already
// takes 1.5 GB); a few bytes of header must not make a program allocate without bound.
inline constexpr uint64_t kMaxImagePixels = uint64_t{1} << 28;
