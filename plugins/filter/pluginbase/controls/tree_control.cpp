// Tree controls: the row cache and layout, painting, selection by mouse, keys and wheel, tooltips and the grid
// layout. In-place editing lives in tree_control_edit.cpp.
#include "controls/tree_control.h"

#include <algorithm>

#include "controls/control_draw.h"
#include "controls/native_window.h"
#include "controls/win_control_dc.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window.h"

// root_ is a hidden item whose children are the top-level rows. The edit box takes the tree's
// parent as its own parent, so it is a sibling control laid over the tree by BeginEdit.
CTreeControl::CTreeControl(CGenericContainer* parent, const char16_t* text, bool fitWidth, bool gridLayout)
    : CScrollableView(parent, text),
      root_(this, nullptr, u"", 0),
      fitWidth_(fitWidth),
      gridLayout_(gridLayout),
      editBox_(new CTreeControlEditBox(parent, this)) {
  // The box stays hidden until BeginEdit places it over a row.
  editBox_->SetVisible(false);
}

CTreeControl::~CTreeControl() {
  // The tree holds the edit box by raw pointer and deletes it itself. Null afterwards, so later
  // code that checks the pointer finds no box.
  delete editBox_;
  editBox_ = nullptr;
  // The items may not mark rows of a tree that is going away.
  selected_ = hot_ = nullptr;
  // Empties the item tree before the row cache; rows_ holds raw pointers into these items and is
  // cleared right after.
  root_.Children().clear();
  rows_.clear();
}

COLORREF CTreeControl::GetBackgroundColor(ControlDraw& draw) { return draw.PaletteColor4(); }

void CTreeControl::CreateWindows(bool visible) {
  CScrollableView::CreateWindows(visible);
  // The box gets its native window here but stays hidden; SetVisible(false) is repeated so its
  // state matches the new window.
  editBox_->CreateWindows(false);
  editBox_->SetVisible(false);
}

void CTreeControl::SetRect(const RECT& rect) {
  CScrollableView::SetRect(rect);
  // Only the fit-width list wraps second texts at the view's width, so only it needs a new layout
  // on resize. Grid and free-width layouts do not depend on the width.
  if (fitWidth_ && !gridLayout_) UpdateLayout();
}

void CTreeControl::InvalidateRows() {
  // Only marks the cache stale; the next BuildVisibleRows rebuilds it. hot_ is dropped because the
  // hovered item may no longer have a row.
  rowsValid_ = false;
  hot_ = nullptr;
}

void CTreeControl::ForgetItemsBelow(CTreeItem* item) {
  // Only a selection strictly below `item` is dropped; `item` itself stays selected. An open edit
  // is cancelled first, because committing it would write into selected_. `item` is only
  // dereferenced when something else is selected.
  if (selected_ && selected_ != item && item->Contains(selected_)) {
    if (editField_ != -1) EndEdit(true);
    SelectItem(nullptr, false, false);
  }
  hot_ = nullptr;
}

// Depth first: each child, then, if it is expanded, its own rows one level deeper; collapsed
// subtrees add nothing. Example: A (expanded, with B and C), then D gives A 0, B 1, C 1, D 0.
void CTreeControl::CollectItems(std::vector<TreeRow>& rows, CTreeItem* parent, int depth) {
  for (CTreeItem& child : parent->Children()) {
    rows.push_back(TreeRow{&child, depth, 0, 0, 0});
    if (child.IsExpanded()) CollectItems(rows, &child, depth + 1);
  }
}

// Only the first top-level item is checked. When it has children, every top-level item is handled
// as a group.
bool CTreeControl::HasGroups() {
  CTreeItem* first = root_.GetChild(0);
  return first && first->HasChildren();
}

void CTreeControl::BuildVisibleRows() {
  if (rowsValid_) return;
  rows_.clear();
  // List: the expanded tree. Grouped grid: one row per cell at depth 1, for collapsed groups too,
  // and no rows for the headers. Plain grid: one row per top-level item.
  if (!gridLayout_) {
    CollectItems(rows_, &root_, 0);
  } else if (HasGroups()) {
    for (CTreeItem& group : root_.Children()) {
      for (CTreeItem& cell : group.Children()) rows_.push_back(TreeRow{&cell, 1, 0, 0, 0});
    }
  } else {
    for (CTreeItem& cell : root_.Children()) rows_.push_back(TreeRow{&cell, 0, 0, 0, 0});
  }
  // Set before UpdateLayout, because Layout calls BuildVisibleRows again. With the flag still
  // false that call would rebuild and recurse.
  rowsValid_ = true;
  UpdateLayout();
  // The hook runs after both the rows and their positions are fresh.
  OnRowsRebuilt();
}

void CTreeControl::MeasureRow(CTreeItem* item, int available, int& width, int& height) {
  // A drawer measures the whole row itself, including any second text.
  if (CTreeItemDrawer* drawer = item->GetDrawer()) {
    width = height = 0;
    drawer->Measure(this, item, available, width, height);
    return;
  }
  int textWidth = 0;
  int textHeight = kTreeRowHeight;
  DrawTextInFont(this, item->GetText(), GetItemFont(item), textWidth, textHeight, false);
  width = textWidth;
  // The main text's measured height is not used: the first line is always kTreeRowHeight tall.
  // Only the width comes from the text.
  height = kTreeRowHeight;
  if (!item->GetSecondText().empty()) {
    const bool wrap = available >= 0;
    int noteWidth = wrap ? available : 0;
    int noteHeight = 0;
    // The second text uses font 7. With available ≥ 0 it wraps at that width; with -1 it is
    // measured on one line. Example: a note wrapped to 28 px makes the row 20+28+4 = 52 tall.
    DrawTextInFont(this, item->GetSecondText(), 7, noteWidth, noteHeight, wrap);
    height += noteHeight + 4;
    width = std::max(width, noteWidth);
  }
}

void CTreeControl::Layout(int width) {
  BuildVisibleRows();
  if (gridLayout_) {
    LayoutGrid();
    return;
  }
  // Fit width: the content is exactly the view's width. Otherwise it grows to the widest row,
  // starting from 0.
  int contentWidth = fitWidth_ ? width : 0;
  int y = 0;
  for (size_t i = 0; i < rows_.size(); ++i) {
    TreeRow& row = rows_[i];
    row.indent = GetRowIndent(row.item, static_cast<int>(i));
    row.top = y;
    // 28 covers the 24 px before the text and the 4 px after it that PaintContent leaves. Example:
    // depth 2, indent 0 gives 68, so at width 300 a note wraps at 232.
    const int reserved = row.indent + row.depth * kTreeIndent + 28;
    int rowWidth = 0;
    int rowHeight = 0;
    // -1 outside fit width: notes stay on one line and widen the content instead.
    MeasureRow(row.item, fitWidth_ ? contentWidth - reserved : -1, rowWidth, rowHeight);
    if (!fitWidth_) contentWidth = std::max(contentWidth, rowWidth + reserved);
    y += rowHeight;
    row.bottom = y;
  }
  SetContentSize(contentWidth, y);
}

// Each group gets its own cell size: the largest width and height among its children. A collapsed
// group measures nothing, so its cells are 0 by 0 and it takes only its header's height.
void CTreeControl::LayoutGrid() {
  cellWidths_.clear();
  cellHeights_.clear();
  groupTops_.clear();
  int contentWidth = 0;
  int y = 0;
  if (HasGroups()) {
    size_t next = 0;
    for (CTreeItem& group : root_.Children()) {
      int cellWidth = 0;
      int cellHeight = 0;
      if (group.IsExpanded()) {
        for (CTreeItem& cell : group.Children()) {
          int w = 0;
          int h = 0;
          MeasureRow(&cell, -1, w, h);
          cellWidth = std::max(cellWidth, w);
          cellHeight = std::max(cellHeight, h);
        }
      }
      cellWidths_.push_back(cellWidth);
      cellHeights_.push_back(cellHeight);
      groupTops_.push_back(y);
      // rows_ holds the cells in the order BuildVisibleRows pushed them, so `next` walks through
      // them group by group. Every cell of a group shares the band below the header. The
      // rows_.size() bound stops the walk at the end of the cache.
      for (int i = 0; i < group.GetChildCount() && next < rows_.size(); ++i, ++next) {
        rows_[next].top = y + kTreeRowHeight;
        rows_[next].bottom = y + kTreeRowHeight + cellHeight;
      }
      y += cellHeight + kTreeRowHeight;
      // The cells of a group lie side by side in one line. Example: 5 cells of 40 px make 200 px,
      // and the widest group sets the content width.
      contentWidth = std::max(contentWidth, cellWidth * group.GetChildCount());
    }
  } else {
    int cellWidth = 0;
    int cellHeight = 0;
    for (TreeRow& row : rows_) {
      int w = 0;
      int h = 0;
      MeasureRow(row.item, -1, w, h);
      cellWidth = std::max(cellWidth, w);
      cellHeight = std::max(cellHeight, h);
    }
    // A single line of equal cells at the top: top stays 0 and bottom is the tallest cell.
    for (TreeRow& row : rows_) row.bottom = cellHeight;
    cellWidths_.push_back(cellWidth);
    cellHeights_.push_back(cellHeight);
    groupTops_.push_back(0);
    contentWidth = cellWidth * static_cast<int>(rows_.size());
    y = cellHeight;
  }
  SetContentSize(contentWidth, y);
}

void CTreeControl::UpdateLayout() {
  const int width = GetPaintRect().Width();
  Layout(width);
  if (fitWidth_ && !gridLayout_) {
    int w = 0;
    int h = 0;
    GetViewSize(w, h);
    // If the content at the full width is taller than the view, a vertical scroll bar takes
    // kScrollBarSize of the width. Notes wrap by width, so the rows are laid out again at the
    // narrower width.
    if (h < GetContentHeight()) Layout(width - kScrollBarSize);
  }
}

// Linear search. -1 for null or for an item under a collapsed ancestor.
int CTreeControl::GetVisibleRowIndex(CTreeItem* item) {
  BuildVisibleRows();
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].item == item) return static_cast<int>(i);
  }
  return -1;
}

CTreeItem* CTreeControl::HitTestItem(POINT contentPoint, int* cellIndex, int* groupIndex) {
  BuildVisibleRows();
  if (!gridLayout_) {
    for (const TreeRow& row : rows_) {
      // List rows are found by y alone, so any x within a row's band hits it. Top is inclusive and
      // bottom exclusive.
      if (row.top <= contentPoint.y && contentPoint.y < row.bottom) return row.item;
    }
    return nullptr;
  }
  // The column comes from dividing x by the cell width. Example: width 40 and x = 95 give cell 2.
  // -1 for a zero width, a negative x or a column past the last cell.
  auto cellAt = [&](int cellWidth, int count) -> int {
    if (cellWidth <= 0 || contentPoint.x < 0) return -1;
    const int cell = contentPoint.x / cellWidth;
    return cell < count ? cell : -1;
  };
  if (HasGroups()) {
    int groupIndexFound = 0;
    for (CTreeItem& group : root_.Children()) {
      const size_t g = static_cast<size_t>(groupIndexFound);
      const int top = groupTops_[g];
      // Each group's band is its header plus one line of cells, starting at its groupTops_ entry
      // from LayoutGrid.
      if (top <= contentPoint.y && contentPoint.y < top + cellHeights_[g] + kTreeRowHeight) {
        if (groupIndex) *groupIndex = groupIndexFound;
        // A hit on the header strip, or anywhere in a collapsed group's band, returns the group
        // itself, with cellIndex -1.
        if (contentPoint.y - top < kTreeRowHeight || !group.IsExpanded()) {
          if (cellIndex) *cellIndex = -1;
          return &group;
        }
        const int cell = cellAt(cellWidths_[g], group.GetChildCount());
        if (cell < 0) return nullptr;
        if (cellIndex) *cellIndex = cell;
        return group.GetChild(cell);
      }
      ++groupIndexFound;
    }
    return nullptr;
  }
  // An empty, zero-sized or missed single line of cells hits nothing; a y equal to the cell height
  // still counts as inside.
  if (cellWidths_.empty() || cellWidths_[0] == 0 || cellHeights_[0] == 0 || contentPoint.y > cellHeights_[0]) {
    return nullptr;
  }
  const int cell = cellAt(cellWidths_[0], static_cast<int>(rows_.size()));
  if (cell < 0) return nullptr;
  if (cellIndex) *cellIndex = cell;
  if (groupIndex) *groupIndex = 0;
  return rows_[static_cast<size_t>(cell)].item;
}

void CTreeControl::SelectItem(CTreeItem* item, bool notify, bool byClick) {
  const bool changed = item != selected_;
  selected_ = item;
  // Notifies whenever asked, even when the selection did not change; it redraws only on a change.
  if (notify) OnSelectionChanged(byClick);
  if (changed) Invalidate(true, false);
}

void CTreeControl::MoveSelection(int direction, bool notify, bool byClick) {
  BuildVisibleRows();
  // With no rows the selection is cleared, and the hook is told when notify is set.
  if (rows_.empty()) {
    const bool had = selected_ != nullptr;
    selected_ = nullptr;
    if (notify) OnSelectionChanged(byClick);
    if (had) Invalidate(true, false);
  } else {
    // -1 when nothing is selected or the selected item has no visible row.
    const int current = GetVisibleRowIndex(selected_);
    const int last = static_cast<int>(rows_.size()) - 1;
    int start = current;
    if (direction == 2) {
      start = 0;
    } else if (direction == 3) {
      start = last;
    } else if ((direction == 0 || direction == 1) && current == -1) {
      start = 0;
    } else if (direction == 0) {
      start = std::max(current - 1, 0);
    } else if (direction == 1) {
      start = std::min(current + 1, last);
    }
    // Next and Home search forwards, previous and End backwards, skipping unselectable rows.
    // Example: rows A, B (unselectable), C with C selected: previous starts at B, skips it and
    // selects A. If nothing in that direction can be selected, the selection stays.
    const bool forwards = direction == 1 || direction == 2;
    for (int i = start; i >= 0 && i <= last; i += forwards ? 1 : -1) {
      if (!rows_[static_cast<size_t>(i)].item->IsSelectable()) continue;
      // Landing on the current row changes nothing and sends no notification.
      if (i != current) SelectItem(rows_[static_cast<size_t>(i)].item, notify, byClick);
      break;
    }
  }
  Invalidate(true, false);
  // Redraws and scrolls to the selection even when it did not move, or when it is now null.
  EnsureVisible(selected_);
}

TreeRowPlace CTreeControl::PlaceOfRow(CTreeItem* item) {
  TreeRowPlace place;
  place.index = item ? GetVisibleRowIndex(item) : -1;
  if (place.index < 0) return place;
  // Points into rows_ and stays valid only until the rows are rebuilt.
  place.row = &rows_[static_cast<size_t>(place.index)];
  GetScrollPos(place.scrollX, place.scrollY);
  GetViewSize(place.viewWidth, place.viewHeight);
  return place;
}

void CTreeControl::EnsureVisible(CTreeItem* item) {
  if (!item) item = selected_;
  const TreeRowPlace place = PlaceOfRow(item);
  if (!place.row) return;
  const TreeRow& row = *place.row;
  const int index = place.index;
  const int x = place.scrollX;
  const int y = place.scrollY;
  const int w = place.viewWidth;
  const int h = place.viewHeight;
  if (gridLayout_) {
    int cellWidth = 0;
    int cell = 0;
    if (HasGroups()) {
      // Grouped grid: the horizontal position comes from the item's place among its siblings and
      // its group's cell width, found by walking the root's and the group's children.
      CTreeItem* group = item->GetParent();
      int g = 0;
      for (CTreeItem& candidate : root_.Children()) {
        if (&candidate == group) break;
        ++g;
      }
      if (static_cast<size_t>(g) < cellWidths_.size()) cellWidth = cellWidths_[static_cast<size_t>(g)];
      for (CTreeItem& sibling : group->Children()) {
        if (&sibling == item) break;
        ++cell;
      }
    } else {
      cellWidth = cellWidths_.empty() ? 0 : cellWidths_[0];
      cell = index;
    }
    const int left = cell * cellWidth;
    int newX = x;
    if (left < x) {
      newX = left;
    } else if (left + cellWidth > x + w) {
      // Scrolls as little as brings the cell in. Example: x 0, width 100, cell 120–160: newX =
      // min(120, 60) = 60. A cell wider than the view gets its left edge aligned.
      newX = std::min(left, left + cellWidth - w);
    }
    int newY = y;
    if (row.top < y) {
      newY = row.top;
    } else if (row.top > y && row.bottom > y + h) {
      newY = std::min(row.top, row.bottom - h);
    }
    if (newX != x || newY != y) {
      ScrollTo(newX, newY);
      Invalidate(true, false);
    }
    return;
  }
  // A row above the view is top-aligned. A row that ends below the view is bottom-aligned, but
  // never scrolled past its top. Example: y 0, h 100, row 90–130 gives min(90, 30) = 30.
  if (row.top < y) {
    ScrollTo(x, row.top);
  } else if (row.top > y && row.bottom > y + h) {
    ScrollTo(x, std::min(row.top, row.bottom - h));
  } else {
    return;
  }
  Invalidate(true, false);
}

void CTreeControl::ToggleExpanded(CTreeItem* item) {
  item->SetExpanded(!item->IsExpanded());
  // Expanding or collapsing changes which rows exist, so the cache is rebuilt on next use.
  InvalidateRows();
  OnExpansionChanged();
  Invalidate(true, false);
}

void CTreeControl::OnContentLButtonUp(POINT point, POINT contentPoint) {
  BuildVisibleRows();
  CTreeItem* item = HitTestItem(contentPoint, nullptr, nullptr);
  // A release over empty space clears the selection and always notifies, even when nothing was
  // selected.
  if (!item) {
    const bool had = selected_ != nullptr;
    selected_ = nullptr;
    OnSelectionChanged(false);
    if (had) Invalidate(true, false);
    return;
  }
  if (item->HasChildren()) {
    bool onTriangle = false;
    if (gridLayout_) {
      // Grid headers are drawn at the left of the visible area, whatever the horizontal scroll, so
      // the test uses the client point. Any release on a group header within the first kTreeIndent
      // px counts.
      onTriangle = point.x - GetPaintRect().left < kTreeIndent;
    } else {
      const int depth = rows_[static_cast<size_t>(GetVisibleRowIndex(item))].depth;
      // The list's triangle box sits at depth × kTreeIndent in content x; the row's indent is not
      // added, matching where PaintContent draws it.
      onTriangle = depth * kTreeIndent <= contentPoint.x && contentPoint.x < depth * kTreeIndent + kTreeIndent;
    }
    if (onTriangle) {
      // A release on the triangle behaves like a double click: it toggles the item and also fires
      // OnItemActivated, and it does not select.
      OnContentDoubleClick(point, contentPoint);
      return;
    }
  }
  if (!item->IsSelectable()) return;
  // Ctrl-release on the selected item deselects it.
  if (item == selected_ && IsCtrlDown()) item = nullptr;
  const bool changed = item != selected_;
  selected_ = item;
  // Always notifies, with byClick true, even when the same item was clicked again.
  OnSelectionChanged(true);
  if (changed) Invalidate(true, false);
}

void CTreeControl::OnContentDoubleClick(POINT, POINT contentPoint) {
  BuildVisibleRows();
  CTreeItem* item = HitTestItem(contentPoint, nullptr, nullptr);
  // Toggles only items with children, but OnItemActivated fires for any double click, even over
  // empty space.
  if (item && item->HasChildren()) ToggleExpanded(item);
  OnItemActivated();
}

bool CTreeControl::OnKeyDown(uint32_t key) {
  int direction = -1;
  if (gridLayout_) {
    // In the grid, left and up both mean the previous cell, and right and down the next.
    if (key == vl::ui::VK_LEFT || key == vl::ui::VK_UP) direction = 0;
    if (key == vl::ui::VK_RIGHT || key == vl::ui::VK_DOWN) direction = 1;
  } else {
    if (key == vl::ui::VK_UP) direction = 0;
    if (key == vl::ui::VK_DOWN) direction = 1;
    // In the list, right expands and left collapses the selected item. The key is consumed even
    // when nothing is selected.
    if (key == vl::ui::VK_RIGHT || key == vl::ui::VK_LEFT) {
      if (selected_) {
        selected_->SetExpanded(key == vl::ui::VK_RIGHT);
        InvalidateRows();
        OnExpansionChanged();
        Invalidate(true, false);
      }
      return true;
    }
  }
  if (key == vl::ui::VK_HOME) direction = 2;
  if (key == vl::ui::VK_END) direction = 3;
  // Unhandled keys return false so other handlers can take them.
  if (direction < 0) return false;
  MoveSelection(direction, true, false);
  return true;
}

void CTreeControl::OnMouseWheel(POINT, int delta) {
  if (delta == 0) return;
  if (IsShiftDown()) {
    // Shift with the wheel moves the selection: turning towards the user (negative delta) selects
    // the next row.
    MoveSelection(delta <= 0 ? 1 : 0, true, false);
    return;
  }
  // One step per message whatever the delta's size.
  const int step = delta <= 0 ? 16 : -16;
  int x = 0;
  int y = 0;
  GetScrollPos(x, y);
  int w = 0;
  int h = 0;
  GetViewSize(w, h);
  // A grid wider than its view scrolls sideways. Everything else scrolls vertically, by 16 px per
  // message.
  if (gridLayout_ && GetContentWidth() > w) {
    ScrollTo(x + step, y);
  } else {
    ScrollTo(x, y + step);
  }
  Invalidate(true, false);
}

void CTreeControl::OnStep(POINT, int amount) {
  if (amount == 0) return;
  // The same mapping as Shift with the wheel: a negative or zero amount selects the next row.
  MoveSelection(amount <= 0 ? 1 : 0, true, false);
}

void CTreeControl::OnContentMouseMove(POINT point, POINT contentPoint) {
  BuildVisibleRows();
  hot_ = HitTestItem(contentPoint, nullptr, nullptr);
  // A static empty string, so the reference stays valid when no row is hovered and the tooltip is
  // cleared.
  static const std::u16string kNone;
  const std::u16string& text = hot_ ? hot_->GetText() : kNone;
  // Sets the tooltip only when it differs, so a move within the same row leaves the shown tooltip
  // alone.
  if (GetTooltip(point) != text) SetTooltip(text.c_str());
}

void CTreeControl::OnContentLeave() { hot_ = nullptr; }

void CTreeControl::CopyRect(POINT point, RECT& rect) {
  const POINT content = ClientToContent(point);
  const TreeRowPlace place = PlaceOfRow(HitTestItem(content, nullptr, nullptr));
  if (!place.row) {
    rect = GetRect();
    return;
  }
  const RECT paint = GetPaintRect();
  // The row's full-width strip in client coordinates. Example: paint top 10, row top 60 and scroll
  // 40 give a top of 30. A grid header hit returns a group with no row, so it falls back to the
  // control's rectangle.
  rect = RECT{paint.left, paint.top + place.row->top - place.scrollY, paint.left + place.viewWidth,
              paint.top + place.row->bottom - place.scrollY};
}

namespace {

void DrawExpandTriangle(ControlDraw& draw, const RECT& box, bool expanded, COLORREF color) {
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  POINT p[4];
  if (expanded) {
    // Expanded points down and collapsed points right, each 10 px across, centred in the box. p[3]
    // repeats p[0] so the outline closes.
    p[0] = {cx - 5, cy - 2}, p[1] = {cx + 5, cy - 2}, p[2] = {cx, cy + 3};
  } else {
    p[0] = {cx - 2, cy - 5}, p[1] = {cx - 2, cy + 5}, p[2] = {cx + 3, cy};
  }
  p[3] = p[0];
  draw.FillPolygon(p, 4, color);
  draw.DrawPolyline(p, 4, color);
}

}  // namespace

void CTreeControl::PaintContent(ControlDraw& draw, int x0, int y0, int width, int height) {
  if (gridLayout_) {
    PaintGrid(draw, x0, y0, width, height);
    return;
  }
  const RECT paint = GetPaintRect();
  const COLORREF background = GetBackgroundColor(draw);
  // All colours derive from the background: the selection is four Darken steps, and the hover fill
  // is a blend of one Darken step with the background.
  const COLORREF selectedFill = draw.Darken(draw.Darken(draw.Darken(draw.Darken(background))));
  const COLORREF hotFill = draw.Blend(draw.Darken(background), background, 0.3f);
  const COLORREF notes = draw.Darken(draw.Darken(background));
  const COLORREF text = draw.ColorFallback();
  const COLORREF highlight = draw.PanelShade();
  const COLORREF disabled = draw.Darken(text);
  const RECT visible{paint.left, paint.top, paint.left + width, paint.top + height};
  draw.FillRectColor(visible, background);
  BuildVisibleRows();
  std::vector<CTreeItemDrawer*> begun;
  for (size_t i = 0; i < rows_.size(); ++i) {
    const TreeRow& row = rows_[i];
    // x0 and y0 are the scroll position. Rows wholly outside the painted height are skipped.
    if (!(row.top - y0 < height && row.bottom - y0 >= 0)) continue;
    CTreeItem* item = row.item;
    const int ty = paint.top + row.top - y0;
    const int by = paint.top + row.bottom - y0;
    // A separated item gets a dark line with a light line under it, except on the first row.
    if (i != 0 && item->IsSeparated()) {
      draw.DrawLine(POINT{visible.left, ty}, POINT{visible.right, ty}, draw.Darken(background));
      draw.DrawLine(POINT{visible.left, ty + 1}, POINT{visible.right, ty + 1}, draw.Lighten(background));
    }
    if (item == selected_) {
      draw.FillRectColor(RECT{visible.left, ty, visible.right, by}, selectedFill);
    } else if (item == hot_) {
      draw.FillRectColor(RECT{visible.left, ty, visible.right, by}, hotFill);
    }
    // The text starts 24 px past the depth indentation plus the row's indent. It ends 4 px short
    // of the content's right edge, the 28 px Layout reserved.
    const RECT textRect{paint.left + row.indent + row.depth * kTreeIndent - x0 + 24, ty,
                        paint.left + GetContentWidth() - x0 - 4, by};
    COLORREF rowColor = item == selected_ ? highlight : text;
    COLORREF contrast = item == selected_ ? text : highlight;
    if (!IsEnabled()) rowColor = contrast = disabled;
    if (CTreeItemDrawer* drawer = item->GetDrawer()) {
      // Each drawer's BeginPaint runs once per paint, before its first row, and EndPaint runs
      // after all rows, in the order the drawers were first met.
      if (std::find(begun.begin(), begun.end(), drawer) == begun.end()) {
        drawer->BeginPaint();
        begun.push_back(drawer);
      }
      drawer->Draw(this, item, draw, textRect, rowColor, contrast, draw.Lighten(rowColor));
    } else {
      // The main text fills the first kTreeRowHeight px. The second text wraps below it in font 7
      // and the note colour.
      draw.DrawTextInRect(item->GetText(), GetItemFont(item),
                          RECT{textRect.left, textRect.top, textRect.right, textRect.top + kTreeRowHeight}, rowColor,
                          0, false);
      if (!item->GetSecondText().empty()) {
        draw.DrawTextInRect(item->GetSecondText(), 7,
                            RECT{textRect.left, textRect.top + kTreeRowHeight, textRect.right, by}, notes, 0, true);
      }
    }
    if (item->HasChildren()) {
      // The triangle's box comes at the depth indentation, without the row's indent, the same
      // place the click test uses.
      const int left = paint.left + row.depth * kTreeIndent - x0;
      DrawExpandTriangle(draw, RECT{left, ty, left + kTreeIndent, by}, item->IsExpanded(), rowColor);
    }
  }
  for (CTreeItemDrawer* drawer : begun) drawer->EndPaint();
}

void CTreeControl::PaintGrid(ControlDraw& draw, int x0, int y0, int width, int height) {
  const RECT paint = GetPaintRect();
  const COLORREF background = GetBackgroundColor(draw);
  const COLORREF selectedFill = draw.Darken(draw.Darken(draw.Darken(draw.Darken(background))));
  const COLORREF hotFill = draw.Blend(draw.Darken(background), background, 0.3f);
  const COLORREF text = draw.ColorFallback();
  const COLORREF highlight = draw.PanelShade();
  const COLORREF disabled = draw.Darken(text);
  const RECT visible{paint.left, paint.top, paint.left + width, paint.top + height};
  draw.FillRectColor(visible, background);
  BuildVisibleRows();
  std::vector<CTreeItemDrawer*> begun;
  auto drawCell = [&](CTreeItem* cell, const RECT& rect) {
    if (cell == selected_) {
      draw.FillRectColor(rect, selectedFill);
    } else if (cell == hot_) {
      draw.FillRectColor(rect, hotFill);
    }
    CTreeItemDrawer* drawer = cell->GetDrawer();
    // Cells without a drawer get only the selection or hover fill, no text.
    if (!drawer) return;
    if (std::find(begun.begin(), begun.end(), drawer) == begun.end()) {
      drawer->BeginPaint();
      begun.push_back(drawer);
    }
    COLORREF rowColor = cell == selected_ ? highlight : text;
    COLORREF contrast = cell == selected_ ? text : highlight;
    if (!IsEnabled()) rowColor = contrast = disabled;
    drawer->Draw(this, cell, draw, rect, rowColor, contrast, draw.Lighten(rowColor));
  };
  if (HasGroups()) {
    size_t g = 0;
    for (CTreeItem& group : root_.Children()) {
      const int top = groupTops_[g];
      const int headerTop = paint.top + top - y0;
      // Headers are drawn only when their strip meets the painted height. They sit at
      // visible.left, so horizontal scrolling does not move them.
      if (top - y0 < height && top + kTreeRowHeight - y0 >= 0) {
        const COLORREF color = IsEnabled() ? text : disabled;
        // A dark-and-light separator above every header except the first.
        if (g != 0) {
          draw.DrawLine(POINT{visible.left, headerTop}, POINT{visible.right, headerTop}, draw.Darken(background));
          draw.DrawLine(POINT{visible.left, headerTop + 1}, POINT{visible.right, headerTop + 1},
                        draw.Lighten(background));
        }
        DrawExpandTriangle(draw, RECT{visible.left, headerTop, visible.left + kTreeIndent, headerTop + kTreeRowHeight},
                           group.IsExpanded(), color);
        draw.DrawTextInRect(group.GetText(), GetItemFont(&group),
                            RECT{visible.left + 24, headerTop, visible.right, headerTop + kTreeRowHeight}, color, 0,
                            false);
      }
      if (group.IsExpanded()) {
        int index = 0;
        for (CTreeItem& cell : group.Children()) {
          // Cells follow one another at their group's cell width, in the band just below the
          // header, and are drawn only where they meet the visible area.
          const int x = paint.left + index * cellWidths_[g] - x0;
          const int y = paint.top + top + kTreeRowHeight - y0;
          const RECT rect{x, y, x + cellWidths_[g], y + cellHeights_[g]};
          if (rect.right >= visible.left && rect.left < visible.right && rect.bottom >= visible.top &&
              rect.top < visible.bottom) {
            drawCell(&cell, rect);
          }
          ++index;
        }
      }
      ++g;
    }
  } else if (!cellWidths_.empty()) {
    // The single line of cells at the top, culled only horizontally.
    for (size_t i = 0; i < rows_.size(); ++i) {
      const int x = paint.left + static_cast<int>(i) * cellWidths_[0] - x0;
      const int y = paint.top - y0;
      const RECT rect{x, y, x + cellWidths_[0], y + cellHeights_[0]};
      if (rect.right >= visible.left && rect.left < visible.right) drawCell(rows_[i].item, rect);
    }
  }
  for (CTreeItemDrawer* drawer : begun) drawer->EndPaint();
}
