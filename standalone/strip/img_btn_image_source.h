// What the strip of thumbnails needs of the program that has the open images: how many there are and which one is
// being edited, their names, thumbnails made from their loaded previews, the provider that draws an image's pixels
// on screen with its colour profile, and the background loading of the previews (CImageLoad). The standalone
// application implements it; the strip sits below the application and reaches it only through this interface.
#pragma once

#include <cstdint>
#include <string>

#include "standalone/strip/image_load.h"

class CImageDataProvider;

namespace VLAPIEX {
class CImage;
}

class CImgBtnImageSource : public CImageLoad {
 public:
  // The number of open images (records); image indexes run from 0 below it.
  virtual int32_t GetImageCount() const = 0;
  // The image the filter works on now.
  virtual int32_t GetCurrentImageIndex() const = 0;
  // The name the user knows the image by (its file name); empty for an index without an image.
  virtual std::u16string GetImageDisplayName(int32_t index) = 0;
  // Why the image cannot be opened, once a load has found out; empty while nothing is known against it.
  virtual std::u16string GetImageProblem(int32_t index) = 0;
  // A new view image of the image's loaded preview whose longer side fits size; the caller owns it. Null when the
  // preview is missing or too small to copy.
  virtual VLAPIEX::CImage* MakeThumbnail(int32_t index, int32_t size) = 0;
  // The provider that draws the image's display tiles (with the file's colour profile); null for none.
  virtual CImageDataProvider* GetThumbnailProvider(int32_t index) = 0;
};
