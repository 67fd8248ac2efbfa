// The shared fonts. Heights are the character heights in pixels (negative, as the font table gives them); the
// scaled ones are truncated toward zero.
#include "controls/shared_fonts.h"

#include <array>
#include <memory>

#include "controls/dpi_scale.h"
#include "platform/gfx/font.h"

namespace {

constexpr const char* kFace = "Trebuchet MS";

struct FontSpec {
  int height;
  int weight;
};

// Regular and bold pairs at heights 12, 11 and 16, in the header's index order. The scaled copy of
// entry i is stored at i + 6.
constexpr FontSpec kUnscaled[6] = {{-12, 400}, {-12, 700}, {-11, 400}, {-11, 700}, {-16, 400}, {-16, 700}};

std::array<std::unique_ptr<vl::gfx::Font>, kSharedFontCount>& Fonts() {
  // All twelve entries start null, and a null entry 0 means the set does not exist.
  static std::array<std::unique_ptr<vl::gfx::Font>, kSharedFontCount> fonts;
  return fonts;
}

}  // namespace

void CreateSharedFonts(float scaleY) {
  auto& fonts = Fonts();
  // A second call keeps the existing fonts and ignores the new factor.
  if (fonts[0]) return;
  for (int i = 0; i < 6; ++i) {
    fonts[i] = std::make_unique<vl::gfx::Font>(kFace, kUnscaled[i].height, kUnscaled[i].weight);
    // Truncation toward zero: -11 × 1.5 = -16.5 gives -16.
    int scaledHeight = static_cast<int>(static_cast<float>(kUnscaled[i].height) * scaleY);
    fonts[i + 6] = std::make_unique<vl::gfx::Font>(kFace, scaledHeight, kUnscaled[i].weight);
  }
}

void DeleteSharedFonts() {
  for (auto& font : Fonts()) font.reset();
}

bool SharedFontsExist() { return Fonts()[0] != nullptr; }

const vl::gfx::Font* GetSharedFont(int index) {
  // The index is checked before any creation, so a bad index never creates the fonts.
  if (index < 0 || index >= kSharedFontCount) return nullptr;
  if (!SharedFontsExist()) CreateSharedFonts(ScreenDpiScale().y);
  return Fonts()[index].get();
}

const vl::gfx::Font* SelectSharedFont(int fontKind, bool scaled) {
  int index = 0;
  switch (fontKind) {
    case kFontBold12: index = 1; break;
    case kFontRegular16: index = 4; break;
    case kFontBold16: index = 5; break;
    case kFontRegular11: index = 2; break;
    case kFontBold11: index = 3; break;
    // kFontRegular12 and every unlisted kind use font 0.
    default: index = 0; break;
  }
  return GetSharedFont(scaled ? index + 6 : index);
}
