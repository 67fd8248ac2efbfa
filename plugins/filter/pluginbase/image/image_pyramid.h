// The interface of an image pyramid: a base image plus successively halved levels on the same tile grid. Images
// and tiles walk their pyramid through GetLevelCount and GetLevel; the implementations live beside this file.
#pragma once

namespace VLAPIEX {

class CImage;

class CImagePyramid {
 public:
  virtual ~CImagePyramid() = default;
  // Destroys every level image held by the pyramid; the base image stays.
  virtual void Clear() = 0;
  // Number of level images, plus 1 when a base image is set.
  virtual int GetLevelCount() = 0;
  virtual int FixedOne() = 0;
  virtual void* FixedZeroA() = 0;
  // Level n (n >= 0): the base image for n = 0 when there is one; null at or above GetLevelCount.
  virtual CImage* GetLevel(int n) = 0;
  virtual void* FixedZeroB() = 0;
  virtual void UpdateLevels(bool onlyDirty, int fromLevel) = 0;
  virtual void BuildLevels() = 0;
  virtual void FixedNoOp() = 0;
  // Called by a level-0 image linked to this pyramid when it is destroyed: a pyramid whose base image it is drops
  // its pointer to it. Pyramids in turn clear their base image's link when they are destroyed, so neither side is
  // left pointing at the other, whichever goes first.
  virtual void ForgetBaseImage(CImage* /*image*/) {}
};

}  // namespace VLAPIEX
