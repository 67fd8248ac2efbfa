// CValueEditBox: the numeric edit box drawn inside a slider. Its text is always rebuilt from the bound value, so
// an edit (typing, deleting, signs, cut and paste) is applied to a copy, parsed as a decimal integer and written
// only when it lies in the holder's range. It keeps only the caret, the selection anchor and the character
// boundaries of its last paint. While its owner has the focus the caret blinks through one timer shared by every
// edit box.
#pragma once

#include <set>
#include <string>

#include "controls/base/timer.h"
#include "controls/control_component.h"

class CValueEditBox;

// At most this many characters are ever edited.
inline constexpr int kValueEditMaxChars = 20;

class CValueEditBoxTimer : public CTimer {
 public:
  // Inverts the caret of every registered box whose owner is enabled and focused, and redraws the owner.
  void OnTimer() override;
  void Register(CValueEditBox* box) { boxes_.insert(box); }
  void Unregister(CValueEditBox* box) { boxes_.erase(box); }

 private:
  std::set<CValueEditBox*> boxes_;
};

class CValueEditBox : public CValueComponent {
 public:
  // The first box makes and starts the shared timer (500 ms); every box registers with it.
  CValueEditBox(CGenericControl* owner, CValueHolder* holder);
  // The last box deletes the timer.
  ~CValueEditBox() override;

  // Edit mode (the owner enabled and focused): a framed white field, black text, selection and caret. Otherwise
  // the text in the theme's colour, "Auto" for 0 with the show-Auto flag.
  void Paint(ControlDraw& draw) override;
  void OnMouseDown(POINT point) override;
  void OnMouseMove(POINT point) override;
  void OnMouseUp(POINT point) override;
  // The I-beam while the owner is enabled and focused.
  bool OnSetCursor(POINT point) override;
  // True for every key it handles, whether or not the edit was accepted.
  bool OnKeyDown(uint32_t key) override;

  virtual bool GetShowAuto() { return showAuto_ != 0; }
  virtual void SetShowAuto(bool show) { showAuto_ = show ? 1 : 0; }
  using CControlComponent::GetText;
  // The value's text by the holder's style, terminated and cut to capacity - 1 characters.
  virtual void GetText(char16_t* out, int capacity);
  // The caret index for an x position, by the boundaries of the last paint.
  virtual int CharIndexAt(int x);

  // The value's text by the holder's style: "%d", "+%d" for positive values of the signed styles, empty for an
  // unknown style.
  std::u16string ValueText();
  int GetCaret() const { return caret_; }
  int GetAnchor() const { return anchor_; }
  bool IsCaretVisible() const { return caretVisible_; }
  void SetCaretVisible(bool visible) { caretVisible_ = visible; }
  // The owner is enabled and has the keyboard focus.
  bool IsEditing();

  static CValueEditBoxTimer* SharedTimer();
  static int BoxCount();

 private:
  // The text with the selection removed; the caret moves to its start. False when there is no selection.
  bool RemoveSelection(std::u16string& text);
  bool HasSelection() const { return anchor_ >= 0 && anchor_ != caret_; }
  // Parses the edited text and writes it when it is a number in the range; otherwise caret and anchor go back.
  void Apply(const std::u16string& text, int oldCaret, int oldAnchor);
  // A candidate value: written when in the range.
  bool ApplyValue(long long value);

  int showAuto_ = 0;
  int caret_ = 0;
  int anchor_ = -1;
  int boundaries_[255] = {};
  bool caretVisible_ = true;
  bool selecting_ = false;
};

// A decimal integer with an optional sign and at most 20 characters, nothing else (no spaces, no other
// characters); an empty text or a sign alone reads as 0. False when the text is no such number or leaves the
// range of a 32-bit int.
bool ParseEditedNumber(const std::u16string& text, long long& value);
