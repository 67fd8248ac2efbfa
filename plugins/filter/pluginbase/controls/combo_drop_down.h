// CComboDropDown: a drop-down that shows its chosen item on a push button between the label and the drop button
// (two spaces, then the item's text, or the default text while nothing is chosen). A click on that button opens
// the list like the drop button.
#pragma once

#include <string>

#include "controls/generic_drop_down.h"
#include "controls/push_button.h"

class CComboDropDown;

class CSelectionButton : public CPushButton {
 public:
  CSelectionButton(CGenericContainer* parent, CComboDropDown* owner);

  virtual const std::u16string& GetDefaultText() { return defaultText_; }
  virtual std::u16string& DefaultTextRef() { return defaultText_; }
  virtual void SetDefaultText(const std::u16string& text) { defaultText_ = text; }

  // Two spaces and the chosen item's text, or the default text; then a redraw.
  void UpdateText();

  // Only the combo places it.
  void SetRect(const RECT& rect) override;
  bool IsTabStop() override { return true; }
  void OnLButtonDown(POINT point) override;
  void OnLButtonUp(POINT point) override;
  void OnClick(POINT point) override;
  void OnMouseWheel(POINT point, int delta) override;
  bool OnKeyDown(uint32_t key) override;
  bool OnKeyUp(uint32_t key) override;
  // The push-button face inset by the padding; with frame kind 4 joined to the drop button, the text a pixel
  // lower.
  void Paint(ControlDraw& draw) override;

 private:
  std::u16string defaultText_;
  CComboDropDown* owner_;
};

class CComboDropDown : public CGenericDropDown {
 public:
  CComboDropDown(CGenericContainer* parent, const char16_t* text, CGenericDialog* ownerDialog = nullptr);

  CSelectionButton* GetSelectionButton() const { return selectionButton_; }

  void OnListSelection(CTreeItem* item, bool byClick) override;
  void SetRect(const RECT& rect) override;
  void SetVisible(bool visible) override;
  void Enable(bool enabled) override;
  void Refresh() override;
  void SetFocus() override;
  bool GetHot() override;

 private:
  CSelectionButton* selectionButton_ = nullptr;
};
