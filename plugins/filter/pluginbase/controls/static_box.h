// CStaticBox: an owner-drawn box that paints its background and, when it has one, a themed image; its text is
// its tooltip.
#pragma once

#include "controls/generic_control.h"

class CStaticBox : public CGenericControl {
 public:
  CStaticBox(CGenericContainer* parent, const char16_t* text);

  int GetImageKey() const { return imageKey_; }
  void SetImageKey(int key) { imageKey_ = key; }

  const NativeClass* GetNativeClass() override;
  void Paint(ControlDraw& draw) override;

 protected:
  int imageKey_ = 0;
};
