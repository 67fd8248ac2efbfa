#include "standalone/files/free_image_bitmap.h"

#include <FreeImage.h>
#include <tiffio.h>

#include <mutex>

#include "standalone/files/decoder_complaints.h"

namespace {

std::mutex& UserMutex() {
  static std::mutex mutex;
  return mutex;
}
int users = 0;

void AddUser() {
  const std::lock_guard<std::mutex> lock(UserMutex());
  if (users++ != 0) return;
  FreeImage_Initialise(FALSE);
  InstallDecoderMessageHandler();
  // libtiff writes every oddity of a file on the terminal, where the batch shows its progress; a file it cannot
  // read fails the load all the same.
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
}

}  // namespace

CFreeImageUser::CFreeImageUser() { AddUser(); }

CFreeImageUser::CFreeImageUser(const CFreeImageUser&) { AddUser(); }

CFreeImageUser::~CFreeImageUser() {
  const std::lock_guard<std::mutex> lock(UserMutex());
  if (--users == 0) FreeImage_DeInitialise();
}

void CFreeImageBitmap::Reset(FIBITMAP* bitmap) {
  if (bitmap_ && bitmap_ != bitmap) FreeImage_Unload(bitmap_);
  bitmap_ = bitmap;
  width_ = bitmap ? static_cast<int>(FreeImage_GetWidth(bitmap)) : 0;
  height_ = bitmap ? static_cast<int>(FreeImage_GetHeight(bitmap)) : 0;
  bitsPerPixel_ = bitmap ? static_cast<int>(FreeImage_GetBPP(bitmap)) : 0;
  pitch_ = bitmap ? static_cast<int>(FreeImage_GetPitch(bitmap)) : 0;
  bits_ = bitmap ? FreeImage_GetBits(bitmap) : nullptr;
}
