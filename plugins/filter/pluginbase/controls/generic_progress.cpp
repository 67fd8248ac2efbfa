// The progress bar: range and position mirrored into its window.
#include "controls/generic_progress.h"

#include "platform/ui/progress_control.h"

// The range and the position start at 0 and reach the window only once it exists, through
// CreateNativeWindow.
CGenericProgress::CGenericProgress(CGenericContainer* parent, const char16_t* text) : CGenericControl(parent, text) {}

intptr_t CGenericProgress::RangeParameter(int minimum, int maximum) {
  // Example: (5, 10) packs to 0x000A0005 and (0, 100) to 0x00640000, the maximum shifted into the
  // high half.
  return static_cast<intptr_t>(vl::ui::MakeWParam(static_cast<uint32_t>(minimum), static_cast<uint32_t>(maximum)));
}

void CGenericProgress::SendRange() {
  if (HasNativeWindow()) {
    vl::ui::SendMessage(nativeWindow_, vl::ui::PBM_SETRANGE, 0, RangeParameter(minimum_, maximum_));
  }
}

void CGenericProgress::SendPos() {
  if (HasNativeWindow()) {
    // The int widens through intptr_t first, so a negative position keeps its sign bits in the
    // unsigned parameter.
    vl::ui::SendMessage(nativeWindow_, vl::ui::PBM_SETPOS, static_cast<uintptr_t>(static_cast<intptr_t>(position_)), 0);
  }
}

void CGenericProgress::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  // Only the range is sent; the stored position is not sent again, even when the window clamps its
  // own.
  SendRange();
}

void CGenericProgress::SetPos(int position) {
  position_ = position;
  SendPos();
}

const NativeClass* CGenericProgress::GetNativeClass() { return &kProgressClass; }

void CGenericProgress::CreateNativeWindow() {
  CGenericControl::CreateNativeWindow();
  // The range goes first, so the position sent next is clamped by the stored range and not by
  // whatever range the new window starts with.
  SendRange();
  SendPos();
}
