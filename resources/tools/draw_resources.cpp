// Draws the toolkit's artwork: control images in both colour themes, the disabled variants, the message icons,
// the product marks, the program icon and the cursors, as PNG files under the resources folder, and writes
// artwork.cmake, the list of them that the resource table compiles in.
//
//   vl_draw_resources <resources folder>
//
// The PNG files are committed; run this after changing a drawing and commit what it writes.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Colour components are on the 0..1 scale that cairo takes.
struct Rgb {
  double r, g, b;
};

// Maps a 0..255 level to an equal grey, so Grey(128) gives about 0.502 in each component.
constexpr Rgb Grey(int level) { return Rgb{level / 255.0, level / 255.0, level / 255.0}; }

// Glyph colours: light glyphs for the dark ("Black") theme, dark glyphs for the light ("Silver") theme, and one
// mid grey for disabled images that serves both.
constexpr Rgb kDarkThemeInk = Grey(226);
constexpr Rgb kLightThemeInk = Grey(52);
constexpr Rgb kDisabledInk = Grey(128);
// This accent colours the "3" after the product name in the wordmark.
constexpr Rgb kAccentRose{0.86, 0.47, 0.55};

// A pair of tones: ink draws the glyph, and contrast outlines it or forms its second tone.
struct Style {
  Rgb ink;
  Rgb contrast;  // a second tone for two-tone glyphs
};

// The dark theme pairs light ink at 226 with a dark contrast at 40. The light theme below reverses
// the idea.
constexpr Style kDarkStyle{kDarkThemeInk, Grey(40)};
constexpr Style kLightStyle{kLightThemeInk, Grey(236)};
constexpr Style kDisabledStyle{kDisabledInk, Grey(200)};
// Images that one id serves in both themes: a light glyph with a dark outline reads on either background.
constexpr Style kNeutralStyle{Grey(236), Grey(40)};
// The checked variant swaps the neutral tones, so a checked button shows a dark glyph with a light
// outline.
constexpr Style kNeutralCheckedStyle{Grey(40), Grey(236)};

// Alpha defaults to opaque; the emblem passes 0.82 so its discs blend where they overlap.
void SetColor(cairo_t* cr, const Rgb& color, double alpha = 1.0) {
  cairo_set_source_rgba(cr, color.r, color.g, color.b, alpha);
}

// Four quarter arcs go clockwise from the top right corner. cairo_new_sub_path keeps the shape
// from joining any earlier point, so several rectangles can share one path, as in the hand
// cursors. The radius should not exceed half of w or h.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The stroke consumes the current path. The round cap and join stay set on the context for later
// strokes until something changes them.
void Stroke(cairo_t* cr, const Rgb& color, double width) {
  SetColor(cr, color);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// Fills the current path in `fill` with an outline in `outline` under it (the outline is stroked first, at twice
// the width, so that it shows only outside the shape).
void FillOutlined(cairo_t* cr, const Rgb& fill, const Rgb& outline, double outlineWidth) {
  // The path is copied because stroking clears it, then the copy is appended again for the fill.
  // The outline is stroked at twice the width, and its inner half is covered by the fill, so
  // outlineWidth shows outside the shape.
  cairo_path_t* path = cairo_copy_path(cr);
  Stroke(cr, outline, outlineWidth * 2);
  cairo_append_path(cr, path);
  SetColor(cr, fill);
  cairo_fill(cr);
  cairo_path_destroy(path);
}

// ---- Control glyphs (24 x 24 unless said otherwise) ----

void DrawCheck(cairo_t* cr, const Style& style) {
  cairo_move_to(cr, 5, 12.5);
  cairo_line_to(cr, 10, 17.5);
  cairo_line_to(cr, 19, 7);
  Stroke(cr, style.ink, 3.2);
}

// The shaft is a line, a half circle of radius 4.5 bulging right, and a line back to the left. The
// filled triangle is the arrowhead, pointing left at x 3.5.
void DrawUndo(cairo_t* cr, const Style& style) {
  cairo_move_to(cr, 8, 9);
  cairo_line_to(cr, 14, 9);
  cairo_arc(cr, 14, 13.5, 4.5, -M_PI / 2, M_PI / 2);
  cairo_line_to(cr, 9, 18);
  Stroke(cr, style.ink, 2.4);
  cairo_move_to(cr, 3.5, 9);
  cairo_line_to(cr, 9, 4.5);
  cairo_line_to(cr, 9, 13.5);
  cairo_close_path(cr);
  SetColor(cr, style.ink);
  cairo_fill(cr);
}

void DrawRedo(cairo_t* cr, const Style& style) {
  cairo_save(cr);
  // The translation by 24 followed by the mirror maps x to 24 - x, turning undo into redo inside
  // the same 24-unit box. Save and restore limit the transform to this glyph.
  cairo_translate(cr, 24, 0);
  cairo_scale(cr, -1, 1);
  DrawUndo(cr, style);
  cairo_restore(cr);
}

// 16 x 16.
void DrawDropArrow(cairo_t* cr, const Style& style) {
  // The arrow fits a 16-unit box, centred on x 8.
  cairo_move_to(cr, 4, 6.5);
  cairo_line_to(cr, 8, 10.5);
  cairo_line_to(cr, 12, 6.5);
  Stroke(cr, style.ink, 2.0);
}

void DrawChevron(cairo_t* cr, const Style& style, bool right) {
  // For right, the tail is at 9.5 and the tip at 15.5. For left, these become 14.5 and 8.5, which
  // mirrors the shape around x 12.
  double tip = right ? 15.5 : 8.5;
  double tail = right ? 9.5 : 14.5;
  cairo_move_to(cr, tail, 5);
  cairo_line_to(cr, tip, 12);
  cairo_line_to(cr, tail, 19);
  Stroke(cr, style.ink, 3.0);
}

void DrawSaveSettings(cairo_t* cr, const Style& style) {
  // A tray with an arrow going down into it.
  cairo_move_to(cr, 4, 14);
  cairo_line_to(cr, 4, 20);
  cairo_line_to(cr, 20, 20);
  cairo_line_to(cr, 20, 14);
  Stroke(cr, style.ink, 2.2);
  cairo_move_to(cr, 12, 3.5);
  cairo_line_to(cr, 12, 14);
  Stroke(cr, style.ink, 2.2);
  cairo_move_to(cr, 7.5, 10);
  cairo_line_to(cr, 12, 15.5);
  cairo_line_to(cr, 16.5, 10);
  Stroke(cr, style.ink, 2.2);
}

void DrawManagePresets(cairo_t* cr, const Style& style) {
  // A list of three entries, each with a marker.
  for (int i = 0; i < 3; ++i) {
    // The three rows sit at y 6, 12 and 18.
    double y = 6 + 6 * i;
    cairo_arc(cr, 5.5, y, 1.8, 0, 2 * M_PI);
    SetColor(cr, style.ink);
    cairo_fill(cr);
    cairo_move_to(cr, 10, y);
    cairo_line_to(cr, 20, y);
    Stroke(cr, style.ink, 2.0);
  }
}

// Layout images of the preview: a frame with the panes drawn in it (0 full, 1 one above the other, 2 side by
// side).
void DrawLayout(cairo_t* cr, const Style& style, int mode) {
  // Each pane is filled in ink with a 1-unit contrast outline.
  auto pane = [&](double x, double y, double w, double h) {
    RoundedRect(cr, x, y, w, h, 1.5);
    FillOutlined(cr, style.ink, style.contrast, 1.0);
  };
  if (mode == 0) pane(3, 5, 18, 14);
  if (mode == 1) {
    pane(3, 4, 18, 7);
    pane(3, 13, 18, 7);
  }
  if (mode == 2) {
    pane(2, 5, 9, 14);
    pane(13, 5, 9, 14);
  }
}

// The eyedropper, tip at the bottom left of a `size` square; optionally with a plus sign.
void EyedropperPath(cairo_t* cr, double size) {
  // The shape is designed in a 28-unit square and scaled by size / 28. Rotating by -45 degrees
  // about the centre points the local -x axis to the bottom left, so the tip at (-14, 0) lands
  // near (4.1, 23.9) in a 28 box. The path keeps its device position after the restore, because
  // cairo stores paths in device space.
  double s = size / 28.0;
  cairo_save(cr);
  cairo_scale(cr, s, s);
  cairo_translate(cr, 14, 14);
  cairo_rotate(cr, -M_PI / 4);
  // Drawn pointing down the local -x axis: tip, barrel, collar, bulb.
  cairo_new_sub_path(cr);
  cairo_move_to(cr, -14, 0);
  cairo_line_to(cr, -11, -1.6);
  cairo_line_to(cr, 1, -2.6);
  cairo_line_to(cr, 1, 2.6);
  cairo_line_to(cr, -11, 1.6);
  cairo_close_path(cr);
  cairo_new_sub_path(cr);
  cairo_rectangle(cr, 1, -4.5, 3, 9);
  cairo_new_sub_path(cr);
  // The bulb is a half circle of radius 4.5 whose straight side closes at the collar's far edge, x
  // 4.
  cairo_arc(cr, 8.5, 0, 4.5, -M_PI / 2, M_PI / 2);
  cairo_line_to(cr, 4, 4.5);
  cairo_line_to(cr, 4, -4.5);
  cairo_close_path(cr);
  cairo_restore(cr);
}

// 28 x 28: the zoom bar's plus and minus, black for its white round buttons; the ground stays clear so that a
// disabled button's grey shows through.
void DrawZoomSign(cairo_t* cr, bool plus) {
  // The signs are 14 units long and centred in the 28 box; the stroke is opaque black and the
  // background stays transparent.
  cairo_move_to(cr, 7, 14);
  cairo_line_to(cr, 21, 14);
  if (plus) {
    cairo_move_to(cr, 14, 7);
    cairo_line_to(cr, 14, 21);
  }
  Stroke(cr, Grey(0), 3);
}

void DrawEyedropper(cairo_t* cr, const Style& style, bool plus) {
  EyedropperPath(cr, 28);
  FillOutlined(cr, style.ink, style.contrast, 1.2);
  if (plus) {
    cairo_move_to(cr, 3, 7.5);
    cairo_line_to(cr, 12, 7.5);
    cairo_move_to(cr, 7.5, 3);
    cairo_line_to(cr, 7.5, 12);
    // The plus is stroked twice from one path, wide in the contrast tone first and then narrow in
    // ink, so it stands out from the eyedropper under it.
    cairo_path_t* path = cairo_copy_path(cr);
    Stroke(cr, style.contrast, 4.6);
    cairo_append_path(cr, path);
    Stroke(cr, style.ink, 2.2);
    cairo_path_destroy(path);
  }
}

// ---- Message icons (32 x 32) ----

void DrawErrorIcon(cairo_t* cr, const Style& style) {
  // cairo_fill_preserve keeps the circle so that it can also be stroked as the outline.
  cairo_arc(cr, 16, 16, 13.5, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 0.80, 0.22, 0.22);
  cairo_fill_preserve(cr);
  Stroke(cr, style.contrast, 1.0);
  cairo_move_to(cr, 11, 11);
  cairo_line_to(cr, 21, 21);
  cairo_move_to(cr, 21, 11);
  cairo_line_to(cr, 11, 21);
  Stroke(cr, Grey(255), 3.2);
}

void DrawWarningIcon(cairo_t* cr, const Style& style) {
  cairo_move_to(cr, 16, 3.5);
  cairo_line_to(cr, 29.5, 27.5);
  cairo_line_to(cr, 2.5, 27.5);
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_source_rgb(cr, 0.93, 0.68, 0.16);
  cairo_fill_preserve(cr);
  Stroke(cr, style.contrast, 1.0);
  cairo_move_to(cr, 16, 11);
  cairo_line_to(cr, 16, 19);
  Stroke(cr, Grey(40), 3.0);
  cairo_arc(cr, 16, 23.5, 1.8, 0, 2 * M_PI);
  SetColor(cr, Grey(40));
  cairo_fill(cr);
}

void DrawInfoIcon(cairo_t* cr, const Style& style) {
  cairo_arc(cr, 16, 16, 13.5, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 0.25, 0.52, 0.82);
  cairo_fill_preserve(cr);
  Stroke(cr, style.contrast, 1.0);
  cairo_arc(cr, 16, 9.5, 2.0, 0, 2 * M_PI);
  SetColor(cr, Grey(255));
  cairo_fill(cr);
  cairo_move_to(cr, 16, 14);
  cairo_line_to(cr, 16, 24);
  Stroke(cr, Grey(255), 3.2);
}

// ---- Product marks ----

// Three overlapping soft discs: the layers of a smoothed skin. `size` is the square it fills.
void DrawEmblem(cairo_t* cr, double x, double y, double size) {
  // Centres and radius are fractions of size; the radius is 0.27 * size. For size 30 at (1, 1),
  // the first disc is centred at (12.4, 13) with radius 8.1.
  const double centres[3][2] = {{0.38, 0.40}, {0.62, 0.40}, {0.50, 0.62}};
  const Rgb tints[3] = {{0.91, 0.62, 0.58}, {0.84, 0.47, 0.55}, {0.95, 0.78, 0.66}};
  for (int i = 0; i < 3; ++i) {
    cairo_arc(cr, x + centres[i][0] * size, y + centres[i][1] * size, 0.27 * size, 0, 2 * M_PI);
    SetColor(cr, tints[i], 0.82);
    cairo_fill(cr);
  }
}

void DrawWordmark(cairo_t* cr, const Style& style, double width, double height) {
  // The emblem is 0.95 of the height and centred vertically. For height 32 it is 30.4 units with
  // its top at 0.8.
  DrawEmblem(cr, 0, (height - height * 0.95) / 2, height * 0.95);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  double fontSize = height * 0.56;
  cairo_set_font_size(cr, fontSize);
  cairo_text_extents_t name;
  cairo_text_extents(cr, "Velourette", &name);
  // For the 150 x 32 logo, the font size is 17.92, the text starts at 33.6, and the baseline is at
  // about 22.45.
  double textLeft = height * 1.05;
  double baseline = height / 2 + fontSize * 0.36;
  // Shrink the text when the box is narrow.
  double available = width - textLeft - fontSize * 0.9;
  if (name.x_advance > available) {
    fontSize *= available / name.x_advance;
    cairo_set_font_size(cr, fontSize);
    cairo_text_extents(cr, "Velourette", &name);
  }
  cairo_move_to(cr, textLeft, baseline);
  SetColor(cr, style.ink);
  cairo_show_text(cr, "Velourette");
  // The "3" follows the name after a gap of 0.22 of the font size.
  cairo_move_to(cr, textLeft + name.x_advance + fontSize * 0.22, baseline);
  SetColor(cr, kAccentRose);
  cairo_show_text(cr, "3");
}

// ---- Cursors (32 x 32, black with a white outline) ----

void CursorInk(cairo_t* cr) { FillOutlined(cr, Grey(0), Grey(255), 1.2); }

void HandPalm(cairo_t* cr, double top) {
  // The palm runs from top down to y 29.
  RoundedRect(cr, 9, top, 15, 29 - top, 4);
}

void DrawPointingHand(cairo_t* cr) {
  RoundedRect(cr, 11, 2, 5, 16, 2.5);           // index finger
  // The three folded fingers sit at x 15.5, 18.7 and 21.9; the first starts at y 11 and the others
  // at 12.
  for (int i = 0; i < 3; ++i) RoundedRect(cr, 15.5 + 3.2 * i, 11 + (i == 0 ? 0 : 1), 4, 9, 2);
  RoundedRect(cr, 4.5, 15, 8, 4.5, 2.2);        // thumb
  HandPalm(cr, 15);
  // With the nonzero winding rule, the overlapping finger, thumb and palm rectangles, all drawn in
  // the same direction by RoundedRect, fill as one solid shape.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  CursorInk(cr);
}

void DrawOpenHand(cairo_t* cr) {
  // The four raised fingers have different tops, so the hand looks spread.
  const double tops[4] = {6, 4, 5, 8};
  for (int i = 0; i < 4; ++i) RoundedRect(cr, 9.5 + 3.6 * i, tops[i], 4.2, 14, 2.1);
  RoundedRect(cr, 3.5, 13, 9, 5, 2.4);  // thumb
  HandPalm(cr, 14);
  CursorInk(cr);
}

void DrawClosedHand(cairo_t* cr) {
  // The curled fingers all start at y 10 and are only 8 units long.
  for (int i = 0; i < 4; ++i) RoundedRect(cr, 9.5 + 3.6 * i, 10, 4.2, 8, 2.1);
  RoundedRect(cr, 6, 14, 7, 5, 2.4);
  HandPalm(cr, 13);
  CursorInk(cr);
}

void DrawCrosshair(cairo_t* cr) {
  cairo_move_to(cr, 16, 3);
  cairo_line_to(cr, 16, 12);
  cairo_move_to(cr, 16, 20);
  cairo_line_to(cr, 16, 29);
  cairo_move_to(cr, 3, 16);
  cairo_line_to(cr, 12, 16);
  cairo_move_to(cr, 20, 16);
  cairo_line_to(cr, 29, 16);
  // The four arms leave a gap from 12 to 20 around the centre. The white stroke at 3.4 goes under
  // the black one at 1.4. The black stroke has butt caps, so white shows past the ends of each
  // arm.
  cairo_path_t* path = cairo_copy_path(cr);
  Stroke(cr, Grey(255), 3.4);
  cairo_append_path(cr, path);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  SetColor(cr, Grey(0));
  cairo_set_line_width(cr, 1.4);
  cairo_stroke(cr);
  cairo_path_destroy(path);
}

// 0 plain, 1 plus, 2 minus.
void DrawMagnifier(cairo_t* cr, int sign) {
  // The handle is drawn first so that the lens fill covers its inner end.
  cairo_move_to(cr, 18.5, 18.5);
  cairo_line_to(cr, 28, 28);
  cairo_path_t* handle = cairo_copy_path(cr);
  Stroke(cr, Grey(255), 7.0);
  cairo_append_path(cr, handle);
  Stroke(cr, Grey(0), 4.0);
  cairo_path_destroy(handle);
  // The lens is filled white, so the cursor shows the same over any background, and ringed in
  // black at 2.4.
  cairo_arc(cr, 12, 12, 8.5, 0, 2 * M_PI);
  SetColor(cr, Grey(255));
  cairo_fill_preserve(cr);
  Stroke(cr, Grey(0), 2.4);
  // Sign 1 adds the vertical bar to the minus. Butt caps keep both bars inside 8..16.
  if (sign) {
    cairo_move_to(cr, 8, 12);
    cairo_line_to(cr, 16, 12);
    if (sign == 1) {
      cairo_move_to(cr, 12, 8);
      cairo_line_to(cr, 12, 16);
    }
    SetColor(cr, Grey(0));
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
  }
}

void DrawDoubleArrow(cairo_t* cr, bool vertical) {
  cairo_save(cr);
  if (vertical) {
    // A vertical arrow is the horizontal one turned by 90 degrees about the cursor's centre (16,
    // 16). The restore happens before CursorInk, so the path stays where it was built.
    cairo_translate(cr, 16, 16);
    cairo_rotate(cr, M_PI / 2);
    cairo_translate(cr, -16, -16);
  }
  cairo_move_to(cr, 3, 16);
  cairo_line_to(cr, 10, 9);
  cairo_line_to(cr, 10, 13.5);
  cairo_line_to(cr, 22, 13.5);
  cairo_line_to(cr, 22, 9);
  cairo_line_to(cr, 29, 16);
  cairo_line_to(cr, 22, 23);
  cairo_line_to(cr, 22, 18.5);
  cairo_line_to(cr, 10, 18.5);
  cairo_line_to(cr, 10, 23);
  cairo_close_path(cr);
  cairo_restore(cr);
  CursorInk(cr);
}

// 0 plain, 1 plus, 2 no-entry ring.
void DrawEyedropperCursor(cairo_t* cr, int mark) {
  cairo_save(cr);
  // The offset moves the eyedropper's tip from about (4.1, 23.9) to (5.1, 26.9), which matches the
  // hot spot (5, 27) given in the list.
  cairo_translate(cr, 1, 3);
  EyedropperPath(cr, 28);
  cairo_restore(cr);
  CursorInk(cr);
  if (mark == 1) {
    cairo_move_to(cr, 2, 6.5);
    cairo_line_to(cr, 11, 6.5);
    cairo_move_to(cr, 6.5, 2);
    cairo_line_to(cr, 6.5, 11);
    cairo_path_t* path = cairo_copy_path(cr);
    Stroke(cr, Grey(255), 4.8);
    cairo_append_path(cr, path);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    SetColor(cr, Grey(0));
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    cairo_path_destroy(path);
  } else if (mark == 2) {
    // A ring with a diagonal bar is stroked white at 4.6, then red at 2.0 from the same path.
    cairo_arc(cr, 7.5, 7.5, 5.5, 0, 2 * M_PI);
    cairo_move_to(cr, 3.6, 11.4);
    cairo_line_to(cr, 11.4, 3.6);
    cairo_path_t* path = cairo_copy_path(cr);
    Stroke(cr, Grey(255), 4.6);
    cairo_append_path(cr, path);
    cairo_set_source_rgb(cr, 0.85, 0.1, 0.1);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    cairo_path_destroy(path);
  }
}

// ---- The list of images ----

struct Artwork {
  // The type is written unquoted into artwork.cmake, for example PNG, ICON or CURSOR.
  const char* type;  // resource type
  int id;
  // The path is relative to the resources folder and also becomes the file entry in artwork.cmake.
  std::string file;  // relative to the resources folder
  int width, height;
  std::function<void(cairo_t*)> draw;
  // -1 means no hot spot; main writes HOTSPOT only when hotspotX is 0 or more.
  int hotspotX = -1, hotspotY = -1;  // cursors only
};

std::vector<Artwork> AllArtwork() {
  std::vector<Artwork> list;
  // For example, ("images", 10004, "check_dark") gives "images/10004_check_dark.png".
  auto fileName = [](const char* folder, int id, const std::string& name) {
    return std::string(folder) + "/" + std::to_string(id) + "_" + name + ".png";
  };
  // The two-argument drawing is wrapped in a closure that captures the style by value, so each
  // entry draws with its own style later.
  auto single = [&](int id, const std::string& name, int width, int height, const Style& style,
                    std::function<void(cairo_t*, const Style&)> draw) {
    list.push_back({"PNG", id, fileName("images", id, name), width, height,
                    [draw, style](cairo_t* cr) { draw(cr, style); }});
  };
  // One drawing becomes two square PNG entries: the dark style under darkId with the suffix _dark,
  // and the light style under lightId with _light.
  auto themed = [&](int darkId, int lightId, const std::string& name, int size,
                    std::function<void(cairo_t*, const Style&)> draw) {
    single(darkId, name + "_dark", size, size, kDarkStyle, draw);
    single(lightId, name + "_light", size, size, kLightStyle, draw);
  };
  // Every cursor is 32 x 32 in the "cursors" folder.
  auto cursor = [&](int id, const std::string& name, int hotX, int hotY, std::function<void(cairo_t*)> draw) {
    list.push_back({"CURSOR", id, fileName("cursors", id, name), 32, 32, std::move(draw), hotX, hotY});
  };

  // Product marks: the filter window's logo box and the About dialog's logo; a small emblem.
  for (int theme = 0; theme < 2; ++theme) {
    // Theme 0 is dark and theme 1 is light. The two logo kinds use different id pairs: 10001 and
    // 11001, then 203 and 10203.
    const Style& style = theme ? kLightStyle : kDarkStyle;
    // The filter window's logo fits between the history control and OK at the window's smallest width.
    single(theme ? 11001 : 10001, theme ? "logo_light" : "logo_dark", 150, 32, style,
           [](cairo_t* cr, const Style& s) { DrawWordmark(cr, s, 150, 32); });
    single(theme ? 10203 : 203, theme ? "about_logo_light" : "about_logo_dark", 146, 28, style,
           [](cairo_t* cr, const Style& s) { DrawWordmark(cr, s, 146, 28); });
  }
  // The emblem ignores the style, so both ids get the same image.
  themed(10002, 11002, "emblem", 32, [](cairo_t* cr, const Style&) { DrawEmblem(cr, 1, 1, 30); });
  // Message icons (error, warning, information; the information icon is also the About button's).
  themed(2108, 2208, "error", 32, DrawErrorIcon);
  themed(10023, 11023, "warning", 32, DrawWarningIcon);
  themed(10003, 11003, "info", 32, DrawInfoIcon);
  // Control glyphs.
  themed(10004, 11004, "check", 24, DrawCheck);
  single(20004, "check_disabled", 24, 24, kDisabledStyle, DrawCheck);
  // These two checks use fixed tones for known black and white backgrounds instead of a theme.
  single(30004, "check_on_black", 24, 24, Style{Grey(240), Grey(0)}, DrawCheck);
  single(31004, "check_on_white", 24, 24, Style{Grey(16), Grey(255)}, DrawCheck);
  themed(10005, 11005, "undo", 24, DrawUndo);
  single(20005, "undo_disabled", 24, 24, kDisabledStyle, DrawUndo);
  themed(10006, 11006, "redo", 24, DrawRedo);
  single(20006, "redo_disabled", 24, 24, kDisabledStyle, DrawRedo);
  themed(10007, 11007, "drop_arrow", 16, DrawDropArrow);
  single(20007, "drop_arrow_disabled", 16, 16, kDisabledStyle, DrawDropArrow);
  // The neutral style serves both themes with one id; the checked and disabled variants use their
  // own ids.
  single(10008, "pick_color", 28, 28, kNeutralStyle, [](cairo_t* cr, const Style& s) { DrawEyedropper(cr, s, false); });
  single(11008, "pick_color_checked", 28, 28, kNeutralCheckedStyle,
         [](cairo_t* cr, const Style& s) { DrawEyedropper(cr, s, false); });
  single(20008, "pick_color_disabled", 28, 28, kDisabledStyle,
         [](cairo_t* cr, const Style& s) { DrawEyedropper(cr, s, false); });
  single(10009, "expand_color", 28, 28, kNeutralStyle, [](cairo_t* cr, const Style& s) { DrawEyedropper(cr, s, true); });
  single(11009, "expand_color_checked", 28, 28, kNeutralCheckedStyle,
         [](cairo_t* cr, const Style& s) { DrawEyedropper(cr, s, true); });
  single(20009, "expand_color_disabled", 28, 28, kDisabledStyle,
         [](cairo_t* cr, const Style& s) { DrawEyedropper(cr, s, true); });
  // Mode 1, with stacked panes, is id 10012, and mode 2, with side-by-side panes, is id 10011.
  single(10010, "layout_full", 24, 24, kNeutralStyle, [](cairo_t* cr, const Style& s) { DrawLayout(cr, s, 0); });
  single(10012, "layout_split_horizontal", 24, 24, kNeutralStyle,
         [](cairo_t* cr, const Style& s) { DrawLayout(cr, s, 1); });
  single(10011, "layout_split_vertical", 24, 24, kNeutralStyle,
         [](cairo_t* cr, const Style& s) { DrawLayout(cr, s, 2); });
  themed(10018, 11018, "save_settings", 24, DrawSaveSettings);
  themed(10020, 11020, "manage_presets", 24, DrawManagePresets);
  // The zoom signs ignore the style and are always black on a transparent ground.
  single(2206, "zoom_in", 28, 28, kNeutralStyle, [](cairo_t* cr, const Style&) { DrawZoomSign(cr, true); });
  single(2207, "zoom_out", 28, 28, kNeutralStyle, [](cairo_t* cr, const Style&) { DrawZoomSign(cr, false); });
  themed(10024, 11024, "previous", 24, [](cairo_t* cr, const Style& s) { DrawChevron(cr, s, false); });
  themed(10025, 11025, "next", 24, [](cairo_t* cr, const Style& s) { DrawChevron(cr, s, true); });
  single(20024, "previous_disabled", 24, 24, kDisabledStyle, [](cairo_t* cr, const Style& s) { DrawChevron(cr, s, false); });
  single(20025, "next_disabled", 24, 24, kDisabledStyle, [](cairo_t* cr, const Style& s) { DrawChevron(cr, s, true); });
  // The program icon.
  list.push_back({"ICON", 101, "icons/101_program.png", 48, 48, [](cairo_t* cr) {
                    RoundedRect(cr, 2, 2, 44, 44, 9);
                    SetColor(cr, Grey(48));
                    cairo_fill(cr);
                    DrawEmblem(cr, 6, 6, 36);
                  }});
  // Cursors; the hot spot is where the cursor points.
  cursor(128, "pointing_hand", 13, 2, DrawPointingHand);
  cursor(129, "open_hand", 16, 16, DrawOpenHand);
  cursor(130, "closed_hand", 16, 16, DrawClosedHand);
  cursor(132, "crosshair", 16, 16, DrawCrosshair);
  cursor(133, "zoom_in", 12, 12, [](cairo_t* cr) { DrawMagnifier(cr, 1); });
  cursor(134, "zoom_out", 12, 12, [](cairo_t* cr) { DrawMagnifier(cr, 2); });
  cursor(136, "magnifier", 12, 12, [](cairo_t* cr) { DrawMagnifier(cr, 0); });
  cursor(137, "size_we", 16, 16, [](cairo_t* cr) { DrawDoubleArrow(cr, false); });
  cursor(138, "size_ns", 16, 16, [](cairo_t* cr) { DrawDoubleArrow(cr, true); });
  // All three eyedropper cursors share the hot spot at the tip.
  cursor(139, "eyedropper", 5, 27, [](cairo_t* cr) { DrawEyedropperCursor(cr, 0); });
  cursor(140, "eyedropper_plus", 5, 27, [](cairo_t* cr) { DrawEyedropperCursor(cr, 1); });
  cursor(141, "eyedropper_no_entry", 5, 27, [](cairo_t* cr) { DrawEyedropperCursor(cr, 2); });
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 marks a usage error; 1 marks a write failure.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
    return 2;
  }
  std::filesystem::path root = argv[1];
  // artwork.cmake is rewritten from scratch on each run.
  std::ofstream list(root / "artwork.cmake");
  list << "# Written by tools/draw_resources.cpp: the artwork it draws, as resource table entries.\n";
  for (const Artwork& art : AllArtwork()) {
    std::filesystem::path path = root / art.file;
    // The folder named in each entry's file (images, icons or cursors) is created as needed.
    std::filesystem::create_directories(path.parent_path());
    // A new ARGB32 image surface starts fully transparent, so anything not painted stays clear in
    // the PNG.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, art.width, art.height);
    cairo_t* cr = cairo_create(surface);
    art.draw(cr);
    // The context is destroyed before writing; the surface keeps the pixels drawn.
    cairo_destroy(cr);
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      // The run stops at the first PNG that cannot be written, leaving artwork.cmake with only the
      // entries before it.
      return 1;
    }
    cairo_surface_destroy(surface);
    // A line reads, for example, vl_resource(PNG 10004 images/10004_check_dark.png); cursors add
    // HOTSPOT and the two coordinates.
    list << "vl_resource(" << art.type << " " << art.id << " " << art.file;
    if (art.hotspotX >= 0) list << " HOTSPOT " << art.hotspotX << " " << art.hotspotY;
    list << ")\n";
  }
  // The stream state covers every line written to artwork.cmake, so any failed write gives exit
  // code 1.
  return list ? 0 : 1;
}
