// FreeImage as the image-file code holds it: every bitmap owner and every metadata record counts as a user of the
// library, so that the first user in the process initialises it and the last one de-initialises it.
#pragma once

#include <cstdint>

struct FIBITMAP;

// One user of the library for its lifetime.
class CFreeImageUser {
 public:
  CFreeImageUser();
  CFreeImageUser(const CFreeImageUser&);
  CFreeImageUser& operator=(const CFreeImageUser&) = default;
  ~CFreeImageUser();
};

class CFreeImageBitmap {
 public:
  CFreeImageBitmap() = default;
  explicit CFreeImageBitmap(FIBITMAP* bitmap) { Reset(bitmap); }
  CFreeImageBitmap(const CFreeImageBitmap&) = delete;
  CFreeImageBitmap& operator=(const CFreeImageBitmap&) = delete;
  ~CFreeImageBitmap() { Reset(nullptr); }

  // Takes the bitmap (null empties) and frees the one held before.
  void Reset(FIBITMAP* bitmap);
  FIBITMAP* Get() const { return bitmap_; }
  explicit operator bool() const { return bitmap_ != nullptr; }

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  int GetBitsPerPixel() const { return bitsPerPixel_; }
  // Bytes from one line to the next (a multiple of 4); lines are stored bottom line first.
  int GetPitch() const { return pitch_; }
  uint8_t* GetBits() const { return bits_; }

 private:
  CFreeImageUser user_;
  FIBITMAP* bitmap_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int bitsPerPixel_ = 0;
  int pitch_ = 0;
  uint8_t* bits_ = nullptr;
};
