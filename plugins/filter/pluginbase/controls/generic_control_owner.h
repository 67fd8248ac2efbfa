// What a control asks of the dialog that holds it: to be listed among its controls, to take and give up the mouse
// capture, the dialog itself as a control (its tooltip window, its application, the parent of native children),
// and the DPI factors the dialog was shown at. The dialog implements it and each control reaches it through its
// parents, so a control needs no dialog code.
#pragma once

#include "controls/dpi_scale.h"

class CGenericControl;

class CGenericControlOwner {
 public:
  virtual ~CGenericControlOwner() = default;
  virtual CGenericControl* GetOwnerControl() = 0;
  virtual void AddControl(CGenericControl* control) = 0;
  virtual CGenericControl* GetCapturedControl() = 0;
  virtual void SetCapturedControl(CGenericControl* control) = 0;
  virtual DpiScale GetDpiScale() = 0;
};
