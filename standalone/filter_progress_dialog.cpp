#include "standalone/filter_progress_dialog.h"

#include "controls/filter_label.h"
#include "platform/ui/loop/message_queue.h"

CFilterProgressDialog::CFilterProgressDialog(CApplication& application, CImageBatch& batch)
    : CGenericProgressDialog(&application), batch_(batch), terminal_(batch) {}

CFilterProgressDialog::~CFilterProgressDialog() { batch_.SetDriver(nullptr); }

void CFilterProgressDialog::StartProgress() {
  CGenericProgressDialog::StartProgress();
  uiQueue_ = vl::ui::MessageQueue::CurrentShared();
  self_ = std::make_shared<CFilterProgressDialog*>(this);
  batch_.SetDriver(this);
  // The first image starts at once, not at the first tick.
  AdvanceSoon();
}

void CFilterProgressDialog::AdvanceSoon() {
  // Set on the loop's thread before the batch is told of this driver, and unchanged while it is.
  const std::weak_ptr<CFilterProgressDialog*> self = self_;
  uiQueue_->PostCall([self] {
    if (const std::shared_ptr<CFilterProgressDialog*> dialog = self.lock()) (*dialog)->AdvanceBatch();
  });
}

void CFilterProgressDialog::AdvanceBatch() {
  switch (batch_.Advance()) {
    case CImageBatch::Step::kWaiting:
      return;
    case CImageBatch::Step::kRendering:
      terminal_.Show(false);
      return;
    case CImageBatch::Step::kEnded:
      terminal_.Show(true);
      EndWithOk();
      return;
  }
}

void CFilterProgressDialog::RenderStarting() {
  if (GetStatusLabel()) GetStatusLabel()->SetText(batch_.GetStatusText().c_str());
  // The bar says as much as the line above it: the photos before this one are done.
  progress_ = batch_.GetProgress();
  ShowProgressOnBar();
}

void CFilterProgressDialog::OnTick() {
  progress_ = batch_.GetProgress();
  CGenericProgressDialog::OnTick();
  AdvanceBatch();
  terminal_.Show(false);
}

bool CFilterProgressDialog::CanAcceptOk() {
  // The window offers only Cancel: Enter (held on from the OK of the filter window before it, say) must not end the
  // batch under the photos still to do. Its end and Cancel close it.
  if (!batch_.IsComplete() && !batch_.IsBatchCancelled()) return false;
  StopTimer();
  batch_.End();
  return CGenericProgressDialog::CanAcceptOk();
}

bool CFilterProgressDialog::CanAcceptCancel(bool /*fromCloseBox*/) {
  batch_.Cancel();
  terminal_.Show(true);
  return CanAcceptOk();
}
