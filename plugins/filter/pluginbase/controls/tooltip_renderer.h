// The look of tooltips: the text in the toolkit's regular font (scaled, as native windows draw it) on a pale
// background with a thin frame, wrapped at the tooltip window's maximum width.
#pragma once

#include "platform/ui/tooltip.h"

// Installs the toolkit's tooltip renderer for the process (once).
void InstallTooltipRenderer();
