// The colour profile of a PNG file's iCCP chunk, which FreeImage's decoder leaves unread: the program and the host
// both hand it on with the retouched pixels, so that a wide-gamut photo keeps its colours. And whether the file's
// header says grey, which FreeImage's decoder turns into colour where the picture has alpha.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

// The profile of an iCCP chunk's data: a name of 1 to 79 characters, its terminator, compression method 0 and a
// zlib stream. Empty when the data is not that, or when it inflates beyond any real profile's size.
std::vector<uint8_t> InflatePngProfile(std::span<const uint8_t> chunkData);

// The profile of the file's first iCCP chunk; empty when the file is no PNG whose chunks fit in it, or when it holds
// no such chunk or one that is not a profile.
std::vector<uint8_t> ReadPngProfile(std::FILE* file);

// Whether the header of the PNG file says grey, with or without alpha; false for a file that is no PNG.
bool ReadPngGrey(std::FILE* file);
