// What FreeImage's decoders say while they decode. A decoder that meets damaged or missing data goes on and
// delivers a picture with the gap filled in (libjpeg paints the missing rows grey) and only says so in a message;
// such a picture must not be taken for the photo and written back over it.
#pragma once

#include <FreeImage.h>

// Routes FreeImage's messages to the collector of the decoding thread; called once FreeImage is initialised.
void InstallDecoderMessageHandler();

// Collects, for its lifetime, whether a decoder on this thread reported damaged or cut-short data.
class CDecoderComplaints {
 public:
  CDecoderComplaints();
  CDecoderComplaints(const CDecoderComplaints&) = delete;
  CDecoderComplaints& operator=(const CDecoderComplaints&) = delete;
  ~CDecoderComplaints();

  bool FoundDamage() const { return damaged_; }
  void Note(FREE_IMAGE_FORMAT format, const char* message);

 private:
  CDecoderComplaints* previous_;
  bool damaged_ = false;
};
