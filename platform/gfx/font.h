// Fonts of the drawing layer. A font is named as the toolkit names it: a face name, a height in pixels (negative:
// the character height, positive: the cell height) and a weight (400 regular, 700 bold). Face names are resolved
// through fontconfig with the layer's own aliases, so that "Trebuchet MS", which Linux does not have, maps to an
// installed sans font ("Carlito", from fonts-crosextra-carlito, else "DejaVu Sans").
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct _PangoFontDescription;

namespace vl::gfx {

class Font {
 public:
  Font(std::string_view family, int height, int weight);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& Family() const { return family_; }
  int Height() const { return height_; }
  int Weight() const { return weight_; }
  // The character (em) height in pixels this font is drawn with at scale 1.
  double PixelSize() const { return pixelSize_; }
  // Ascent plus descent in pixels at scale 1, rounded up: the height of one line of text.
  int LineHeight() const { return lineHeight_; }

  // For the drawing layer: the pango description of this font.
  const _PangoFontDescription* Description() const { return description_; }

 private:
  std::string family_;
  int height_;
  int weight_;
  double pixelSize_ = 0;
  int lineHeight_ = 0;
  _PangoFontDescription* description_ = nullptr;
};

// The family fontconfig picks for a face name under the layer's aliases ("Carlito" for "Trebuchet MS").
std::string ResolveFontFamily(std::string_view family);

}  // namespace vl::gfx
