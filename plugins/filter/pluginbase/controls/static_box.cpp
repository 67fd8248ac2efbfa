// The static box: background and themed image.
#include "controls/static_box.h"

#include "controls/control_draw.h"
#include "controls/generic_container.h"
#include "controls/native_window.h"

CStaticBox::CStaticBox(CGenericContainer* parent, const char16_t* text) : CGenericControl(parent, text) {
  // The text is kept as the tooltip as well.
  SetTooltip(text);
}

const NativeClass* CStaticBox::GetNativeClass() { return &kOwnerDrawButtonClass; }

void CStaticBox::Paint(ControlDraw& draw) {
  draw.BeginBuffer();
  const RECT client = GetPaintRect();
  draw.FillRectColor(client, GetBackgroundColor(draw));
  // Key 0 means no image, so only the background is painted.
  if (imageKey_ != 0) draw.DrawThemedImage(client, imageKey_, 0);
  draw.EndBuffer();
}

CStaticBox* CGenericContainer::AddStaticBox(const char16_t* text) {
  // Returns what AddChild returns, cast back to the box.
  return static_cast<CStaticBox*>(AddChild(new CStaticBox(this, text)));
}
