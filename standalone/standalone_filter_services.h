// The windows the filter asks for in the standalone program: the product's filter window over the open images
// with the program's strip, and the Preferences dialog with the batch settings, which only this program has.
#pragma once

#include "filterui/window/product_services.h"

class CStandaloneFilterServices : public CProductFilterServices {
 public:
  CStandaloneFilterServices() : CProductFilterServices(true) {}

 protected:
  std::unique_ptr<CFilterWindowHost> MakeWindowHost(CApplication& application) override;
};
