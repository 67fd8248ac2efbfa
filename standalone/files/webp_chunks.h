// What the program reads itself of a WebP file: whether its picture is coded losslessly (a VP8L chunk), so that
// it is written back losslessly, and its Exif block, whose orientation FreeImage neither applies nor writes back.
#pragma once

#include <cstdio>

#include "standalone/files/exif_block.h"

// Walks the RIFF chunks; false when the file is no WebP or a chunk runs past its end.
bool ReadWebpChunks(std::FILE* file, bool& lossless, CExifBlock& exif);
