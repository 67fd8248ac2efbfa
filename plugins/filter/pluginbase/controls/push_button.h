// Push buttons: CPushButton with the default-button mark, the image-only button, the OK and Cancel buttons that
// close their dialog, and the small drop button of a drop-down that forwards its input to the drop-down.
#pragma once

#include "controls/generic_button.h"

class CPushButton : public CGenericButton {
 public:
  // Centres its text (style value 1).
  CPushButton(CGenericContainer* parent, const char16_t* text);

  virtual bool IsDefault() { return default_; }
  virtual void SetDefault(bool isDefault) { default_ = isDefault; }
  virtual int GetIntegerProperty() { return integerProperty_; }
  virtual void SetIntegerProperty(int value) { integerProperty_ = value; }

  // A default button without the focus draws a softer focus ring.
  COLORREF GetFocusColor(ControlDraw& draw) override;
  bool DrawsFocus() override;

 private:
  bool default_ = false;
  int integerProperty_ = 0;
  void* reserved_ = nullptr;
};

class CImagePushButton : public CGenericButton {
 public:
  CImagePushButton(CGenericContainer* parent, const char16_t* text) : CGenericButton(parent, text) {}
};

class COKButton : public CPushButton {
 public:
  COKButton(CGenericContainer* parent, const char16_t* text) : CPushButton(parent, text) {}
  // Closes the dialog with 1 when it accepts OK.
  void OnClick(POINT point) override;
};

class CCancelButton : public CPushButton {
 public:
  CCancelButton(CGenericContainer* parent, const char16_t* text) : CPushButton(parent, text) {}
  // Closes the dialog with 2 when it accepts Cancel.
  void OnClick(POINT point) override;
};

class CMenuButton : public CPushButton {
 public:
  CMenuButton(CGenericContainer* parent, const char16_t* text, CGenericControl* owner);

  // The owner places it: layouts cannot.
  void SetRect(const RECT& rect) override;
  bool IsTabStop() override { return true; }
  void OnClick(POINT point) override;
  bool OnKeyDown(uint32_t key) override;
  bool OnKeyUp(uint32_t key) override;
  void OnLButtonDown(POINT point) override;
  void OnLButtonUp(POINT point) override;
  void OnMouseWheel(POINT point, int delta) override;
  void Paint(ControlDraw& draw) override;

  // The square at the right end of the owner's rectangle.
  void PlaceAtOwnerRight();
  CGenericControl* GetOwner() const { return owner_; }

 private:
  CGenericControl* owner_;
};
