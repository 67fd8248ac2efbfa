// The standalone program as the filter window sees it: the open images of the application for the strip, the
// switch to another image (its full image loaded, the values kept with the image left), the images handed over by
// a second start, and the host's name in the usage reports.
#pragma once

#include "filterui/window/filter_window_host.h"

class CStandalonePluginApplication;

class CStandaloneWindowHost : public CFilterWindowHost {
 public:
  explicit CStandaloneWindowHost(CStandalonePluginApplication& application) : application_(application) {}

  CImgBtnImageSource* GetImageSource() override;
  void SelectImage(int32_t index) override;
  void AddDataProviders() override;
  std::u16string GetHostText() override { return u"standalone"; }

 private:
  CStandalonePluginApplication& application_;
};
