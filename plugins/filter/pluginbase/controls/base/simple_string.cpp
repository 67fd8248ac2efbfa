/*
 * Implements the growable string. Texts are measured up to their terminator, and Set and Append
 * copy the terminator along. Reserve makes a zeroed bigger buffer and copies the old one over, so
 * a buffer once made holds a terminated text.
 */
#include "controls/base/simple_string.h"

#include <algorithm>
#include <string>

#include "platform/text/text_format.h"

CSimpleString::~CSimpleString() { delete[] buffer_; }

int32_t CSimpleString::Length() const {
  return buffer_ ? static_cast<int32_t>(std::char_traits<char16_t>::length(buffer_)) : 0;
}

void CSimpleString::Set(const char16_t* text) {
  // Keeps the buffer and its capacity and clears only the first character.
  if (!text || !*text) {
    if (buffer_) buffer_[0] = 0;
    return;
  }
  const auto length = static_cast<int32_t>(std::char_traits<char16_t>::length(text));
  Reserve(length + 1);
  std::copy(text, text + length + 1, buffer_);
}

void CSimpleString::Append(const char16_t* text) {
  if (!text || !*text) return;
  const int32_t current = Length();
  const auto length = static_cast<int32_t>(std::char_traits<char16_t>::length(text));
  // The sum counts the terminator: 100 characters plus 200 need 301.
  Reserve(current + length + 1);
  std::copy(text, text + length + 1, buffer_ + current);
}

void CSimpleString::AppendNumber(int number) {
  const std::u16string formatted = vl::text::Printf(u"%d", number);
  Append(formatted.c_str());
}

char16_t* CSimpleString::GetBuffer() {
  if (!buffer_) Reserve(1);
  return buffer_;
}

void CSimpleString::Reserve(int32_t characters) {
  if (capacity_ >= characters) return;
  int32_t capacity = capacity_;
  // Starts at 128, then adds 1024 per step until the need fits. A need of 301 from 128 gives 1152,
  // and one of 1153 from 1152 gives 2176.
  do {
    capacity = capacity == 0 ? 128 : capacity + 1024;
  } while (capacity < characters);
  auto* grown = new char16_t[capacity]();
  // Copies the whole old capacity, text and terminator included, into the zeroed new buffer.
  if (buffer_) std::copy(buffer_, buffer_ + capacity_, grown);
  delete[] buffer_;
  buffer_ = grown;
  capacity_ = capacity;
}
