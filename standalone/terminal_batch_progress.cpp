/*
 * Writes the batch's status and percent to standard error, replacing the previous line and ending
 * with a newline.
 */
#include "standalone/terminal_batch_progress.h"

#include "platform/os/terminal.h"
#include "platform/text/utf.h"
#include "standalone/image_batch.h"

CTerminalBatchProgress::CTerminalBatchProgress(CImageBatch& batch)
    : batch_(batch), terminal_(vl::os::IsStandardErrorTerminal()) {}

void CTerminalBatchProgress::Show(bool finalLine) {
  if (!terminal_ || batch_.GetStatusText().empty()) return;
  const std::string line =
      vl::text::Utf16ToUtf8(batch_.GetStatusText()) + " " + std::to_string(batch_.GetProgress()) + "%";
  // Carriage return plus ESC[K clears the old line first, so a shorter line leaves nothing behind.
  if (line != lastLine_) vl::os::WriteStandardError("\r\x1b[K" + line);
  lastLine_ = line;
  if (finalLine) {
    vl::os::WriteStandardError("\n");
    terminal_ = false;
  }
}
