// The twelve fonts every control draws with, all of the face "Trebuchet MS": six at fixed heights for drawing
// under the DPI transform and six scaled by a DPI factor for natively drawn windows. They are made on first use (or
// by the main dialog's initialisation) and live until released; making them again while they exist does nothing,
// so any deliverable, whichever dialog it opens first, draws with them.
#pragma once

namespace vl::gfx {
class Font;
}

// Font index: 0..5 unscaled (-12, -12 bold, -11, -11 bold, -16, -16 bold), 6..11 the same scaled.
constexpr int kSharedFontCount = 12;

// Font kinds, as a control names the font it draws with (CGenericControl::SetFontKind); any other kind draws
// regular 12.
enum FontKind : int {
  kFontRegular12 = 0,
  kFontBold12 = 3,
  kFontRegular16 = 4,
  kFontBold16 = 6,
  kFontRegular11 = 7,
  kFontBold11 = 9,
};

// Creates the twelve fonts unless font 0 exists, the scaled six by the vertical factor given (the main dialog's).
void CreateSharedFonts(float scaleY);
// Deletes them; the next use creates them again.
void DeleteSharedFonts();
bool SharedFontsExist();
// The font of an index, created first at the screen's factor when the fonts do not exist; null for an index out of
// range.
const vl::gfx::Font* GetSharedFont(int index);
// The font of a font kind, unscaled for drawing under the DPI transform, scaled for native windows.
const vl::gfx::Font* SelectSharedFont(int fontKind, bool scaled);
