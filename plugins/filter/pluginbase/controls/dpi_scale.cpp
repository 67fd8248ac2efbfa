// Storage of the DPI factors; touched only on the user-interface thread.
#include "controls/dpi_scale.h"

float DpiScaleX = 1.0f;
float DpiScaleY = 1.0f;
