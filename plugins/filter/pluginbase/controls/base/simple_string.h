// A small growable wide string for short texts such as a version line. Its buffer is made on first use with 128
// characters and grows in steps of 1024.
#pragma once

#include <cstdint>

class CSimpleString {
 public:
  CSimpleString() = default;
  explicit CSimpleString(const char16_t* text) { Set(text); }
  CSimpleString(const CSimpleString&) = delete;
  CSimpleString& operator=(const CSimpleString&) = delete;
  virtual ~CSimpleString();

  // A null or empty text leaves the string empty.
  void Set(const char16_t* text);
  // A null or empty text changes nothing. `text` must not point into this string.
  void Append(const char16_t* text);
  // Appends the number in decimal ("%d").
  void AppendNumber(int number);
  // The text, terminated; makes the buffer when there is none.
  char16_t* GetBuffer();
  // Grows the capacity (in characters, terminator included) to at least `characters`, keeping the text.
  void Reserve(int32_t characters);
  int32_t GetCapacity() const { return capacity_; }

 private:
  int32_t Length() const;

  char16_t* buffer_ = nullptr;
  int32_t capacity_ = 0;
};
