// What the product filter window asks of the program that hosts it and that lives above it: the open images for
// the strip and the switch between them, the images a second start of the program handed over, and a short text
// that names the host in the usage reports. The standalone program implements it; without a host the window has
// no strip of images and reports an empty host text.
#pragma once

#include <cstdint>
#include <string>

class CImgBtnImageSource;

class CFilterWindowHost {
 public:
  virtual ~CFilterWindowHost() = default;
  // The open images as the strip shows them; not owned.
  virtual CImgBtnImageSource* GetImageSource() = 0;
  // Makes the image current, keeping the values of the one left with it.
  virtual void SelectImage(int32_t index) = 0;
  // Gives the images received since the last call their data providers.
  virtual void AddDataProviders() = 0;
  virtual std::u16string GetHostText() = 0;
};
