// The standalone program as the filter window sees it: the strip of the application's open images, made into the
// window's panel, the switch to another image (its full image loaded, the values kept with the image left), the
// images handed over by a second start, and the host's name in the usage reports.
#pragma once

#include "filterui/window/filter_window_host.h"

class CImgBtnContainer;
class CStandalonePluginApplication;

class CStandaloneWindowHost : public CFilterWindowHost {
 public:
  explicit CStandaloneWindowHost(CStandalonePluginApplication& application) : application_(application) {}

  bool AddImageStrip(CFilterParamGroup* group) override;
  int32_t GetImageCount() override;
  int32_t GetCurrentImageIndex() override;
  int32_t GetStripSelection() override;
  bool IsStripIndexVisible(int32_t index) override;
  void PageStrip(bool forward) override;
  void UpdateStrip(bool recount) override;
  bool SelectImage(int32_t index) override;
  void AddDataProviders() override;
  std::u16string GetHostText() override { return u"standalone"; }
  bool HasOutputOptions() override { return false; }
  bool MakesNewOutputs() override { return false; }
  std::u16string GetColourModeText() override { return {}; }

 private:
  CStandalonePluginApplication& application_;
  // Owned by the window's panel, which goes before this host is asked again.
  CImgBtnContainer* strip_ = nullptr;
};
