// The DPI factors of a window: logical pixels per inch of the screen it was measured on, divided by 96. Geometry
// is kept in logical units and multiplied by these to reach device pixels. A dialog measures its own when it is
// shown; its controls and the drawing contexts made for them read the dialog's, so nothing process-wide changes
// under a window drawn at another scale.
#pragma once

struct DpiScale {
  float x = 1.0f;
  float y = 1.0f;
};

// The factors of the screen as it is now, as a dialog measures them when it is shown.
DpiScale ScreenDpiScale();
