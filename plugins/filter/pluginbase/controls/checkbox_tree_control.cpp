// Check-box trees: one box per row, routing of the mouse to the boxes, and the propagation of check states.
#include "controls/checkbox_tree_control.h"

#include "controls/control_draw.h"

// The box is made under the tree's own parent, with no label, and reads and writes the item's
// check-state storage directly, so the item always holds the box's state.
CTreeFilterCheckbox::CTreeFilterCheckbox(CCheckboxTreeControl* tree, CTreeItem* item)
    : CFilterCheckbox(tree->GetParent(), u"", item->CheckStateStorage()), tree_(tree), item_(item) {}

// Runs after the click has stored the new state in the item; only direct children are set, so
// grandchildren keep their own states.
void CTreeFilterCheckbox::SyncValue() {
  const int32_t state = item_->GetCheckState();
  for (CTreeItem& child : item_->Children()) child.SetCheckState(state);
  // The root is never changed.
  for (CTreeItem* ancestor = item_->GetParent(); ancestor && ancestor->GetParent(); ancestor = ancestor->GetParent()) {
    // Each ancestor is recomputed from its children, nearest first, so every level sees the levels
    // below already updated. Example: One 0 and Two 1 clear both flags, so Group becomes -1
    // (mixed).
    bool allOff = true;
    bool allOn = true;
    for (CTreeItem& child : ancestor->Children()) {
      if (child.GetCheckState() != 0) allOff = false;
      if (child.GetCheckState() != 1) allOn = false;
    }
    ancestor->SetCheckState(allOff ? 0 : allOn ? 1 : -1);
  }
  // Redraw before notifying, so a handler that reads or paints the tree sees the new states.
  tree_->Invalidate(true, false);
  tree_->OnCheckStateChanged();
}

// Selection wins over hot: the selected row's fill is darkened four times, the hot row's is a
// blend of the once-darkened and the plain fill at 0.3.
COLORREF CTreeFilterCheckbox::GetBackgroundColor(ControlDraw& draw) {
  const COLORREF background = tree_->GetBackgroundColor(draw);
  if (tree_->GetSelectedItem() == item_) return draw.Darken(draw.Darken(draw.Darken(draw.Darken(background))));
  if (tree_->GetHotItem() == item_) return draw.Blend(draw.Darken(background), background, 0.3f);
  return background;
}

CCheckboxTreeControl::CCheckboxTreeControl(CGenericContainer* parent, const char16_t* text)
    : CTreeControl(parent, text, true, false) {}

// The tree owns its boxes and deletes them with itself.
CCheckboxTreeControl::~CCheckboxTreeControl() { DeleteCheckboxes(); }

void CCheckboxTreeControl::DeleteCheckboxes() {
  for (CTreeFilterCheckbox* box : checkboxes_) delete box;
  checkboxes_.clear();
}

// The same indent for every row; the depth shows only in where PositionCheckboxes puts each box.
int CCheckboxTreeControl::GetRowIndent(CTreeItem*, int) { return kTreeIndent; }

// Old boxes go first because their items may already be freed; one new box per row, in row order,
// so box i belongs to row i.
void CCheckboxTreeControl::OnRowsRebuilt() {
  DeleteCheckboxes();
  for (const TreeRow& row : Rows()) checkboxes_.push_back(new CTreeFilterCheckbox(this, row.item));
  PositionCheckboxes();
}

// Maps each row to window coordinates: x = paint left + (depth + 1) indents − horizontal scroll, y
// = paint top + row top − vertical scroll, centred in the row height. With indent 20, row height
// 20 and a 16 px box, unscrolled row 1 at depth 1 gets left 40, top 22.
void CCheckboxTreeControl::PositionCheckboxes() {
  const RECT paint = GetPaintRect();
  int x0 = 0;
  int y0 = 0;
  GetScrollPos(x0, y0);
  const std::vector<TreeRow>& rows = Rows();
  // Only indices present in both lists are placed; any surplus box keeps its old rectangle.
  for (size_t i = 0; i < checkboxes_.size() && i < rows.size(); ++i) {
    CTreeFilterCheckbox* box = checkboxes_[i];
    const int size = box->GetHeight();
    const int left = paint.left + (rows[i].depth + 1) * kTreeIndent - x0;
    const int top = paint.top + rows[i].top - y0 + (kTreeRowHeight - size) / 2;
    box->SetRect(RECT{left, top, left + size, top + size});
  }
}

// Rows first, then the boxes on top, placed for the current scroll; only boxes that overlap the
// paint rectangle vertically (edges included) are painted.
void CCheckboxTreeControl::PaintContent(ControlDraw& draw, int x, int y, int width, int height) {
  CTreeControl::PaintContent(draw, x, y, width, height);
  PositionCheckboxes();
  const RECT paint = GetPaintRect();
  for (CTreeFilterCheckbox* box : checkboxes_) {
    const RECT square = box->GetRect();
    if (square.bottom >= paint.top && square.top <= paint.bottom) box->Paint(draw);
  }
}

CTreeFilterCheckbox* CCheckboxTreeControl::BoxAt(POINT contentPoint, POINT& windowPoint) {
  // Rows deleted since the last rebuild leave boxes bound to freed items: rebuild before any box is touched.
  BuildVisibleRows();
  PositionCheckboxes();
  const RECT paint = GetPaintRect();
  int x0 = 0;
  int y0 = 0;
  GetScrollPos(x0, y0);
  // The inverse of the mapping in PositionCheckboxes, so the point can be tested against the
  // boxes' rectangles. The first box that contains it wins.
  windowPoint = POINT{contentPoint.x - x0 + paint.left, contentPoint.y - y0 + paint.top};
  for (CTreeFilterCheckbox* box : checkboxes_) {
    if (box->ContainsPoint(windowPoint)) return box;
  }
  return nullptr;
}

// A press reaches only a box; a press beside the boxes is not passed to the tree.
void CCheckboxTreeControl::OnContentLButtonDown(POINT, POINT contentPoint) {
  POINT windowPoint{};
  if (CTreeFilterCheckbox* box = BoxAt(contentPoint, windowPoint)) box->OnLButtonDown(windowPoint);
}

// Beside a box the release goes to the tree, which is where a row gets selected.
void CCheckboxTreeControl::OnContentLButtonUp(POINT point, POINT contentPoint) {
  POINT windowPoint{};
  if (CTreeFilterCheckbox* box = BoxAt(contentPoint, windowPoint)) {
    box->OnLButtonUp(windowPoint);
    return;
  }
  CTreeControl::OnContentLButtonUp(point, contentPoint);
}

// Over a box the move stays with the box and the tree does not see it.
void CCheckboxTreeControl::OnContentMouseMove(POINT point, POINT contentPoint) {
  POINT windowPoint{};
  if (CTreeFilterCheckbox* box = BoxAt(contentPoint, windowPoint)) {
    box->OnMouseMove(windowPoint);
    return;
  }
  CTreeControl::OnContentMouseMove(point, contentPoint);
}

void CCheckboxTreeControl::OnContentLeave() { CTreeControl::OnContentLeave(); }

void CCheckboxTreeControl::OnContentDoubleClick(POINT point, POINT contentPoint) {
  POINT windowPoint{};
  if (CTreeFilterCheckbox* box = BoxAt(contentPoint, windowPoint)) {
    box->OnDoubleClick(windowPoint);
    return;
  }
  CTreeControl::OnContentDoubleClick(point, contentPoint);
}
