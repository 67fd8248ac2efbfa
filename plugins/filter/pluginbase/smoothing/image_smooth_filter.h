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
  // Whether a full-size smoothing gives the pages of the source pyramid's first two coarser levels back as its
  // tiles pass them (a final render that no other render follows): the levels then read as zero, and the pyramid
  // must not be read again. Off by default.
  virtual void SetGivesLevelRowsBack(bool /*gives*/) {}
  // Whether a full-size smoothing gives the pages of a source tile's rows back, in whole huge pages, once the tile's
  // reconstruction has passed them (a final render whose source tiles are read again for any later stage): the
  // tile then reads as zero there. Off by default.
  virtual void SetGivesSourceRowsBack(bool /*gives*/) {}
};

}  // namespace VLAPIEX
