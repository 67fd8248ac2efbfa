// The common base of the smoothing and the enhancement processors: it marks the processors that share the parameter
// block SmoothFilterParams, and lets their owner say what becomes of a context's scratch between tiles.
#pragma once

namespace VLAPIEX {

class CImageSmoothFilter {
 public:
  virtual ~CImageSmoothFilter() = default;
  // Whether a context gives its scratch pages back to the system once the controller has no tile left for it in
  // the current stage (a final render that no other render follows), or keeps them for the next stage or pass
  // (the default: a preview's passes reuse them without page faults).
  virtual void SetReleasesContextMemory(bool /*releases*/) {}
};

}  // namespace VLAPIEX
