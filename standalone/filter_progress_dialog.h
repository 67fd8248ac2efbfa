// The batch's progress window: it follows a CImageBatch as its steps come, showing the status line, the times and
// the bar, and cancels it from its Cancel button. Its loop drives the batch: a thread of the batch that ends asks
// the loop for the next step, and the 500 ms timer only refreshes what the window shows (and the terminal's line).
#pragma once

#include <memory>

#include "standalone/generic_progress_dialog.h"
#include "standalone/image_batch.h"
#include "standalone/terminal_batch_progress.h"

namespace vl::ui {
class MessageQueue;
}

class CFilterProgressDialog : public CGenericProgressDialog, private CImageBatchDriver {
 public:
  CFilterProgressDialog(CApplication& application, CImageBatch& batch);
  // The batch asks the window nothing more.
  ~CFilterProgressDialog() override;

  // The clock starts and the batch takes its first step.
  void StartProgress() override;
  // Refreshes the window; takes the batch's next step when one is due and nothing took it yet.
  void OnTick() override;
  // OK, at the end of the batch or after a cancel (never from the keyboard): the timer stopped, the batch ended.
  bool CanAcceptOk() override;
  // Cancel: the render in progress finishes and is not saved; the images saved before stay saved.
  bool CanAcceptCancel(bool fromCloseBox) override;

  CImageBatch& GetBatch() const { return batch_; }

 private:
  // From any thread: a step of the batch is posted to the loop, and runs while the window lives.
  void AdvanceSoon() override;
  // Before the render's thread starts: the status line and the bar as the batch has them now.
  void RenderStarting() override;
  // On the loop: the batch's step; the terminal follows a render started, and the window ends after the last step.
  void AdvanceBatch();

  CImageBatch& batch_;
  CTerminalBatchProgress terminal_;
  // The posted step finds the window only while it lives; both are set when its loop begins.
  std::shared_ptr<CFilterProgressDialog*> self_;
  std::shared_ptr<vl::ui::MessageQueue> uiQueue_;
};
