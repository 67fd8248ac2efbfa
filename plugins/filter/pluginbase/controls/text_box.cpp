// The edit box: its window style, reading its text into buffers.
#include "controls/text_box.h"

#include <algorithm>
#include <string>

CTextBox::CTextBox(CGenericContainer* parent, const char16_t* text) : CGenericControl(parent, text) {}

bool CTextBox::IsPassword() { return password_; }
void CTextBox::SetPassword(bool password) { password_ = password; }
bool CTextBox::IsMultiline() { return multiline_; }
void CTextBox::SetMultiline(bool multiline) { multiline_ = multiline; }

int CTextBox::ReadWindowText(char16_t* buffer, int maxCount) {
  if (!buffer || maxCount < 1) return 0;
  const std::u16string text = vl::ui::GetWindowText(nativeWindow_);
  const int count = std::min(static_cast<int>(text.size()), maxCount - 1);
  std::copy_n(text.data(), count, buffer);
  buffer[count] = u'\0';
  return count;
}

void CTextBox::BindBuffer(char16_t* buffer, int size) {
  boundBuffer_ = buffer;
  boundSize_ = size;
}

char16_t* CTextBox::GetBoundBuffer() { return boundBuffer_; }

const NativeClass* CTextBox::GetNativeClass() {
  if (password_) return &kTextBoxPasswordClass;
  if (multiline_) return &kTextBoxMultilineClass;
  return &kTextBoxSingleLineClass;
}

void CTextBox::ReadIntoBuffer() {
  if (boundSize_ <= 0 || !boundBuffer_) return;
  // Asking for 0 characters would leave the buffer as it was: a one-character buffer gets an empty text.
  if (boundSize_ == 1) {
    boundBuffer_[0] = u'\0';
    return;
  }
  ReadWindowText(boundBuffer_, boundSize_ - 1);
}
