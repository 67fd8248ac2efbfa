// CTreeControl: the toolkit's list and tree view. It shows a hierarchy of CTreeItem nodes as 20 px rows with
// expand triangles and indentation (or, in the grid layout, as cells in groups), keeps the visible rows in a cache
// that structural changes invalidate, selects with mouse, keyboard and wheel, answers a tooltip per row, edits an
// item's texts in place with a CTreeControlEditBox and lets a CTreeItemDrawer draw rows. Selection reacts to the
// button's release, not its press.
#pragma once

#include <string>
#include <vector>

#include "controls/scrollable_view.h"
#include "controls/text_box.h"
#include "controls/tree_item.h"

inline constexpr int kTreeRowHeight = 20;
// Indentation per depth level and the width of the expand triangle's box.
inline constexpr int kTreeIndent = 20;
inline constexpr int kTreeSecondTextEditHeight = 60;

class CTreeControlEditBox : public CTextBox {
 public:
  CTreeControlEditBox(CGenericContainer* parent, CTreeControl* tree);

  // Copies the window text into a buffer of `capacity` characters: at most capacity - 1 of them and the
  // terminator; nothing for a capacity below 1. Returns the characters copied.
  int ReadText(char16_t* buffer, int capacity);
  // The whole window text.
  std::u16string ReadText();

  // Enter (with or without Ctrl) commits, Escape cancels; every other key goes on to the edit window.
  bool OnKeyDown(uint32_t key) override;
  // Losing the focus commits.
  void OnFocusChanged(bool gained) override;

 private:
  CTreeControl* tree_;
};

struct TreeRow {
  CTreeItem* item = nullptr;
  int depth = 0;
  int top = 0;
  int bottom = 0;
  int indent = 0;
};

// A visible row with the view's scroll position and size: what placing something over the row needs.
struct TreeRowPlace {
  const TreeRow* row = nullptr;  // null when the item has no visible row
  int index = -1;
  int scrollX = 0;
  int scrollY = 0;
  int viewWidth = 0;
  int viewHeight = 0;
};

class CTreeControl : public CScrollableView, public CTreeItemOwner {
 public:
  CTreeControl(CGenericContainer* parent, const char16_t* text, bool fitWidth, bool gridLayout);
  ~CTreeControl() override;

  // Hooks, empty or the default answer here.
  virtual void OnSelectionChanged(bool byClick) { (void)byClick; }
  virtual void OnExpansionChanged() {}
  virtual void OnItemActivated() {}
  virtual void OnRowsRebuilt() {}
  virtual bool CanAcceptEdit(int field) {
    (void)field;
    return true;
  }
  virtual int GetRowIndent(CTreeItem* item, int rowIndex) {
    (void)item, (void)rowIndex;
    return 0;
  }
  virtual int GetItemFont(CTreeItem* item) {
    (void)item;
    return 3;
  }

  CTreeItem& Root() { return root_; }
  CTreeItem* GetSelectedItem() const { return selected_; }
  CTreeItem* GetHotItem() const { return hot_; }
  // Stores the selection, tells OnSelectionChanged(byClick) when notify is set and redraws when it changed; it
  // does not scroll.
  void SelectItem(CTreeItem* item, bool notify, bool byClick);
  // direction 0 previous, 1 next, 2 first, 3 last, negative: keep; only selectable rows are chosen.
  void MoveSelection(int direction, bool notify, bool byClick);
  // Null: the selected item.
  void EnsureVisible(CTreeItem* item);
  void BuildVisibleRows();
  void InvalidateRows() override;
  void UpdateLayout();
  void Layout(int width);
  int GetVisibleRowIndex(CTreeItem* item);
  void CollectItems(std::vector<TreeRow>& rows, CTreeItem* parent, int depth);
  CTreeItem* HitTestItem(POINT contentPoint, int* cellIndex, int* groupIndex);
  // Opens the edit box on the selected item's text (0) or second text (1); false when nothing is selected or an
  // edit is open.
  bool BeginEdit(int field);
  void EndEdit(bool cancel);
  // Called before the children of `item` are deleted: an edit or a selection among them is dropped.
  void ForgetItemsBelow(CTreeItem* item) override;

  const std::vector<TreeRow>& Rows() const { return rows_; }
  bool AreRowsValid() const { return rowsValid_; }
  bool IsFitWidth() const { return fitWidth_; }
  bool IsGridLayout() const { return gridLayout_; }
  int GetEditField() const { return editField_; }
  CTreeControlEditBox* GetEditBox() const { return editBox_; }
  // The tooltip area of a row: the row under the point, else the control's rectangle.
  void CopyRect(POINT point, RECT& rect);
  using CGenericControl::CopyRect;

  COLORREF GetBackgroundColor(ControlDraw& draw) override;
  void CreateWindows(bool visible) override;
  void SetRect(const RECT& rect) override;
  void OnMouseWheel(POINT point, int delta) override;
  void OnStep(POINT point, int amount) override;
  bool OnKeyDown(uint32_t key) override;
  bool IsTabStop() override { return true; }
  bool IsColorManaged() override { return true; }
  void PaintContent(ControlDraw& draw, int x, int y, int width, int height) override;
  void OnContentLButtonUp(POINT point, POINT contentPoint) override;
  void OnContentMouseMove(POINT point, POINT contentPoint) override;
  void OnContentLeave() override;
  void OnContentDoubleClick(POINT point, POINT contentPoint) override;

 private:
  // The place of the item's row; no row for a null item or one that is not visible.
  TreeRowPlace PlaceOfRow(CTreeItem* item);
  void MeasureRow(CTreeItem* item, int available, int& width, int& height);
  void LayoutGrid();
  void PaintGrid(ControlDraw& draw, int x0, int y0, int width, int height);
  void ToggleExpanded(CTreeItem* item);
  bool HasGroups();

  std::vector<TreeRow> rows_;
  CTreeItem root_;
  CTreeItem* selected_ = nullptr;
  CTreeItem* hot_ = nullptr;
  bool fitWidth_;
  bool gridLayout_;
  std::vector<int> cellWidths_;
  std::vector<int> cellHeights_;
  std::vector<int> groupTops_;
  bool rowsValid_ = false;
  CTreeControlEditBox* editBox_ = nullptr;
  int editField_ = -1;
};
