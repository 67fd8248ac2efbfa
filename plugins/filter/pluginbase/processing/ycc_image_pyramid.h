// The holder of the luminance/chroma pyramid of the filter's source image: the source is level 0 and every
// further level a luminance/chroma image of about half the size of the one before (four channels when the source
// has alpha). The retouching pipeline builds it once per source and walks it through GetLevelCount and GetLevel.
#pragma once

#include <cstdint>
#include <memory>

#include "image/generic_image.h"
#include "processing/image_pyramid_info.h"
#include "processing/tile_kinds.h"

namespace VLAPIEX {

using CYCC16LevelImage = CGenericImage<CPlainTile<YCC16Info>>;
using CYCCT16LevelImage = CGenericImage<CPlainTile<YCCT16Info>>;

class CYCCImagePyramid {
 public:
  using PyramidType = CImagePyramidInfo<CYCC16LevelImage>;

  CYCCImagePyramid();
  virtual ~CYCCImagePyramid();
  CYCCImagePyramid(const CYCCImagePyramid&) = delete;
  CYCCImagePyramid& operator=(const CYCCImagePyramid&) = delete;

  // (Re)builds the pyramid. With useSource, an RGB8, RGBA8, RGB16 or RGBA16 source in plain typed tiles becomes
  // level 0 and levels 1 .. levelCount - 1 are averaged from it, the first four on worker threads; any other
  // source leaves the pyramid as it was. Without useSource, level 0 is a luminance/chroma copy of the source.
  void Build(CImage* source, int levelCount, bool useSource, bool nearest);
  // Build in two steps, for a caller that fills the levels on another thread while it works on the source: Lay
  // makes the levels with their layouts (and, with useSource, makes the source level 0) without their pixels;
  // FillLevels averages them. Nothing may read a level's pixels until FillLevels has returned.
  void Lay(CImage* source, int levelCount, bool nearest);
  void FillLevels();

  PyramidType* GetPyramid() const { return pyramid_.get(); }

 private:
  std::unique_ptr<PyramidType> pyramid_;
  bool laid_ = false;  // the last Lay took the source: FillLevels has levels to fill
};

}  // namespace VLAPIEX
