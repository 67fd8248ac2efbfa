// CThumbnailDropDownItemDrawer: draws the rows of a thumbnail drop-down: the row's picture (or a placeholder while
// it is rendered) on the left, then the name in bold and the description below it.
#pragma once

#include "controls/shared_fonts.h"
#include "controls/tree_item.h"

class CThumbnailDropDown;
class CThumbnailDropDownDataProvider;

class CThumbnailDropDownItemDrawer : public CTreeItemDrawer {
 public:
  // Room a picture takes beside the texts, and around it.
  static constexpr int kThumbnailGap = 12;
  static constexpr int kThumbnailPadding = 8;
  static constexpr int kNameFont = kFontBold12;
  static constexpr int kNotesFont = kFontRegular11;
  static constexpr int kNameHeight = 20;

  CThumbnailDropDownItemDrawer(CThumbnailDropDown* dropDown, CThumbnailDropDownDataProvider* provider);

  void Measure(CTreeControl* tree, CTreeItem* item, int availableWidth, int& width, int& height) override;
  void Draw(CTreeControl* tree, CTreeItem* item, ControlDraw& draw, const RECT& rect, COLORREF text,
            COLORREF contrast, COLORREF light) override;
  void BeginPaint() override {}
  void EndPaint() override {}

  // Forgets the measured line heights.
  void ResetSizes();
  // Whether the row gets a picture: the provider shows them and the row has one.
  bool ShowsThumbnail(CTreeItem* item);
  // The width and height a picture adds to a row measured in a list.
  void AddThumbnailRoom(CTreeItem* item, int& width, int& height);
  // Draws the row's picture (or its placeholder) at the left of the rectangle; the room left for texts.
  RECT DrawThumbnail(CTreeItem* item, ControlDraw& draw, const RECT& rect);
  // The heights of one line of name and of notes ("qt" in each font), measured once.
  int NameLineHeight(CTreeControl* tree);
  int NotesLineHeight(CTreeControl* tree);

 private:
  CThumbnailDropDown* dropDown_;
  CThumbnailDropDownDataProvider* provider_;
  int nameLineHeight_ = 0;
  int notesLineHeight_ = 0;
};
