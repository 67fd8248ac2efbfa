// Mask views over the reduced portrait in both colour themes at 96 and 144 DPI, compared with reviewed pictures:
// on the White matte (top row) and, after the session chose Black, on the Black matte (bottom row). Each row holds
// the square portrait, a landscape crop of it with alpha, and a view without a picture.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "app/values/four_char_code.h"
#include "controls/component_test_support.h"
#include "controls/testing/golden_themes.h"
#include "image/pixel_formats.h"
#include "platform/gfx/display.h"
#include "platform/gfx/image_decode.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/window_paint.h"
#include "processing/scale_down_bilinear_processor.h"
#include "processing/testing/image_fixtures.h"
#include "retouch/maskview/image_mask_view.h"
#include "retouch/maskview/testing/tile_drawing_provider.h"
#include "retouch/table/filter_parameter_table.h"

namespace {

using VLAPIEX::CImage;
using VLAPIEX::RRGGBB8Info;
using VLAPIEX::RRGGBBAA8Info;
using VLAPIEX::testing::MakeImageLike;
using VLAPIEX::testing::MakeTiledImage;
using VLAPIEX::testing::Pixel;

// Three 150-pixel views sit side by side, with an 8-pixel gap before, between and after them: 3 x
// 150 + 4 x 8 = 482 wide and 150 + 2 x 8 = 166 high.
constexpr int kGap = 8;
constexpr int kView = 150;
constexpr int kRowWidth = 3 * kView + 4 * kGap;
constexpr int kRowHeight = kView + 2 * kGap;

// The portrait is read from the folder named in VL_TESTDATA, or from testdata under the working
// directory when that is unset. A missing file gives an empty byte vector, and PaintMaskViews
// returns an empty surface when the decoded picture is not valid.
vl::gfx::Surface LoadPortrait() {
  const char* folder = std::getenv("VL_TESTDATA");
  const std::filesystem::path path = std::filesystem::path(folder != nullptr ? folder : "testdata") / "portrait.png";
  std::ifstream file(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return vl::gfx::DecodePng(bytes);
}

// The portrait region (left, top, width, height) as an 8-bit picture in one tile, reduced as the filter panel
// reduces pictures for the view: the bilinear scale-down at int(1024 / (longer side / 146) + 0.5), made even.
template <class Info>
std::unique_ptr<CImage> ReducedPortrait(const vl::gfx::Surface& portrait, int left, int top, int width, int height) {
  auto full = MakeTiledImage<Info>(width, height, width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const vl::gfx::Color colour = portrait.ColorAt(left + x, top + y);
      Pixel<Info>(*full, x, y, VLAPIEX::kRed) = static_cast<uint8_t>(vl::gfx::RedOf(colour));
      Pixel<Info>(*full, x, y, VLAPIEX::kGreen) = static_cast<uint8_t>(vl::gfx::GreenOf(colour));
      Pixel<Info>(*full, x, y, VLAPIEX::kBlue) = static_cast<uint8_t>(vl::gfx::BlueOf(colour));
      if constexpr (Info::kChannels == 4) Pixel<Info>(*full, x, y, VLAPIEX::kAlpha) = 255;
    }
  }
  // For the 512-pixel square, 512 / 146 = 3.507 and 1024 / 3.507 + 0.5 = 292.5, which gives 292.
  // For the 420 x 280 crop, 1024 / 2.877 + 0.5 = 356.46, which gives 356.
  const double steps = static_cast<double>(std::max(width, height)) / 146.0;
  // Clearing the lowest bit makes an odd result one smaller, so the scale is always even.
  const int32_t scale = static_cast<int32_t>(1024.0 / steps + 0.5) & ~1;
  auto reduced = MakeImageLike<Info>(*full, scale);
  reduced->SetTilesValid(true);
  VLAPIEX::CScaleDownBilinearProcessor<VLAPIEX::CPlainTile<Info>, VLAPIEX::CPlainTile<Info>> scaleDown;
  scaleDown.RunSequential(full.get(), reduced.get(), &scale, false);
  return reduced;
}

// Copies a picture into a larger one at a row.
void Blit(const vl::gfx::Surface& from, vl::gfx::Surface& to, int top) {
  for (int y = 0; y < from.Height(); ++y) {
    std::memcpy(to.Data() + static_cast<size_t>(top + y) * static_cast<size_t>(to.Stride()),
                from.Data() + static_cast<size_t>(y) * static_cast<size_t>(from.Stride()),
                static_cast<size_t>(from.Width()) * 4);
  }
  to.MarkDirty();
}

vl::gfx::Surface PaintMaskViews(int theme, int dpi) {
  const vl::gfx::Surface portrait = LoadPortrait();
  if (!portrait.IsValid()) return {};
  // The square is the top-left 512 x 512 of the portrait as RGB; the landscape crop starts at (40,
  // 20), is 420 x 280 and carries alpha.
  const auto square = ReducedPortrait<RRGGBB8Info>(portrait, 0, 0, 512, 512);
  const auto landscape = ReducedPortrait<RRGGBBAA8Info>(portrait, 40, 20, 420, 280);

  controls_testing::ScopedApplication application;
  application.Preference("prTm").SetValue(theme);
  CSDKValueList& parameters = *application.Get().GetSession()->GetParameters();
  // The table defines the parameters that the FindByKey calls here and at the matte changes below
  // look up.
  DefineFilterParameterTable(parameters);
  // The views draw their tiles through this provider; without one, DrawMask draws nothing.
  application.Get().SetDataProvider(std::make_unique<maskview_testing::CTileDrawingProvider>());
  parameters.FindByKey(FourCC("vlSo"))->SetValue(80);

  vl::ui::HeadlessSession session;
  // The DPI override applies to everything painted below and is set back to 0 before returning.
  vl::gfx::SetLogicalDpiOverride(dpi);
  vl::gfx::Surface shot;
  {
    controls_testing::PictureDialog dialog;
    dialog.build = [&](CGenericDialog& parent) {
      // The third view gets no picture, so it has no display images and paints only its matte and
      // frame.
      const CImage* sources[] = {square.get(), landscape.get(), nullptr};
      for (int i = 0; i < 3; ++i) {
        const int left = kGap + i * (kView + kGap);
        auto* view = static_cast<CImageMaskView*>(parent.AddChild(new CImageMaskView(&parent, u"")));
        view->SetRect(RECT{left, kGap, left + kView, kGap + kView});
        view->SetApplication(&application.Get());
        // SetSourceImage copies the picture into the view's own display images.
        view->SetSourceImage(const_cast<CImage*>(sources[i]));
        view->SetMaskShown(true);
      }
    };
    if (dialog.Show(nullptr, u"", false)) {
      dialog.SetClientSize(kRowWidth, kRowHeight, false);
      for (int i = 0; i < dialog.Controls().Count(); ++i) {
        CGenericControl* control = dialog.Controls().At(i);
        if (control != &dialog) control->CGenericControl::SetRect(control->GetRect());  // places the windows
      }
      vl::ui::ShowWindow(dialog.GetDialogHwnd(), vl::ui::SW_SHOWNOACTIVATE);
      // Each capture first invalidates every control and dispatches the pending messages, so every
      // view repaints and RenderMask reads the session's current matte.
      const auto paint = [&] {
        vl::ui::Message message;
        for (int i = 0; i < dialog.Controls().Count(); ++i) dialog.Controls().At(i)->Invalidate(true, false);
        while (vl::ui::PeekMessage(message, true)) vl::ui::DispatchMessage(message);
        return vl::ui::CaptureWindow(dialog.GetDialogHwnd());
      };
      parameters.FindByKey(FourCC("vlSa"))->SetValue(0);  // None: the views start White
      const vl::gfx::Surface white = paint();
      // Order matters: a view keeps the last White or Black it saw, so after Black a later None
      // would still paint Black, which is why White is captured first.
      parameters.FindByKey(FourCC("vlSa"))->SetValue(2);
      const vl::gfx::Surface black = paint();
      if (white.IsValid() && black.IsValid()) {
        // The White capture goes on top and the Black one below it, in one surface as tall as
        // both.
        shot = vl::gfx::Surface(white.Width(), white.Height() + black.Height(), vl::gfx::PixelFormat::kRgb24);
        Blit(white, shot, 0);
        Blit(black, shot, white.Height());
      }
    }
  }
  vl::gfx::SetLogicalDpiOverride(0);
  return shot;
}

TEST(ImageMaskViewGoldenTest, PortraitOnBothMattesInBothThemes) {
  controls_testing::ExpectGoldenInBothThemes("mask_view", PaintMaskViews, kRowWidth);
}

}  // namespace
