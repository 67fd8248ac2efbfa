// CCheckboxTreeControl: a tree with a check box in front of every row, bound to the row item's check state. A
// click on a box passes the new state down to the item's direct children and up through its ancestors (mixed
// when their children disagree). The boxes live from one row rebuild to the next; input is routed only to boxes
// of the current rows.
#pragma once

#include <vector>

#include "controls/filter_checkbox.h"
#include "controls/tree_control.h"

class CCheckboxTreeControl;

class CTreeFilterCheckbox : public CFilterCheckbox {
 public:
  CTreeFilterCheckbox(CCheckboxTreeControl* tree, CTreeItem* item);

  CTreeItem* GetItem() const { return item_; }
  // Carries the state the click wrote to the direct children and the ancestors, redraws the tree and tells it.
  void SyncValue() override;
  // The fill of the row the box sits on.
  COLORREF GetBackgroundColor(ControlDraw& draw) override;

 private:
  CCheckboxTreeControl* tree_;
  CTreeItem* item_;
};

class CCheckboxTreeControl : public CTreeControl {
 public:
  CCheckboxTreeControl(CGenericContainer* parent, const char16_t* text);
  ~CCheckboxTreeControl() override;

  virtual void OnCheckStateChanged() {}

  const std::vector<CTreeFilterCheckbox*>& Checkboxes() const { return checkboxes_; }
  // Places every box on its row at the current scroll position.
  void PositionCheckboxes();

  void PaintContent(ControlDraw& draw, int x, int y, int width, int height) override;
  void OnContentLButtonDown(POINT point, POINT contentPoint) override;
  void OnContentLButtonUp(POINT point, POINT contentPoint) override;
  void OnContentMouseMove(POINT point, POINT contentPoint) override;
  void OnContentLeave() override;
  void OnContentDoubleClick(POINT point, POINT contentPoint) override;
  void OnRowsRebuilt() override;
  int GetRowIndent(CTreeItem* item, int rowIndex) override;

 private:
  void DeleteCheckboxes();
  // The box under the content point, after the rows (and so the boxes) are brought up to date; null if none.
  CTreeFilterCheckbox* BoxAt(POINT contentPoint, POINT& windowPoint);

  std::vector<CTreeFilterCheckbox*> checkboxes_;
};
