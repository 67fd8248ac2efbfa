/*
 * Connects FreeImage's read, write, seek and tell callbacks to the stdio stream of the
 * CFreeImageSource that is passed as FreeImage's handle. Only reads check the abandon flag, so
 * once it is set every later read returns zero items.
 */
#include "platform/codecs/free_image_stream.h"

namespace {

CFreeImageSource& SourceOf(fi_handle handle) { return *static_cast<CFreeImageSource*>(handle); }

unsigned DLL_CALLCONV ReadProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  // To the decoder, zero items read looks like the end of the file.
  if (SourceOf(handle).Abandoned()) return 0;
  return static_cast<unsigned>(std::fread(buffer, size, count, SourceOf(handle).stream));
}

unsigned DLL_CALLCONV WriteProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  return static_cast<unsigned>(std::fwrite(buffer, size, count, SourceOf(handle).stream));
}

int DLL_CALLCONV SeekProc(fi_handle handle, long offset, int origin) {
  return ::fseeko(SourceOf(handle).stream, offset, origin);
}

long DLL_CALLCONV TellProc(fi_handle handle) { return ::ftello(SourceOf(handle).stream); }

}  // namespace

FreeImageIO FreeImageSourceIO() {
  FreeImageIO io;
  io.read_proc = ReadProc;
  io.write_proc = WriteProc;
  io.seek_proc = SeekProc;
  io.tell_proc = TellProc;
  return io;
}
