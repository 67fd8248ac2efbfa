// The twelve fonts every control draws with, all of the face "Trebuchet MS": six at fixed heights for drawing
// under the DPI transform and six scaled by DpiScaleY for natively drawn windows. They are made on first use (or
// by the main dialog's initialisation) and live until released; making them again while they exist does nothing,
// so any deliverable, whichever dialog it opens first, draws with them.
#pragma once

namespace vl::gfx {
class Font;
}

// Font index: 0..5 unscaled (-12, -12 bold, -11, -11 bold, -16, -16 bold), 6..11 the same scaled.
constexpr int kSharedFontCount = 12;

// Creates the twelve fonts unless font 0 exists. The scaled heights use DpiScaleY at that moment.
void CreateSharedFonts();
// Deletes them; the next use creates them again.
void DeleteSharedFonts();
bool SharedFontsExist();
// The font of an index, created first when the fonts do not exist; null for an index out of range.
const vl::gfx::Font* GetSharedFont(int index);
// The font of a font kind: 3 bold 12, 4 regular 16, 6 bold 16, 7 regular 11, 9 bold 11, any other regular 12;
// unscaled for drawing under the DPI transform, scaled for native windows.
const vl::gfx::Font* SelectSharedFont(int fontKind, bool scaled);
