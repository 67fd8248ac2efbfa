// The screen's DPI factors.
#include "controls/dpi_scale.h"

#include "platform/gfx/display.h"

// Both axes get one factor, so 144 DPI gives 1.5 for each.
DpiScale ScreenDpiScale() {
  const float scale = static_cast<float>(vl::gfx::LogicalDpi()) / 96.0f;
  return DpiScale{scale, scale};
}
