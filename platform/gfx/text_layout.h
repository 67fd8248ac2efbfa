// Breaking and measuring text the way the classic draw-text call does: one line, lines broken at line feeds, or
// lines broken at spaces and line feeds so that each fits a width (a word wider than the width keeps its own line
// and overflows). Internal to platform/gfx.
#pragma once

#include <pango/pango.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/font.h"

namespace vl::gfx::detail {

struct LayoutUnref {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutUnref>;

// One line, shaped and ready to draw (no layout for an empty line).
struct TextLine {
  LayoutPtr layout;
  int width = 0;  // logical units, rounded up
};

struct TextBlock {
  std::vector<TextLine> lines;
  int lineHeight = 0;
  int widestLine = 0;
};

// singleLine: the whole text is one line (line feeds become spaces). Otherwise lines break at line feeds and, with
// wordBreak, at spaces to fit `width`.
TextBlock LayoutText(PangoContext* context, const Font& font, std::u16string_view text, bool singleLine,
                     bool wordBreak, int width);

}  // namespace vl::gfx::detail
