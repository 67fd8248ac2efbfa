// Fonts: the toolkit's face, height and weight turned into a pango description of the right pixel size.
#include "platform/gfx/font.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>

#include "platform/gfx/font_system.h"

namespace vl::gfx {

namespace {

struct Metrics {
  double ascent = 0;
  double descent = 0;
};

Metrics MeasureMetrics(const PangoFontDescription* description) {
  PangoContext* context = detail::ThreadTextContext();
  // Metrics in plain pixels, whatever transform the context was last prepared for.
  pango_context_set_matrix(context, nullptr);
  PangoFontMetrics* metrics = pango_context_get_metrics(context, description, nullptr);
  Metrics result;
  if (metrics) {
    result.ascent = pango_font_metrics_get_ascent(metrics) / double(PANGO_SCALE);
    result.descent = pango_font_metrics_get_descent(metrics) / double(PANGO_SCALE);
    pango_font_metrics_unref(metrics);
  }
  return result;
}

}  // namespace

Font::Font(std::string_view family, int height, int weight) : family_(family), height_(height), weight_(weight) {
  description_ = pango_font_description_new();
  pango_font_description_set_family(description_, family_.c_str());
  pango_font_description_set_weight(description_, static_cast<PangoWeight>(weight <= 0 ? 400 : weight));
  pango_font_description_set_style(description_, PANGO_STYLE_NORMAL);
  // A height of 0 asks for the default size; the toolkit's own default text is 12 pixels.
  double size = height < 0 ? -double(height) : 12.0;
  pango_font_description_set_absolute_size(description_, size * PANGO_SCALE);
  Metrics metrics = MeasureMetrics(description_);
  if (height > 0 && metrics.ascent + metrics.descent > 0) {
    // A positive height is the cell height (ascent plus descent): scale the character height to fit.
    size = size * height / (metrics.ascent + metrics.descent);
    pango_font_description_set_absolute_size(description_, size * PANGO_SCALE);
    metrics = MeasureMetrics(description_);
  }
  pixelSize_ = size;
  lineHeight_ = static_cast<int>(std::ceil(metrics.ascent + metrics.descent - 1e-6));
}

Font::~Font() { pango_font_description_free(description_); }

std::string ResolveFontFamily(std::string_view family) {
  PangoFontMap* fontMap = detail::SharedFontMap();
  if (!PANGO_IS_FC_FONT_MAP(fontMap)) return std::string(family);
  FcConfig* config = pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(fontMap));
  FcPattern* pattern = FcPatternCreate();
  std::string name(family);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  std::string resolved;
  FcChar8* matched = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch) {
    resolved = reinterpret_cast<const char*>(matched);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return resolved;
}

}  // namespace vl::gfx
