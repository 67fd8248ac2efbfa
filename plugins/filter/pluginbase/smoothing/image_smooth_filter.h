// The common base of the smoothing and the enhancement processors: it carries nothing and marks the processors
// that share the parameter block SmoothFilterParams.
#pragma once

namespace VLAPIEX {

class CImageSmoothFilter {};

}  // namespace VLAPIEX
