// The font map and its fontconfig aliases. Faces the toolkit names but Linux lacks are mapped here, once, so
// that every font lookup of the process gets the same answer.
#include "platform/gfx/font_system.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <mutex>

namespace vl::gfx::detail {

namespace {

// "Trebuchet MS" is a narrow humanist sans, and the panel's boxes are sized for it: Carlito (fonts-crosextra-carlito,
// installed by the build) is a humanist sans as narrow, where DejaVu Sans, some 15 to 25 % wider, cut "PRESET",
// "SMOOTHING" and the logo short. DejaVu Sans stays behind it for a machine without Carlito.
constexpr const char* kAliases = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same">
    <family>Trebuchet MS</family>
    <prefer><family>Carlito</family><family>DejaVu Sans</family></prefer>
  </alias>
</fontconfig>
)";

PangoFontMap* CreateFontMap() {
  // The process's one configuration, with the aliases added: a font map starts fontconfig's set-up (FcInit) on a
  // thread of its own and its first lookup waits for it. A configuration of our own beside it had every
  // configuration file read and every font listed twice at the window's start.
  FcConfig* config = FcInit() ? FcConfigReference(nullptr) : nullptr;
  PangoFontMap* fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (config) {
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kAliases), FcTrue);
    if (fontMap && PANGO_IS_FC_FONT_MAP(fontMap)) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap), config);
    FcConfigDestroy(config);
  }
  if (!fontMap) fontMap = pango_cairo_font_map_new();
  return fontMap;
}

cairo_font_options_t* SharedFontOptions() {
  static cairo_font_options_t* options = [] {
    cairo_font_options_t* created = cairo_font_options_create();
    cairo_font_options_set_antialias(created, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(created, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(created, CAIRO_HINT_METRICS_OFF);
    return created;
  }();
  return options;
}

}  // namespace

PangoFontMap* SharedFontMap() {
  static std::once_flag once;
  static PangoFontMap* fontMap = nullptr;
  std::call_once(once, [] { fontMap = CreateFontMap(); });
  return fontMap;
}

PangoContext* ThreadTextContext() {
  struct Holder {
    Holder() : context(pango_font_map_create_context(SharedFontMap())) {
      pango_cairo_context_set_font_options(context, SharedFontOptions());
      pango_context_set_round_glyph_positions(context, FALSE);
    }
    ~Holder() { g_object_unref(context); }
    PangoContext* context;
  };
  thread_local Holder holder;
  return holder.context;
}

void PrepareTextContext(PangoContext* context, cairo_t* cr) {
  pango_cairo_update_context(cr, context);
  pango_cairo_context_set_font_options(context, SharedFontOptions());
}

}  // namespace vl::gfx::detail
