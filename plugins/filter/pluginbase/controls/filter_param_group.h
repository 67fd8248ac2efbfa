// CFilterParamGroup: the panel that holds a dialog's content. A group stacks its children down or across with a
// spacing, inset from its frame, below a caption band whose height depends on its look. This is the placement and
// measuring side of groups, which dialogs lay out their content and button bar with; captions, frames, collapsing
// and their drawing belong with the parameter groups.
#pragma once

#include "controls/generic_container.h"

class CFilterParamGroup : public CGenericContainer {
 public:
  CFilterParamGroup(CGenericContainer* parent, const char16_t* caption);

  // A new group inside this one, appended; null when refused.
  CFilterParamGroup* AddGroup(const char16_t* caption);

  void SetDirection(int direction) { direction_ = direction; }
  // 0 unless the group is framed and has a caption text; then by look: 26, 22, 26 (32 with caption buttons),
  // 0, 56, 48.
  int GetCaptionHeight();

  const NativeClass* GetNativeClass() override;
  // The group's own window first, so that its children are made inside it.
  void CreateWindows(bool visible) override;
  // Stores the rectangle and lays the children out inside the frame and below the caption.
  void SetRect(const RECT& rect) override;
  int GetLayoutHeight() override;
  int GetLayoutWidth() override;

 private:
  RECT InnerRect(const RECT& rect);
  int FarInset() { return farInset_ == -1 ? frameInset_ : farInset_; }

  int look_ = 0;
  int leadOffset_ = 0;
  int spacing_ = 2;
  int frameInset_ = 5;
  int farInset_ = -1;
  int direction_ = kLayoutDown;
  bool framed_ = true;
  bool contentInset_ = false;
  bool expanded_ = true;
};
