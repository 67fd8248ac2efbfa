// CValueDropDownBox: the box of a drop-down control. It holds parallel lists of item texts, values and enabled
// flags, draws the selected item's text (upper case) with a down arrow in a framed face, and opens a pop-up list
// of the enabled items that writes the chosen item's value through the holder. Value 65535 marks a separator.
#pragma once

#include <string>
#include <vector>

#include "controls/control_component.h"

inline constexpr int kSeparatorValue = 65535;

// An entry of the pop-up list: a separator, or a text with its command id (item value + 1) and check mark.
struct ValueMenuEntry {
  std::u16string text;
  int commandId = 0;
  bool separator = false;
  bool checked = false;
};

// Shows the pop-up list of a value drop-down box. The context-menu service registers the implementation; without
// one no list opens.
class CValueMenuPresenter {
 public:
  virtual ~CValueMenuPresenter() = default;
  // Shows the entries at a point of the owner's client area; the chosen command id, 0 when nothing was chosen.
  virtual int Show(CGenericControl* owner, POINT point, const std::vector<ValueMenuEntry>& entries) = 0;
};

// Not owned; null removes it.
void SetValueMenuPresenter(CValueMenuPresenter* presenter);
CValueMenuPresenter* GetValueMenuPresenter();

class CValueDropDownBox : public CValueComponent {
 public:
  CValueDropDownBox(CGenericControl* owner, CValueHolder* holder) : CValueComponent(owner, holder) {}

  void Paint(ControlDraw& draw) override;

  // 1 a button face, 4 a gradient face, other kinds the state face of that style.
  virtual int GetFrameKind() { return frameKind_; }
  virtual void SetFrameKind(int kind) { frameKind_ = kind; }
  virtual int GetInset() { return inset_; }
  virtual void SetInset(int inset) { inset_ = inset; }
  // An item whose value is its position.
  virtual void AddItem(const char16_t* text);
  virtual void AddValueItem(const char16_t* text, int value, bool enabled);
  virtual void AddSeparator();
  virtual void ClearItems();
  // Writes the value through the holder.
  virtual void SelectValue(int value);
  virtual int GetItemCount();
  // The value of item min(index, count - 1); 0 for a box without items.
  virtual int GetItemValue(int index);
  // The first item holding the current value, else 0.
  virtual int GetSelectedIndex();
  // That item's text; empty for a box without items.
  virtual std::u16string GetSelectedText();
  // Shows the list below the box's bottom-left corner (the point is the click's) and writes the choice.
  virtual void OpenList(POINT point);

  bool IsItemEnabled(int index) const { return enabled_[static_cast<size_t>(index)]; }
  const std::u16string& GetItemText(int index) const { return texts_[static_cast<size_t>(index)]; }

 private:
  void PaintFace(ControlDraw& draw, const RECT& rect);

  int frameKind_ = 0;
  int inset_ = 0;
  std::vector<std::u16string> texts_;
  std::vector<int> values_;
  std::vector<bool> enabled_;
};
