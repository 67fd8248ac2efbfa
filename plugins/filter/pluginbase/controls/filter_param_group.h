// CFilterParamGroup: the panel that holds a dialog's content. A group stacks its children down or across with a
// spacing, inset from its frame, below a caption band whose height and drawing depend on its look. The band is a
// container of its own (CFilterParamGroupCaption) that can hold small image buttons. A collapsible group folds to
// its caption when the user clicks its arrow; the collapsed state of a dialog's collapsible groups is kept in the
// preference prCg, one bit per group (set = collapsed), numbered in the order in which the groups' windows are
// made.
#pragma once

#include <memory>

#include "controls/base/timer.h"
#include "controls/generic_container.h"

class CFilterParamGroup;
class CImagePushButton;

// The caption band's container: the group's first child, placed by the group over its caption band and laid out
// from right to left by default.
class CFilterParamGroupCaption : public CGenericContainer {
 public:
  explicit CFilterParamGroupCaption(CFilterParamGroup* group);

  virtual int GetCaptionDirection() { return direction_; }
  virtual void SetCaptionDirection(int direction) { direction_ = direction; }
  // The bar's own look, which decides its background (and so that of the plain groups in it); -1, the default,
  // follows the group.
  int GetLook() const { return look_; }
  void SetLook(int look) { look_ = look; }

  // Stores the rectangle and lays the caption's children out in it with the group's spacing.
  void SetRect(const RECT& rect) override;
  // The group's background; the group's caption-band colour for look 0.
  COLORREF GetBackgroundColor(ControlDraw& draw) override;

 private:
  CFilterParamGroup* group_;
  int direction_ = kLayoutLeft;
  int look_ = -1;
};

// The delay between a click on the arrow and the toggle, during which a second click cancels it.
class CFilterParamGroupTimer : public CTimer {
 public:
  explicit CFilterParamGroupTimer(CFilterParamGroup* group) : group_(group) {}
  // Toggles the group, which deletes this timer: nothing here may run after that call.
  void OnTimer() override;

 private:
  CFilterParamGroup* group_;
};

class CFilterParamGroup : public CGenericContainer {
 public:
  // A non-empty caption text gives the group its caption container as first child.
  CFilterParamGroup(CGenericContainer* parent, const char16_t* caption);
  ~CFilterParamGroup() override;

  // A new group inside this one, appended; null when refused.
  CFilterParamGroup* AddGroup(const char16_t* caption);

  virtual int GetLook() { return look_; }
  virtual void SetLook(int look) { look_ = look; }
  virtual int GetLeadOffset() { return leadOffset_; }
  virtual void SetLeadOffset(int offset) { leadOffset_ = offset; }
  virtual int GetSpacing() { return spacing_; }
  virtual void SetSpacing(int spacing) { spacing_ = spacing; }
  virtual int GetFrameInset() { return frameInset_; }
  virtual void SetFrameInset(int inset) { frameInset_ = inset; }
  virtual int GetFarInset() { return farInset_; }
  virtual void SetFarInset(int inset) { farInset_ = inset; }
  virtual int GetDirection() { return direction_; }
  virtual void SetDirection(int direction) { direction_ = direction; }
  // Set once the group's windows exist. (Named apart from the control's own shown state, which it is not.)
  virtual bool AreWindowsShown() { return windowsShown_; }
  virtual void SetWindowsShown(bool shown) { windowsShown_ = shown; }
  virtual CFilterParamGroupCaption* GetCaption() { return caption_; }
  virtual void SetCaption(CFilterParamGroupCaption* caption) { caption_ = caption; }
  virtual bool IsCollapsible() { return collapsible_; }
  virtual void SetCollapsible(bool collapsible) { collapsible_ = collapsible; }
  virtual bool HasCaptionRule() { return captionRule_; }
  virtual void SetCaptionRule(bool rule) { captionRule_ = rule; }
  virtual bool IsKeptOpen() { return keptOpen_; }
  virtual void SetKeptOpen(bool kept) { keptOpen_ = kept; }
  // A 17 x 17 image button, centred vertically, appended to the caption; null without a caption or when refused.
  virtual CImagePushButton* AddCaptionButton(unsigned commandId, int imageId, int disabledImageId,
                                             const char16_t* tooltip);
  // The dialog's background for the dialog's root group, else palette colour 6.
  virtual COLORREF GetCaptionColour(ControlDraw& draw);
  virtual COLORREF GetCaptionBandColour(ControlDraw& draw);
  // Appends any control to the caption; null without a caption or when refused (the control is then deleted).
  virtual CGenericControl* AddCaptionChild(CGenericControl* control);
  // A plain group in the caption bar whose controls line up from the right; null without a caption bar.
  CFilterParamGroup* AddCaptionStrip();
  // 0 unless the group is framed and has a caption text; then by look: 26, 22, 26 (32 with caption buttons),
  // 0, 56, 48.
  virtual int GetCaptionHeight();

  bool IsFramed() { return framed_; }
  void SetFramed(bool framed) { framed_ = framed; }
  bool HasContentInset() { return contentInset_; }
  void SetContentInset(bool inset) { contentInset_ = inset; }
  void SetCaptionDirection(int direction);
  bool IsExpanded() { return expanded_; }
  // Folds the group to its caption or opens it, re-lays the dialog out, stores the state in prCg and tells the
  // dialog.
  void SetExpanded(bool expanded);
  // Only the state: shows or hides the content to match, without a new layout, without prCg and without telling
  // the dialog (the state a panel starts in).
  void SetExpandedFlag(bool expanded);
  // Collapses one collapsible, expanded child group that is not kept open, the last first (with recursive, a
  // child's own children before the child); true when one was collapsed.
  bool CollapseOthers(bool recursive);
  int GetCollapseBit() const { return collapseBit_; }
  bool IsTogglePending() const { return collapseTimer_ != nullptr; }
  // The arrow's box as the last paint placed it (paint coordinates).
  const RECT& GetArrowBox() const { return arrowBox_; }
  bool HasLayoutMark() const { return layoutMark_; }

  const NativeClass* GetNativeClass() override;
  // The group's own window first, so that its children are made inside it; then the collapse bit is taken.
  void CreateWindows(bool visible) override;
  void Paint(ControlDraw& draw) override;
  void PaintDecoration(ControlDraw& draw) override;
  void SetVisible(bool visible) override;
  void Enable(bool enabled) override;
  // Stores the rectangle, lays the children out inside the frame and below the caption, and places the caption.
  void SetRect(const RECT& rect) override;
  int GetLayoutHeight() override;
  int GetLayoutWidth() override;
  COLORREF GetBackgroundColor(ControlDraw& draw) override;
  bool IsHitTestable() override { return collapsible_; }
  void OnDoubleClick(POINT point) override;
  void OnLButtonUp(POINT point) override;

 private:
  friend class CFilterParamGroupTimer;

  RECT InnerRect(const RECT& rect);
  int FarInset() { return farInset_ == -1 ? frameInset_ : farInset_; }
  // Takes the next bit of the dialog while there is one, then collapses the group when prCg has its bit set.
  void RegisterCollapseBit();
  // Starts the delayed toggle, or cancels the pending one.
  void ToggleLater();
  void DeleteCollapseTimer();
  void MarkLayout(bool mark);
  void DrawArrow(ControlDraw& draw, const RECT& box, COLORREF color);
  // The tallest (or widest) child with its margins, the caption container left out: an overlay's size.
  int LargestChild(bool widths);
  // Lays the children out with the caption container left out.
  void LayoutContent(const RECT& inner, RECT* bounds);

  int look_ = 0;
  int leadOffset_ = 0;
  int spacing_ = 2;
  int frameInset_ = 5;
  int farInset_ = -1;
  int direction_ = kLayoutDown;
  bool windowsShown_ = false;
  CFilterParamGroupCaption* caption_ = nullptr;
  bool collapsible_ = false;
  bool captionRule_ = true;
  bool keptOpen_ = false;
  bool framed_ = true;
  bool contentInset_ = false;
  bool expanded_ = true;
  int collapseBit_ = -1;
  RECT arrowBox_{};
  bool layoutMark_ = false;
  std::unique_ptr<CFilterParamGroupTimer> collapseTimer_;
};
