// CTextBox: the toolkit's edit box, a native EDIT window. Its password and multi-line flags choose the window's
// style when the window is created (a password box is always single-line); a caller may bind a buffer of its own
// that ReadIntoBuffer fills with the window's text.
#pragma once

#include <cstdint>

#include "controls/generic_control.h"

inline constexpr NativeClass kTextBoxPasswordClass{u"EDIT", 0x10A0, 0x200};
inline constexpr NativeClass kTextBoxMultilineClass{u"EDIT", 0x1004, 0x200};
inline constexpr NativeClass kTextBoxSingleLineClass{u"EDIT", 0x1080, 0x200};

class CTextBox : public CGenericControl {
 public:
  CTextBox(CGenericContainer* parent, const char16_t* text);

  virtual bool IsPassword();
  // Stores the flag only: the window keeps its style until it is made again.
  virtual void SetPassword(bool password);
  virtual bool IsMultiline();
  virtual void SetMultiline(bool multiline);
  // Copies at most maxCount - 1 characters of the window's text and a terminator into the buffer and returns the
  // number of characters copied; writes nothing for a maxCount below 1.
  virtual int ReadWindowText(char16_t* buffer, int maxCount);
  virtual void BindBuffer(char16_t* buffer, int size);
  virtual char16_t* GetBoundBuffer();

  const NativeClass* GetNativeClass() override;
  // The edit window paints itself.
  bool IsSelfPainted() override { return false; }

  // Fills the bound buffer: at most size - 2 characters and the terminator; a one-character buffer gets an empty
  // text. Nothing without a bound buffer.
  void ReadIntoBuffer();
  int GetBoundSize() const { return boundSize_; }

 private:
  bool password_ = false;
  bool multiline_ = true;
  char16_t* boundBuffer_ = nullptr;
  int32_t boundSize_ = 0;
};
