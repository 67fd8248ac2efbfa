// History rows of several groups: measuring and drawing their header and change lines.
#include "filterui/presets/history_tree_item_drawer.h"

#include <algorithm>
#include <utility>

#include "controls/control_draw.h"
#include "controls/tree_control.h"
#include "controls/win_control_dc.h"
#include "filterui/presets/preset_thumbnails.h"
#include "filterui/presets/thumbnail_drop_down_item_drawer.h"

namespace {

constexpr int kHeaderFont = CThumbnailDropDownItemDrawer::kNameFont;
constexpr int kChangeFont = CThumbnailDropDownItemDrawer::kNotesFont;
constexpr int kHeaderHeight = CThumbnailDropDownItemDrawer::kNameHeight;

}  // namespace

// Rows without lines, and the thumbnail area of rows with lines, are all handed to this wrapped
// drawer.
CHistoryTreeItemDrawer::CHistoryTreeItemDrawer(CThumbnailDropDownItemDrawer* thumbnailDrawer)
    : thumbnailDrawer_(thumbnailDrawer) {}

// Lines are keyed by row pointer, so a row's lines stay until an empty set or ClearLines removes
// them.
void CHistoryTreeItemDrawer::SetLines(CTreeItem* item, LineSet lines) {
  if (lines.empty()) {
    lines_.erase(item);
    return;
  }
  lines_[item] = std::move(lines);
}

const CHistoryTreeItemDrawer::LineSet* CHistoryTreeItemDrawer::GetLines(CTreeItem* item) const {
  const auto found = lines_.find(item);
  return found != lines_.end() ? &found->second : nullptr;
}

// Non-const because Measure writes each line's top and bottom back into the stored set.
CHistoryTreeItemDrawer::LineSet* CHistoryTreeItemDrawer::FindLines(CTreeItem* item) {
  const auto found = lines_.find(item);
  return found != lines_.end() ? &found->second : nullptr;
}

void CHistoryTreeItemDrawer::Measure(CTreeControl* tree, CTreeItem* item, int availableWidth, int& width,
                                     int& height) {
  LineSet* lines = FindLines(item);
  // A grid layout never uses the line layout below, even for rows with lines.
  if (lines == nullptr || tree->IsGridLayout()) {
    if (lines != nullptr) {
      // Fixed line heights in a grid, measured once by the wrapped drawer.
      thumbnailDrawer_->NameLineHeight(tree);
      thumbnailDrawer_->NotesLineHeight(tree);
    }
    thumbnailDrawer_->Measure(tree, item, availableWidth, width, height);
    return;
  }
  // A negative width means no wrapping; otherwise change lines wrap in what is left beside the
  // picture, at least 1: with 300 and a thumbnail, 300 minus kWidth (64) minus the gap.
  int wrapWidth = availableWidth;
  if (wrapWidth >= 0 && thumbnailDrawer_->ShowsThumbnail(item)) {
    wrapWidth = std::max(wrapWidth - CPresetThumbnails::kWidth - CThumbnailDropDownItemDrawer::kThumbnailGap, 1);
  }
  width = 0;
  int y = 0;
  for (Line& line : *lines) {
    int lineWidth = 0;
    int lineHeight = 0;
    // Headers are measured unwrapped only for their width and take the fixed header height; change
    // lines wrap and get 4 extra pixels.
    if (line.header) {
      DrawTextInFont(tree, line.text, kHeaderFont, lineWidth, lineHeight, false);
      lineHeight = kHeaderHeight;
    } else {
      if (wrapWidth >= 0) lineWidth = wrapWidth;
      DrawTextInFont(tree, line.text, kChangeFont, lineWidth, lineHeight, wrapWidth >= 0);
      lineHeight += 4;
    }
    // These offsets are what Draw later places each line by in list layout.
    line.top = y;
    y += lineHeight;
    line.bottom = y;
    width = std::max(width, lineWidth);
  }
  height = y;
  thumbnailDrawer_->AddThumbnailRoom(item, width, height);
}

void CHistoryTreeItemDrawer::Draw(CTreeControl* tree, CTreeItem* item, ControlDraw& draw, const RECT& rect,
                                  COLORREF text, COLORREF contrast, COLORREF light) {
  LineSet* lines = FindLines(item);
  if (lines == nullptr) {
    thumbnailDrawer_->Draw(tree, item, draw, rect, text, contrast, light);
    return;
  }
  const RECT area = thumbnailDrawer_->DrawThumbnail(item, draw, rect);
  // In a grid, lines stack from the top with the wrapped drawer's line heights, ignoring the
  // stored offsets, and drawing stops at the first line that would not fit whole.
  if (tree->IsGridLayout()) {
    const int headerHeight = thumbnailDrawer_->NameLineHeight(tree);
    const int changeHeight = thumbnailDrawer_->NotesLineHeight(tree);
    int y = area.top;
    for (const Line& line : *lines) {
      const int lineHeight = line.header ? headerHeight : changeHeight;
      if (y + lineHeight > area.bottom) break;
      draw.DrawTextInRect(line.text, line.header ? kHeaderFont : kChangeFont, RECT{area.left, y, area.right, y + lineHeight},
                          line.header ? text : light, 0, false);
      y += lineHeight;
    }
    return;
  }
  // The block height is the last line's bottom; it is centred in the text area but never starts
  // above it: area 0 to 100 with block 60 gives top 20, block 140 gives top 0.
  const int block = lines->empty() ? 0 : lines->back().bottom;
  const int top = std::max(area.top, (area.top + area.bottom - block) / 2);
  for (const Line& line : *lines) {
    // Headers are drawn in the text colour, change lines in the light colour.
    draw.DrawTextInRect(line.text, line.header ? kHeaderFont : kChangeFont,
                        RECT{area.left, top + line.top, area.right, top + line.bottom}, line.header ? text : light, 0,
                        !line.header);
  }
}
