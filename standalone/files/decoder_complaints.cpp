/*
 * Tells, per thread, whether FreeImage's decoders reported damaged data: one handler, installed
 * once, forwards each message to the newest CDecoderComplaints alive on the calling thread. Each
 * collector becomes current when made and restores its predecessor when destroyed, so nested
 * collectors must end in reverse order.
 */
#include "standalone/files/decoder_complaints.h"

#include <cstring>

#include "platform/codecs/jpeg_codec.h"

namespace {

thread_local CDecoderComplaints* current = nullptr;

void DLL_CALLCONV OnMessage(FREE_IMAGE_FORMAT format, const char* message) {
  // With no collector on this thread, the message is dropped.
  if (current && message) current->Note(format, message);
}

}  // namespace

void InstallDecoderMessageHandler() { FreeImage_SetOutputMessage(OnMessage); }

CDecoderComplaints::CDecoderComplaints() : previous_(current) { current = this; }

CDecoderComplaints::~CDecoderComplaints() { current = previous_; }

void CDecoderComplaints::Note(FREE_IMAGE_FORMAT format, const char* message) {
  // libjpeg's warnings about the data, and the TIFF reader's notice that strips or tiles could not be read.
  const bool jpegDamage = format == FIF_JPEG && IsJpegDamageMessage(message);
  const bool tiffDamage = format == FIF_TIFF && (std::strstr(message, "parsing error") != nullptr ||
                                                 std::strstr(message, "corrupted") != nullptr ||
                                                 std::strstr(message, "Corrupted") != nullptr);
  // Damage, once noted, stays set; later messages never clear it.
  damaged_ = damaged_ || jpegDamage || tiffDamage;
}
