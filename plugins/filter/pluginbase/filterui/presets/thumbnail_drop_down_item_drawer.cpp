// Rows of thumbnail drop-downs: measuring them in a list or in a grid, and drawing picture, name and notes.
#include "filterui/presets/thumbnail_drop_down_item_drawer.h"

#include <algorithm>

#include "app/application.h"
#include "controls/control_draw.h"
#include "controls/generic_drop_down.h"
#include "controls/tree_control.h"
#include "controls/win_control_dc.h"
#include "filterui/presets/preset_thumbnails.h"
#include "filterui/presets/thumbnail_drop_down.h"

namespace {

// A grid cell's fixed width when it shows a picture with lines of text, and what a cell adds around its texts.
constexpr int kGridThumbnailWidth = 24;
// Added once to the height of a grid cell that shows a picture, after its name and notes lines.
// Say one name line is 16 tall and shown twice, and one notes line is 14 tall and shown three
// times: the height is 32 + 42 + 16 = 90.
constexpr int kGridPadding = 16;
// Base height of a grid cell without a picture; the height of its wrapped notes is added to it.
constexpr int kGridTextRowHeight = 36;

}  // namespace

// Neither pointer is owned. A null provider only means that no row shows a picture, because
// ShowsThumbnail checks for it before any call to the provider.
CThumbnailDropDownItemDrawer::CThumbnailDropDownItemDrawer(CThumbnailDropDown* dropDown,
                                                           CThumbnailDropDownDataProvider* provider)
    : dropDown_(dropDown), provider_(provider) {}

// Zero means "not measured", so the next NameLineHeight or NotesLineHeight call measures again.
void CThumbnailDropDownItemDrawer::ResetSizes() {
  nameLineHeight_ = 0;
  notesLineHeight_ = 0;
}

int CThumbnailDropDownItemDrawer::NameLineHeight(CTreeControl* tree) {
  if (nameLineHeight_ == 0) {
    int width = 0;
    // Measured with width 0 and no wrapping; only the height is kept. If the measured height is 0,
    // every later call measures again.
    DrawTextInFont(tree, u"qt", kNameFont, width, nameLineHeight_, false);
  }
  return nameLineHeight_;
}

int CThumbnailDropDownItemDrawer::NotesLineHeight(CTreeControl* tree) {
  if (notesLineHeight_ == 0) {
    int width = 0;
    DrawTextInFont(tree, u"qt", kNotesFont, width, notesLineHeight_, false);
  }
  return notesLineHeight_;
}

bool CThumbnailDropDownItemDrawer::ShowsThumbnail(CTreeItem* item) {
  return item != nullptr && item->HasThumbnail() && provider_ != nullptr && provider_->ShowsThumbnails();
}

void CThumbnailDropDownItemDrawer::AddThumbnailRoom(CTreeItem* item, int& width, int& height) {
  if (!ShowsThumbnail(item)) return;
  // The picture sits beside the texts, so it adds its width plus the gap. Height only grows to the
  // picture's height plus 8 when the texts are shorter than that.
  width += CPresetThumbnails::kWidth + kThumbnailGap;
  height = std::max(height, CPresetThumbnails::kHeight + kThumbnailPadding);
}

void CThumbnailDropDownItemDrawer::Measure(CTreeControl* tree, CTreeItem* item, int availableWidth, int& width,
                                           int& height) {
  // A grid cell with a picture gets a fixed size from the drop-down's line counts, whatever its
  // texts are. Without a picture, the cell is sized by measuring its own texts.
  if (tree->IsGridLayout()) {
    CGenericDropDown* dropDown = dropDown_ != nullptr ? dropDown_->GetDropDown() : nullptr;
    // Without a drop-down, a row that has a picture is still measured by its texts.
    if (ShowsThumbnail(item) && dropDown != nullptr) {
      width = kGridThumbnailWidth;
      height = NameLineHeight(tree) * dropDown->GetNameLineCount() +
               NotesLineHeight(tree) * dropDown->GetNotesLineCount() + kGridPadding;
      return;
    }
    int nameHeight = 0;
    int nameWidth = 0;
    DrawTextInFont(tree, item->GetText(), kNameFont, nameWidth, nameHeight, false);
    // The name's width plus 8, but never under 16: a 5 px name gives 16, a 100 px name gives 108.
    width = std::max(nameWidth + 8, 16);
    int notesWidth = width;
    int notesHeight = 0;
    // Notes wrap to the cell width. With no notes, notesHeight stays 0 and the cell is exactly 36
    // tall.
    if (!item->GetSecondText().empty()) DrawTextInFont(tree, item->GetSecondText(), kNotesFont, notesWidth, notesHeight, true);
    height = kGridTextRowHeight + notesHeight;
    return;
  }
  int nameHeight = 0;
  DrawTextInFont(tree, item->GetText(), kNameFont, width, nameHeight, false);
  // In a list the name line is always 20 tall, whatever the font measured.
  height = kNameHeight;
  if (!item->GetSecondText().empty()) {
    // A negative available width means the notes are measured on one line, not wrapped.
    const bool wrap = availableWidth >= 0;
    int notesWidth = 0;
    if (wrap) {
      notesWidth = availableWidth;
      // The notes sit beside the picture, so they wrap in what is left. For example, 180 available
      // becomes 180 - kWidth - 12. The result is never less than 1.
      if (ShowsThumbnail(item)) notesWidth -= CPresetThumbnails::kWidth + kThumbnailGap;
      notesWidth = std::max(notesWidth, 1);
    }
    int notesHeight = 0;
    DrawTextInFont(tree, item->GetSecondText(), kNotesFont, notesWidth, notesHeight, wrap);
    // The 4 is the gap between name and notes; Draw uses the same gap, so the block fits the
    // measured row.
    height += notesHeight + 4;
    width = std::max(width, notesWidth);
  }
  // Picture room comes last, so the width covers both the texts and the picture.
  AddThumbnailRoom(item, width, height);
}

RECT CThumbnailDropDownItemDrawer::DrawThumbnail(CTreeItem* item, ControlDraw& draw, const RECT& rect) {
  if (!ShowsThumbnail(item)) return rect;
  // Centres the box vertically. Say the rect is 0..60 and kHeight is 40: the box's top is 10.
  const int top = (rect.top + rect.bottom - CPresetThumbnails::kHeight) / 2;
  const RECT box{rect.left, top, rect.left + CPresetThumbnails::kWidth, top + CPresetThumbnails::kHeight};
  const ThumbnailPicture* picture = nullptr;
  CPresetThumbnails* thumbnails = dropDown_ != nullptr ? dropDown_->GetThumbnails() : nullptr;
  CGenericDropDown* dropDown = dropDown_ != nullptr ? dropDown_->GetDropDown() : nullptr;
  CApplication* application = dropDown != nullptr ? dropDown->GetApplication() : nullptr;
  const CSDKValueDataList* values = provider_->GetItemValues(item);
  if (thumbnails != nullptr && values != nullptr && application != nullptr) {
    // Pictures are kept under the provider's id. Any of the three can be null, and Get can give
    // nothing, so the placeholder is drawn.
    picture = thumbnails->Get(provider_->GetItemId(item), *values, *application->GetSession()->GetParameters());
  }
  // An empty picture (width 0) is drawn as the placeholder too.
  if (picture != nullptr && picture->width > 0) {
    const POINT at{box.left + (CPresetThumbnails::kWidth - picture->width) / 2,
                   box.top + (CPresetThumbnails::kHeight - picture->height) / 2};
    draw.DrawBitmapBits(picture->bgrRows.data(), picture->width, picture->height, at, nullptr, 0);
  } else {
    // The placeholder until the picture arrives (and for a list the engine could not render).
    draw.FillRectColor(box, draw.ThumbnailBackgroundColor());
    draw.DrawRect(box, draw.Darken(draw.ThumbnailBackgroundColor()));
  }
  // The texts get the row's full height, from the gap right of the box to the rect's right edge.
  return RECT{box.right + kThumbnailGap, rect.top, rect.right, rect.bottom};
}

void CThumbnailDropDownItemDrawer::Draw(CTreeControl* tree, CTreeItem* item, ControlDraw& draw, const RECT& rect,
                                        COLORREF text, COLORREF, COLORREF light) {
  RECT area = DrawThumbnail(item, draw, rect);
  int notesHeight = 0;
  if (!item->GetSecondText().empty()) {
    // Notes are measured first, wrapped to the text area, so that their height can place the name.
    int notesWidth = std::max(area.right - area.left, 1);
    DrawTextInFont(tree, item->GetSecondText(), kNotesFont, notesWidth, notesHeight, true);
  }
  int top = area.top;
  if (!tree->IsGridLayout()) {
    // In a list the name and the notes sit as one block in the middle of the row.
    const int block = kNameHeight + (notesHeight > 0 ? notesHeight + 4 : 0);
    // Say the area is 0..60 and the notes are 14 tall: the block is 20 + 18 = 38, so it starts at
    // 11. The max keeps a block taller than the row from starting above the area.
    top = std::max(area.top, (area.top + area.bottom - block) / 2);
  }
  draw.DrawTextInRect(item->GetText(), kNameFont, RECT{area.left, top, area.right, top + kNameHeight}, text, 0, false);
  if (notesHeight > 0) {
    // The notes box is 4 taller than the notes, matching the 4 Measure adds for them.
    draw.DrawTextInRect(item->GetSecondText(), kNotesFont,
                        RECT{area.left, top + kNameHeight, area.right, top + kNameHeight + notesHeight + 4}, light, 0,
                        true);
  }
}
