// A control for drawing tests and benchmarks: its size, colour management, native window and DPI factors are set
// directly, so that a drawing context can be tried without a dialog.
#pragma once

#include "controls/generic_control.h"

class CDrawingTestControl : public CGenericControl {
 public:
  RECT GetClientRect() override { return clientRect; }
  bool IsColorManaged() override { return colorManaged; }
  bool HasNativeWindow() override { return nativeWindow; }
  DpiScale GetDpiScale() override { return dpiScale; }

  RECT clientRect{0, 0, 100, 100};
  bool colorManaged = false;
  bool nativeWindow = true;
  DpiScale dpiScale;
};
