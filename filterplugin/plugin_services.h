// What the filter module installs for one host call: the product's services with the filter plug-in's usage
// log, and its side of the filter window, which has no strip of open images but the output options (the result
// into the layer, onto a new layer, the skin mask into the transparency).
#pragma once

#include "filterui/window/product_services.h"

namespace velourette {

class CPluginWindowHost : public CFilterWindowHost {
 public:
  explicit CPluginWindowHost(CApplication& application) : application_(application) {}

  bool AddImageStrip(CFilterParamGroup*) override { return false; }
  int32_t GetImageCount() override { return 1; }
  int32_t GetCurrentImageIndex() override { return 0; }
  int32_t GetStripSelection() override { return 0; }
  bool IsStripIndexVisible(int32_t) override { return false; }
  void PageStrip(bool) override {}
  void UpdateStrip(bool) override {}
  bool SelectImage(int32_t) override { return false; }
  void AddDataProviders() override {}
  std::u16string GetHostText() override { return u"plugin"; }
  bool HasOutputOptions() override { return true; }
  bool MakesNewOutputs() override;
  std::u16string GetColourModeText() override;

 private:
  CApplication& application_;
};

class CPluginFilterServices : public CProductFilterServices {
 public:
  CPluginFilterServices() : CProductFilterServices(false) {}

 protected:
  std::unique_ptr<CFilterWindowHost> MakeWindowHost(CApplication& application) override {
    return std::make_unique<CPluginWindowHost>(application);
  }
};

}  // namespace velourette
