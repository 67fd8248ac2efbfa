/*
 * Latches a running entry's end by polling its completion event without blocking, then releases
 * the event.
 */
#include "processing/thread_entry.h"

bool CThreadEntry::PollFinished() {
  if (!finished_ && completionEvent_) finished_ = completionEvent_->Wait(0);
  if (finished_ && completionEvent_) completionEvent_.reset();
  return finished_;
}

void CThreadEntry::ResetEvent() {
  completionEvent_.reset();
  finished_ = false;
}
