// CGenericDropDown: the toolkit's own drop-down. It sits in a row of its parent container with an optional caption
// label on the left and a square drop button on the right, and opens a list in a borderless pop-up window of its
// own (a CGenericDropDownDlg holding a CGenericDropDownTreeControl). The pop-up is sized to its rows within the
// work area of the owner's monitor, opening upwards when there is more room above. A choice in the list reaches
// the drop-down's OnListSelection; a click on an item also closes the list, keys and the wheel leave it open.
#pragma once

#include <memory>
#include <vector>

#include "controls/generic_container.h"
#include "controls/generic_dialog.h"
#include "controls/tree_control.h"

class CFilterLabel;
class CFilterParamGroup;
class CGenericDropDown;
class CMenuButton;

class CGenericDropDownTreeControl : public CTreeControl {
 public:
  CGenericDropDownTreeControl(CGenericContainer* parent, CGenericDropDown* dropDown);

  // Tells the drop-down, redraws it and, for a click on an item, closes the list.
  void OnSelectionChanged(bool byClick) override;
  // The pop-up grows or shrinks with the rows.
  void OnExpansionChanged() override;

 private:
  CGenericDropDown* dropDown_;
};

class CGenericDropDownDlg : public CGenericDialog {
 public:
  // The list exists from the start, so that items can be added before any window is made.
  CGenericDropDownDlg();

  CGenericDropDown* GetDropDown() const { return dropDown_; }
  // Set when the pop-up's window is made; it also marks that this happened.
  void SetDropDown(CGenericDropDown* dropDown) { dropDown_ = dropDown; }
  CGenericDropDownTreeControl* GetTree() const { return tree_; }
  // The list the drop-down makes with it; owned here until BuildContent links it into the body group.
  void SetTreeForConstruction(CGenericDropDownTreeControl* tree) { tree_ = tree; }
  ~CGenericDropDownDlg() override;

  void BuildContent() override;
  void CreateWindows(bool visible) override;
  void OnResizeRedraw() override;
  // Losing the activation closes the list unless the pop-up keeps it open; a click that caused it on the
  // drop-down itself must not open the list again.
  void OnActivate(bool active) override;
  bool OnKeyDown(uint32_t key) override;
  COLORREF GetBackgroundColor(ControlDraw& draw) override;
  bool PaintsBackground() override { return false; }

 private:
  // The group that holds the list, laid out over the whole client area.
  void LayoutList();

  CGenericDropDown* dropDown_ = nullptr;
  CGenericDropDownTreeControl* tree_ = nullptr;
  bool treeLinked_ = false;
  CFilterParamGroup* body_ = nullptr;
};

class CGenericDropDown : public CGenericContainer {
 public:
  // The label is made only for a non-empty text; the drop button and the label join the parent container. With
  // no owner dialog the parent's dialog owns the pop-up.
  CGenericDropDown(CGenericContainer* parent, const char16_t* text, CGenericDialog* ownerDialog = nullptr);
  ~CGenericDropDown() override;

  virtual void AddPopupContent(CFilterParamGroup* group) { (void)group; }
  virtual void AfterCreateWindows() {}
  virtual void ShowDropDown(bool open);
  // In screen pixels: sizes the pop-up to the rows, the requested width and the room above or below.
  virtual void PositionPopup(bool reposition, bool alignLeft);
  virtual void OnListSelection(CTreeItem* item, bool byClick) { (void)item, (void)byClick; }
  virtual int GetNameLineCount() { return 2; }
  virtual int GetNotesLineCount() { return 3; }
  // The drop-down's rectangle less the drop button.
  virtual void GetTextArea(RECT& rect);

  // Lays the row out again with the new width.
  void SetLabelWidth(int width);
  int GetLabelWidth() const { return labelWidth_; }
  int GetPopupWidth() const { return popupWidth_; }
  void SetPopupWidth(int width) { popupWidth_ = width; }
  int GetPopupMaxHeight() const { return popupMaxHeight_; }
  void SetPopupMaxHeight(int height) { popupMaxHeight_ = height; }
  bool IsOpen() const { return !closed_; }
  bool GetSuppressReopen() const { return suppressReopen_; }
  void SetSuppressReopen(bool suppress) { suppressReopen_ = suppress; }
  CGenericDialog* GetOwnerDialog();
  CGenericDropDownDlg& Popup() { return popup_; }
  CGenericDropDownTreeControl* GetTree() { return popup_.GetTree(); }
  CMenuButton* GetDropButton() const { return dropButton_; }
  CFilterLabel* GetLabel() const { return label_; }

  void SetRect(const RECT& rect) override;
  void CreateWindows(bool visible) override;
  void SetVisible(bool visible) override;
  void Enable(bool enabled) override;
  void Refresh() override;
  bool GetHot() override;
  void OnClick(POINT point) override;
  void OnLButtonUp(POINT point) override;
  bool OnKeyDown(uint32_t key) override;
  bool OnKeyUp(uint32_t key) override;
  void OnMouseWheel(POINT point, int delta) override;

 protected:
  // Joins a part (drop button, label, middle part) to the parent container, which then owns it; without a parent
  // the drop-down keeps it. Null when the parent refused it (it is then deleted).
  template <typename Part>
  Part* AdoptPart(Part* part) {
    if (CGenericContainer* parent = GetParent()) return static_cast<Part*>(parent->AddChild(part));
    unparentedParts_.emplace_back(part);
    return part;
  }

 private:
  CGenericDropDownDlg popup_;
  int popupWidth_ = 0;
  int popupMaxHeight_ = 2000;
  CMenuButton* dropButton_ = nullptr;
  CFilterLabel* label_ = nullptr;
  int labelWidth_ = 85;
  bool suppressReopen_ = false;
  CGenericDialog* ownerDialog_ = nullptr;
  bool closed_ = true;
  bool closing_ = false;
  // The row the drop-down was last given, label included.
  RECT fullRect_{};
  std::vector<std::unique_ptr<CGenericControl>> unparentedParts_;
};
