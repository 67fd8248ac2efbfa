// The process-wide DPI factors: logical pixels per inch divided by 96, 1.0 until a modal dialog starts and sets
// them from the screen. Geometry is kept in logical units and multiplied by these to reach device pixels.
#pragma once

extern float DpiScaleX;
extern float DpiScaleY;
