// CHistoryTreeItemDrawer: draws the history rows that changed values of several groups: per group a header line
// and one line per change, instead of a single name and description. Other rows (and rows without lines) it
// leaves to the thumbnail drawer it wraps.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "controls/tree_item.h"

class CThumbnailDropDownItemDrawer;

class CHistoryTreeItemDrawer : public CTreeItemDrawer {
 public:
  struct Line {
    std::u16string text;
    bool header = false;
    // Offsets from the top of the block of lines, filled when the row is measured.
    int top = 0;
    int bottom = 0;
  };
  using LineSet = std::vector<Line>;

  explicit CHistoryTreeItemDrawer(CThumbnailDropDownItemDrawer* thumbnailDrawer);

  // The row shows these lines; an empty set leaves the row to the wrapped drawer.
  void SetLines(CTreeItem* item, LineSet lines);
  const LineSet* GetLines(CTreeItem* item) const;
  void ClearLines() { lines_.clear(); }

  void Measure(CTreeControl* tree, CTreeItem* item, int availableWidth, int& width, int& height) override;
  void Draw(CTreeControl* tree, CTreeItem* item, ControlDraw& draw, const RECT& rect, COLORREF text,
            COLORREF contrast, COLORREF light) override;
  void BeginPaint() override {}
  void EndPaint() override {}

 private:
  LineSet* FindLines(CTreeItem* item);

  CThumbnailDropDownItemDrawer* thumbnailDrawer_;
  std::map<const CTreeItem*, LineSet> lines_;
};
