#include "standalone/files/decoder_complaints.h"

#include <cstring>

namespace {

thread_local CDecoderComplaints* current = nullptr;

void DLL_CALLCONV OnMessage(FREE_IMAGE_FORMAT format, const char* message) {
  if (current && message) current->Note(format, message);
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

}  // namespace

bool IsJpegDamageMessage(const char* message) {
  return StartsWith(message, "Premature end of JPEG file") || StartsWith(message, "Corrupt JPEG data") ||
         StartsWith(message, "Inconsistent progression sequence");
}

void InstallDecoderMessageHandler() { FreeImage_SetOutputMessage(OnMessage); }

CDecoderComplaints::CDecoderComplaints() : previous_(current) { current = this; }

CDecoderComplaints::~CDecoderComplaints() { current = previous_; }

void CDecoderComplaints::Note(FREE_IMAGE_FORMAT format, const char* message) {
  // libjpeg's warnings about the data, and the TIFF reader's notice that strips or tiles could not be read.
  const bool jpegDamage = format == FIF_JPEG && IsJpegDamageMessage(message);
  const bool tiffDamage = format == FIF_TIFF && (std::strstr(message, "parsing error") != nullptr ||
                                                 std::strstr(message, "corrupted") != nullptr ||
                                                 std::strstr(message, "Corrupted") != nullptr);
  damaged_ = damaged_ || jpegDamage || tiffDamage;
}
