// The theme side of the drawing context: palette, shades, themed image ids and the state boxes composed from the
// primitives. Colour arithmetic works on 16-bit channel values (8-bit value x 256) and keeps the high byte.
#include "controls/control_draw.h"

#include <algorithm>

#include "app/application.h"
#include "app/preference_codes.h"
#include "app/values/four_char_code.h"
#include "controls/generic_control.h"

namespace {

// Grey levels 0..255 for the two themes; PaletteColor multiplies them by 256 into 16-bit channels.
struct Grey {
  std::uint8_t dark;
  std::uint8_t light;
};

// Every palette entry is a grey; the two columns are the dark ("Black") and light ("Silver") themes.
constexpr Grey kPalette[13] = {
    {0, 231},   {231, 0},   {0, 224},   {144, 103}, {224, 240}, {135, 240}, {80, 208},
    {48, 192},  {96, 224},  {64, 160},  {128, 224}, {16, 48},   {71, 71},
};

// The ids of one image in the dark and light themes; a key may match either column.
struct ImagePair {
  int dark;
  int light;
};

constexpr ImagePair kThemedImages[17] = {
    {10001, 11001}, {10002, 11002}, {2108, 2208},   {10023, 11023}, {10003, 11003}, {10004, 11004},
    {10005, 11005}, {10006, 11006}, {10007, 11007}, {10008, 10008}, {10009, 10009}, {10012, 10012},
    {10018, 11018}, {10020, 11020}, {10024, 11024}, {10025, 11025}, {203, 10203},
};

// Applies the shade to each 8-bit channel and packs the results with MakeRgb.
COLORREF PerChannel(COLORREF color, unsigned (*shade)(unsigned)) {
  return vl::gfx::MakeRgb(shade(vl::gfx::RedOf(color)), shade(vl::gfx::GreenOf(color)), shade(vl::gfx::BlueOf(color)));
}

// From 16 up this scales by 224/256 and takes 14 away: 128 gives 98 and 255 gives 209. Below 16
// the unsigned subtraction would wrap, so those channels become 0.
unsigned DarkenChannel(unsigned c) { return c < 16 ? 0 : (224 * c - 3584) >> 8; }
// Scales by 288/256 and adds 14, capped at 65535 before the shift: 0 gives 14, 128 gives 158, and
// 215 or more gives 255.
unsigned LightenChannel(unsigned c) { return std::min(288u * c + 3584u, 65535u) >> 8; }

// The preference's current value, 0 when the running application has no preference with the code.
int PreferenceValue(FourCharCode code) {
  if (!TheApplication) return 0;
  CPreferences* preferences = TheApplication->GetPreferences();
  if (!preferences) return 0;
  const CSDKValue* value = preferences->FindByKey(code);
  return value ? value->GetValue() : 0;
}

}  // namespace

void RectSet(RECT& rect, int left, int top, int right, int bottom) { rect = RECT{left, top, right, bottom}; }

bool RectContains(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

bool RectIntersects(const RECT& a, const RECT& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// With subtract and the point (10, 5), (10, 5, 30, 25) becomes (0, 0, 20, 20).
void RectOffset(RECT& rect, POINT point, bool subtract) {
  int dx = subtract ? -point.x : point.x;
  int dy = subtract ? -point.y : point.y;
  rect = rect.Offset(dx, dy);
}

POINT RectTopLeft(const RECT& rect) { return POINT{rect.left, rect.top}; }

// Without an owner nothing is read, so the context keeps theme 0 and brightness 0 until SetOwner
// or the setters change them.
ControlDraw::ControlDraw(CGenericControl* owner) : owner_(owner) {
  if (owner_) LoadThemeValues();
}

CGenericControl* ControlDraw::GetOwner() { return owner_; }

// The owner's scale wins; the one stored by SetDpiScale is used only without an owner.
DpiScale ControlDraw::GetDpiScale() { return owner_ ? owner_->GetDpiScale() : dpiScale_; }

// A null owner leaves the previously read theme values in place, because LoadThemeValues returns
// early.
void ControlDraw::SetOwner(CGenericControl* owner) {
  owner_ = owner;
  LoadThemeValues();
}

// Missing preferences read as 0: the dark theme and the lowest brightness factor.
void ControlDraw::LoadThemeValues() {
  if (!owner_) return;
  SetTheme(PreferenceValue(PreferenceCode::kColourTheme));
  SetBrightness(PreferenceValue(PreferenceCode::kBrightness));
  SetPreviewBackground(PreferenceValue(PreferenceCode::kMainPreviewBackground));
  SetThumbnailBackground(PreferenceValue(PreferenceCode::kThumbnailBackground));
}

COLORREF ControlDraw::ColorFullWhite() { return MakeColor(65535, 65535, 65535); }

// Maps brightness 0..100 onto 0.75..1.0: 0 gives 0.75, 50 gives 0.875 and 100 gives 1.0.
float ControlDraw::BrightnessFactor() { return static_cast<float>(GetBrightness()) / 400.0f + 0.75f; }

// At brightness 0 the grey is 0.75 x 65535 = 49151, whose high byte is 191.
COLORREF ControlDraw::PanelShade() {
  if (GetTheme() == 1) return MakeColor(65535, 65535, 65535);
  int grey = static_cast<int>(BrightnessFactor() * 65535.0f);
  return MakeColor(grey, grey, grey);
}

// Only non-light themes scale by brightness: a channel of 200 at brightness 0 becomes 200 x 256 x
// 0.75 = 38400, which is 150 after MakeColor.
COLORREF ControlDraw::ForegroundColor() {
  COLORREF color = PaletteColor(1);
  if (GetTheme() == 1) return color;
  float factor = BrightnessFactor();
  auto scaled = [factor](unsigned channel) { return static_cast<int>(static_cast<float>(channel * 256) * factor); };
  return MakeColor(scaled(vl::gfx::RedOf(color)), scaled(vl::gfx::GreenOf(color)), scaled(vl::gfx::BlueOf(color)));
}

COLORREF ControlDraw::PaletteColor3() { return PaletteColor(3); }
COLORREF ControlDraw::BackgroundColor() { return PaletteColor(0); }
COLORREF ControlDraw::PaletteColor2() { return PaletteColor(2); }
COLORREF ControlDraw::PaletteColor4() { return PaletteColor(4); }
COLORREF ControlDraw::PaletteColor5() { return PaletteColor(5); }

// Percent to grey: 50 gives 32767, high byte 127; values above 100 rely on MakeColor's clamp.
COLORREF ControlDraw::PreviewBackgroundColor() {
  int grey = static_cast<int>(static_cast<float>(GetPreviewBackground()) * 65535.0f / 100.0f);
  return MakeColor(grey, grey, grey);
}

COLORREF ControlDraw::ThumbnailBackgroundColor() {
  int grey = static_cast<int>(static_cast<float>(GetThumbnailBackground()) * 65535.0f / 100.0f);
  return MakeColor(grey, grey, grey);
}

COLORREF ControlDraw::PaletteColor10() { return PaletteColor(10); }
COLORREF ControlDraw::PaletteColor9() { return PaletteColor(9); }
COLORREF ControlDraw::PaletteColor6() { return PaletteColor(6); }
COLORREF ControlDraw::PaletteColor7() { return PaletteColor(7); }
COLORREF ControlDraw::PaletteColor8() { return PaletteColor(8); }
COLORREF ControlDraw::PaletteColor11() { return PaletteColor(11); }
COLORREF ControlDraw::PaletteColor12() { return PaletteColor(12); }

COLORREF ControlDraw::Darken(COLORREF color) { return PerChannel(color, DarkenChannel); }
COLORREF ControlDraw::Lighten(COLORREF color) { return PerChannel(color, LightenChannel); }

// The clamp acts on each mixed channel, not on the weight. With a = 200, b = 100 and weight 0.25:
// 51200 x 0.25 + 25600 x 0.75 = 32000, high byte 125.
COLORREF ControlDraw::Blend(COLORREF a, COLORREF b, float weight) {
  auto mix = [weight](unsigned from, unsigned to) {
    float value = static_cast<float>(from * 256) * weight + static_cast<float>(to * 256) * (1.0f - weight);
    return static_cast<int>(std::clamp(value, 0.0f, 65535.0f));
  };
  return MakeColor(mix(vl::gfx::RedOf(a), vl::gfx::RedOf(b)), mix(vl::gfx::GreenOf(a), vl::gfx::GreenOf(b)),
                   mix(vl::gfx::BlueOf(a), vl::gfx::BlueOf(b)));
}

// Indexes outside 0..12 give the fallback colour. Theme 1 reads the light column and every other
// theme value reads the dark one.
COLORREF ControlDraw::PaletteColor(int index) {
  if (index < 0 || index > 12) return ColorFallback();
  int grey = (GetTheme() == 1 ? kPalette[index].light : kPalette[index].dark) * 256;
  return MakeColor(grey, grey, grey);
}

// The first pair holding the key supplies the current theme's id, so an id from either theme maps
// to the current one; keys in no pair come back unchanged.
int ControlDraw::ThemedImageId(int key) {
  for (const ImagePair& pair : kThemedImages) {
    if (pair.dark == key || pair.light == key) return GetTheme() == 1 ? pair.light : pair.dark;
  }
  return key;
}

// Outer colour: with framed, the base lightened (light) or darkened, or without a base palette 10
// (light) or 12; unframed, the owner's background, or no outer frame without an owner.
void ControlDraw::DrawDoubleFrame(RECT& rect, bool framed, bool light, std::optional<COLORREF> base) {
  std::optional<COLORREF> outer;
  if (framed) {
    if (base) outer = light ? Lighten(*base) : Darken(*base);
    else outer = light ? PaletteColor10() : PaletteColor12();
  } else if (owner_) {
    outer = owner_->GetBackgroundColor(*this);
  }
  if (outer) DrawRect(rect, *outer);
  // The inner frame is drawn on a rectangle that shares the top-left corner and is one smaller at
  // the right and bottom.
  rect.right -= 1;
  rect.bottom -= 1;
  // The base is darkened twice only when light and a base are both given; otherwise palette 11 is
  // used, lightened once more when neither light nor framed.
  COLORREF inner = light && base ? Darken(Darken(*base)) : PaletteColor11();
  if (!light && !framed) inner = Lighten(inner);
  DrawRect(rect, inner);
}

void ControlDraw::DrawStateFace(const RECT& rect, bool enabled, bool hot, bool pressed, bool checked, bool focused,
                                std::optional<COLORREF> base, int style, std::optional<COLORREF> focusColor) {
  // Style 2 at rest is a flat face: a fill, a gradient one unit in, and a frame one shade lighter
  // than the face, two when hot. The early return skips the double frame.
  if (style == 2 && !pressed && !checked) {
    COLORREF face = base ? *base : PaletteColor6();
    FillRectColor(rect, face);
    COLORREF frame = Lighten(face);
    if (hot) frame = Lighten(frame);
    RECT inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    FillGradientRect(inner, Lighten(face), face, true);
    DrawRect(rect, frame);
    return;
  }
  // After the double frame, the face sits one unit inside it on every side.
  RECT box = rect;
  DrawDoubleFrame(box, true, true, base);
  box = RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
  COLORREF top = PaletteColor8();
  COLORREF bottom = PaletteColor7();
  // Pressed and checked together win over either alone. When disabled, pressed is ignored and only
  // checked picks the colour.
  if (enabled) {
    if (pressed && checked) {
      top = bottom = PaletteColor8();
    } else if (pressed) {
      top = bottom = PaletteColor6();
    } else if (checked) {
      top = Lighten(Lighten(PaletteColor8()));
      bottom = Lighten(top);
    }
  } else {
    top = bottom = checked ? PaletteColor10() : PaletteColor6();
  }
  // Hot lightens only the top colour, leaving the gradient's bottom as chosen.
  if (hot && enabled) top = Lighten(top);
  // A pressed or checked face gets an extra palette-6 frame and moves in by one at the left and
  // top.
  if (pressed || checked) {
    DrawRect(box, PaletteColor6());
    box.left += 1;
    box.top += 1;
  }
  FillGradientRect(box, top, bottom, true);
  DrawRect(box, top);
  // The focus frame is drawn only on an enabled box at rest, over the top-coloured frame just
  // drawn.
  if (enabled && !pressed && !checked && focused) DrawRect(box, focusColor ? *focusColor : ForegroundColor());
}

void ControlDraw::DrawStateBox(const RECT& rect, bool shadow, bool enabled, bool hot, bool pressed, bool checked,
                               bool focused, std::optional<COLORREF> fill, int style,
                               std::optional<COLORREF> foreground) {
  DrawStateBoxTicks(rect, {}, shadow, enabled, hot, pressed, checked, focused, fill, style, foreground);
}

void ControlDraw::DrawStateBoxTicks(const RECT& rect, std::span<const float> ticks, bool shadow, bool enabled,
                                    bool hot, bool pressed, bool checked, bool focused, std::optional<COLORREF> fill,
                                    int style, std::optional<COLORREF> foreground) {
  // Defaults: palette 6 fill, lightened palette 8 frame, and the theme foreground unless one is
  // given.
  COLORREF box = fill ? *fill : PaletteColor6();
  COLORREF frame = Lighten(PaletteColor8());
  COLORREF fg = foreground ? *foreground : ForegroundColor();
  if (enabled) {
    if (pressed && checked) {
      frame = PaletteColor8();
    } else if (checked) {
      frame = Lighten(Lighten(PaletteColor8()));
      if (style == 3) box = fg;
    } else if (pressed) {
      frame = Lighten(PaletteColor6());
    }
    // Hot replaces whatever frame the pressed or checked state chose; style 4 fills with the
    // foreground only when one was passed in.
    if (hot) {
      frame = Lighten(ForegroundColor());
      if (style == 4 && foreground) box = fg;
    }
  } else {
    // A disabled box ignores hot, pressed and focused states.
    box = checked ? Darken(PaletteColor10()) : Darken(PaletteColor6());
  }
  // Style 3 is an ellipse; every other style is a rectangle with rounding diameter 2.
  auto outline = [&](COLORREF color) {
    if (style == 3) DrawEllipse(rect, color);
    else DrawRoundRect(rect, color, 2);
  };
  if (style == 3) FillEllipse(rect, box, shadow, false);
  else FillRoundRect(rect, box, 2, shadow);
  outline(frame);
  // The focus outline also turns the ticks to the foreground colour.
  if (enabled && focused && !pressed && !checked) {
    outline(fg);
    frame = fg;
  }
  // Each tick sits at that fraction of the width from the left, truncated: for left 10 and right
  // 110, 0.25 gives x = 35. It runs to bottom − 1 because the bottom edge is excluded.
  for (float fraction : ticks) {
    int x = static_cast<int>(static_cast<float>(rect.left) + static_cast<float>(rect.right - rect.left) * fraction);
    DrawLine(POINT{x, rect.top}, POINT{x, rect.bottom - 1}, frame);
  }
}

// Only computes colours. Styles other than 3 and 4 return the given fill, or palette 6, and the
// lightened palette 8 frame whatever the state.
void ControlDraw::StateBoxColors(COLORREF& fill, COLORREF& frame, bool enabled, bool hot, bool pressed, bool checked,
                                 bool focused, bool hotFill, std::optional<COLORREF> givenFill, int style,
                                 std::optional<COLORREF> foreground) {
  COLORREF base = givenFill ? *givenFill : PaletteColor6();
  COLORREF fg = foreground ? *foreground : ForegroundColor();
  fill = base;
  frame = Lighten(PaletteColor8());
  if (style != 3 && style != 4) return;
  // Disabled boxes ignore every other state and take only checked into account.
  if (!enabled) {
    fill = checked ? Darken(PaletteColor10()) : Darken(PaletteColor6());
    frame = checked ? PaletteColor10() : PaletteColor6();
    return;
  }
  // In style 4 the fill changes only with hot and hotFill, and any of pressed, checked or focused
  // replaces the hot frame.
  if (style == 4) {
    if (hot) {
      frame = Lighten(fg);
      if (hotFill) fill = fg;
    }
    if (pressed && checked) frame = PaletteColor8();
    else if (pressed) frame = Lighten(PaletteColor6());
    else if (checked) frame = Lighten(Lighten(PaletteColor8()));
    else if (focused) frame = fg;
    return;
  }
  // In style 3 the hot frame survives unless the box is pressed or checked. Checked fills with the
  // foreground and frames with it darkened twice; focused alone changes only the fill.
  if (hot) frame = Lighten(fg);
  if (pressed && checked) {
    fill = Darken(fg);
    frame = Lighten(fill);
  } else if (pressed) {
    fill = Lighten(fill);
    frame = Lighten(fill);
  } else if (checked) {
    fill = fg;
    frame = Darken(Darken(fg));
  } else if (focused) {
    fill = fg;
  }
}

// The theme values are stored as given, without range checks.
int ControlDraw::GetTheme() { return theme_; }
void ControlDraw::SetTheme(int theme) { theme_ = theme; }
int ControlDraw::GetBrightness() { return brightness_; }
void ControlDraw::SetBrightness(int brightness) { brightness_ = brightness; }
int ControlDraw::GetPreviewBackground() { return previewBackground_; }
void ControlDraw::SetPreviewBackground(int value) { previewBackground_ = value; }
int ControlDraw::GetThumbnailBackground() { return thumbnailBackground_; }
void ControlDraw::SetThumbnailBackground(int value) { thumbnailBackground_ = value; }
