// The drawing layer's one font map: fontconfig configured with the layer's face aliases, and the rendering
// options every text is drawn with (grey anti-aliasing, no hinting of metrics, so that text measured in logical
// units keeps its size under any DPI scale). Internal to platform/gfx.
#pragma once

#include <pango/pangocairo.h>

namespace vl::gfx::detail {

// Created on first use, lives until the process ends. User-interface thread only, like all drawing.
PangoFontMap* SharedFontMap();
// The calling thread's pango context on the shared font map, with the layer's rendering options; it lives until
// the thread ends. Callers prepare it for their cairo context before each use.
PangoContext* ThreadTextContext();
// Applies the layer's rendering options to a context that draws through cr.
void PrepareTextContext(PangoContext* context, cairo_t* cr);

}  // namespace vl::gfx::detail
