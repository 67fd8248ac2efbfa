// The batch's progress on the terminal, when standard error is one: the status line and the percent done, written
// over itself as they change ("Processing 2/5 name... 46%"), the last one left standing so that what follows
// starts on a line of its own.
#pragma once

#include <string>

class CImageBatch;

class CTerminalBatchProgress {
 public:
  // Decides once whether standard error is a terminal.
  explicit CTerminalBatchProgress(CImageBatch& batch);

  // On the batch's driving thread: the line as it is now, unless nothing changed. After the final line nothing more
  // is written.
  void Show(bool finalLine);

 private:
  CImageBatch& batch_;
  bool terminal_ = false;
  std::string lastLine_;
};
