// The factory of the enhancements processor, apart from its kernels: the image engine picks its member through it.
#pragma once

#include <cstdint>

#include "processing/image_processor.h"

namespace VLAPIEX {

// Picks the member: a 16-bit source (type 2) gets the 16-bit one at any scale shift; any other source chooses by
// scale shift: 0 the 8-bit RGB(A) one, 1 the working-space one with 128-pixel blocks, any other the one with
// 64-pixel blocks. Null when the allocation fails. The caller owns the result.
CImageProcessor* CreateEnhancementsProcessor(int32_t imageTypeCode, bool hasAlpha, int32_t scaleShift);

}  // namespace VLAPIEX
