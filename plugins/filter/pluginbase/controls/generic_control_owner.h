// What a control asks of the dialog that holds it: to be listed among its controls, to take and give up the mouse
// capture, and the dialog itself as a control (its tooltip window, its application, the parent of native
// children). The dialog implements it and each control reaches it through its parents, so a control needs no
// dialog code.
#pragma once

class CGenericControl;

class CGenericControlOwner {
 public:
  virtual ~CGenericControlOwner() = default;
  virtual CGenericControl* GetOwnerControl() = 0;
  virtual void AddControl(CGenericControl* control) = 0;
  virtual CGenericControl* GetCapturedControl() = 0;
  virtual void SetCapturedControl(CGenericControl* control) = 0;
};
