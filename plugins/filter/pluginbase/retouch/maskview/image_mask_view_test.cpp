// The mask view on the headless backend: what a repaint renders from the session's values, the matte it adopts,
// where the tiles go, RGB and RGBA sources, and the view without a source image or a host provider.
#include "retouch/maskview/image_mask_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/application.h"
#include "app/values/four_char_code.h"
#include "controls/component_test_support.h"
#include "controls/dialog_test_support.h"
#include "image/pixel_formats.h"
#include "platform/ui/window_paint.h"
#include "processing/testing/image_fixtures.h"
#include "retouch/mask/show_mask_processor.h"
#include "retouch/maskview/testing/tile_drawing_provider.h"
#include "retouch/table/filter_parameter_table.h"

using vl::ui::HeadlessBackend;

namespace {

using VLAPIEX::CImage;
using VLAPIEX::RRGGBB8Info;
using VLAPIEX::RRGGBBAA8Info;
using VLAPIEX::testing::Fill;
using VLAPIEX::testing::FillRandom;
using VLAPIEX::testing::MakeImageLike;
using VLAPIEX::testing::MakeTiledImage;
using VLAPIEX::testing::Pixel;

constexpr vl::gfx::Color kWhite = vl::gfx::MakeRgb(255, 255, 255);
constexpr vl::gfx::Color kBlack = vl::gfx::MakeRgb(0, 0, 0);
// Where the dialog places the view.
constexpr RECT kViewRect{10, 10, 160, 160};

class ImageMaskViewTest : public controls_testing::ScriptedDialogTest {
 protected:
  void SetUp() override {
    ScriptedDialogTest::SetUp();
    DefineFilterParameterTable(*Parameters());
    auto provider = std::make_unique<maskview_testing::CTileDrawingProvider>();
    provider_ = provider.get();
    application_.SetDataProvider(std::move(provider));
  }

  CSDKValueList* Parameters() { return application_.GetSession()->GetParameters(); }
  void SetSessionValue(const char (&code)[5], int32_t value) { Parameters()->FindByKey(FourCC(code))->SetValue(value); }

  // Shows a new dialog holding a view of the fixture's application (the previous dialog goes); the view shows its
  // mask.
  CImageMaskView* ShowView(CImage* source) {
    dialog_ = std::make_unique<controls_testing::PictureDialog>();
    dialog_->build = [this, source](CGenericDialog& dialog) {
      view_ = controls_testing::Add<CImageMaskView>(dialog, u"", kViewRect);
      view_->SetApplication(&application_);
      view_->SetSourceImage(source);
      view_->SetMaskShown(true);
    };
    EXPECT_TRUE(dialog_->Show(nullptr, u"", false));
    dialog_->SetClientSize(170, 170, false);
    vl::ui::ShowWindow(dialog_->GetDialogHwnd(), vl::ui::SW_SHOWNOACTIVATE);
    Pump();
    return view_;
  }

  void Pump() {
    vl::ui::Message message;
    while (vl::ui::PeekMessage(message, true)) vl::ui::DispatchMessage(message);
  }

  vl::gfx::Surface Repaint() {
    view_->Invalidate(true, false);
    Pump();
    return vl::ui::CaptureWindow(dialog_->GetDialogHwnd());
  }

  // The mask the session's values give for the source, on the matte given, rendered straight from the lists.
  template <class Info>
  std::unique_ptr<CImage> ExpectedMask(CImage& source, int32_t matte, const CSDKValueDataList* own = nullptr) {
    auto expected = MakeImageLike<Info>(source);
    CSDKValueDataList values;
    values.AssignFromValues(*Parameters());
    values.FindByKey(FourCC("vlSa"))->SetValue(matte);
    if (own != nullptr) {
      for (const CSDKValueData& value : *own) values.FindByKey(value.GetCode())->SetValue(value.GetValue());
    }
    const bool rendered =
        Info::kChannels == 4
            ? VLAPIEX::RenderSkinMaskRGBA(&source, expected.get(), &values, Parameters(), nullptr, nullptr)
            : VLAPIEX::RenderSkinMaskRGB(&source, expected.get(), &values, Parameters(), nullptr, nullptr);
    EXPECT_TRUE(rendered);
    return expected;
  }

  // Compares the shown picture with a mask image: the top-left pixel of the picture lies at `origin` of the
  // dialog, and `visible` pixels of each side show.
  template <class Info>
  void ExpectShown(const vl::gfx::Surface& shot, const CImage& mask, POINT origin, POINT visible) {
    int mismatches = 0;
    for (int32_t y = 0; y < visible.y; ++y) {
      for (int32_t x = 0; x < visible.x; ++x) {
        const vl::gfx::Color colour = shot.ColorAt(origin.x + x, origin.y + y);
        const auto red = Pixel<Info>(mask, x, y, VLAPIEX::kRed);
        const auto green = Pixel<Info>(mask, x, y, VLAPIEX::kGreen);
        const auto blue = Pixel<Info>(mask, x, y, VLAPIEX::kBlue);
        if (colour != vl::gfx::MakeRgb(red, green, blue) && ++mismatches < 5) {
          ADD_FAILURE() << "pixel " << x << ", " << y;
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
  }

  CApplication application_;
  maskview_testing::CTileDrawingProvider* provider_ = nullptr;
  std::unique_ptr<controls_testing::PictureDialog> dialog_;
  CImageMaskView* view_ = nullptr;
};

// A landscape picture of 146 x 97 in the default view: image rectangle (2, 26)-(148, 123), tiles drawn one pixel
// further in, so the dialog shows picture pixel (0, 0) at the view's (3, 27) and the clip cuts the last column and
// the last row.
constexpr POINT kLandscapeOrigin{kViewRect.left + 3, kViewRect.top + 27};
constexpr POINT kLandscapeVisible{145, 96};

TEST_F(ImageMaskViewTest, RepaintRendersTheSessionsCurrentMaskSettings) {
  auto source = MakeTiledImage<RRGGBB8Info>(146, 97, 146, 97);
  FillRandom<RRGGBB8Info>(*source, 7);
  ShowView(source.get());
  SetSessionValue("vlSa", 2);
  SetSessionValue("vlSo", 100);
  const vl::gfx::Surface before = Repaint();
  ExpectShown<RRGGBB8Info>(before, *ExpectedMask<RRGGBB8Info>(*source, 2), kLandscapeOrigin, kLandscapeVisible);

  // Another hue and a wider latitude: the next repaint shows the new mask, which differs in many pixels.
  SetSessionValue("vlSh", 130);
  SetSessionValue("vlSr", 90);
  const vl::gfx::Surface after = Repaint();
  ExpectShown<RRGGBB8Info>(after, *ExpectedMask<RRGGBB8Info>(*source, 2), kLandscapeOrigin, kLandscapeVisible);
  int changed = 0;
  for (int32_t y = 0; y < kLandscapeVisible.y; ++y) {
    for (int32_t x = 0; x < kLandscapeVisible.x; ++x) {
      const POINT at{kLandscapeOrigin.x + x, kLandscapeOrigin.y + y};
      if (before.ColorAt(at.x, at.y) != after.ColorAt(at.x, at.y)) ++changed;
    }
  }
  EXPECT_GT(changed, 1000);
}

// The view paints with the last White or Black the session held, White before any: its background and the matte
// that non-skin pixels (pure blue) take.
TEST_F(ImageMaskViewTest, MatteFollowsTheLastWhiteOrBlackOfTheSession) {
  auto source = MakeTiledImage<RRGGBB8Info>(146, 97, 146, 97);
  Fill<RRGGBB8Info>(*source, [](int32_t, int32_t, int c) { return c == VLAPIEX::kBlue ? 255 : 0; });
  ShowView(source.get());
  SetSessionValue("vlSo", 100);
  struct Step {
    int32_t sessionMatte;
    vl::gfx::Color shown;
  };
  const Step steps[] = {{0, kWhite}, {2, kBlack}, {0, kBlack}, {1, kWhite}, {0, kWhite}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.sessionMatte);
    SetSessionValue("vlSa", step.sessionMatte);
    const vl::gfx::Surface shot = Repaint();
    EXPECT_EQ(shot.ColorAt(kViewRect.left + 1, kViewRect.top + 1), step.shown);      // background
    EXPECT_EQ(shot.ColorAt(kViewRect.left + 75, kViewRect.top + 140), step.shown);   // below the picture
    EXPECT_EQ(shot.ColorAt(kLandscapeOrigin.x + 50, kLandscapeOrigin.y + 50), step.shown);  // non-skin picture
    EXPECT_EQ(shot.ColorAt(kViewRect.left, kViewRect.top), kBlack);                  // frame
    // The view leaves the session's choice alone.
    EXPECT_EQ(Parameters()->FindByKey(FourCC("vlSa"))->GetValue(), step.sessionMatte);
  }
}

TEST_F(ImageMaskViewTest, RgbaSourceKeepsItsAlphaAndShowsItsMask) {
  auto source = MakeTiledImage<RRGGBBAA8Info>(146, 97, 64, 64);
  FillRandom<RRGGBBAA8Info>(*source, 11);
  Fill<RRGGBBAA8Info>(*source, [&](int32_t x, int32_t y, int c) {
    return c == VLAPIEX::kAlpha ? 17 : Pixel<RRGGBBAA8Info>(*source, x, y, c);
  });
  CImageMaskView* view = ShowView(source.get());
  ASSERT_NE(view->GetSourceView(), nullptr);
  EXPECT_EQ(view->GetSourceView()->GetChannelCount(), 4);
  EXPECT_EQ(view->GetMaskView()->GetChannelCount(), 4);
  EXPECT_EQ(view->GetMaskView()->GetTileCount(), source->GetTileCount());
  SetSessionValue("vlSa", 1);
  const vl::gfx::Surface shot = Repaint();
  const auto expected = ExpectedMask<RRGGBBAA8Info>(*source, 1);
  ExpectShown<RRGGBBAA8Info>(shot, *expected, kLandscapeOrigin, kLandscapeVisible);
  for (const POINT at : {POINT{0, 0}, POINT{100, 70}, POINT{145, 96}}) {
    EXPECT_EQ(Pixel<RRGGBBAA8Info>(*view->GetMaskView(), at.x, at.y, VLAPIEX::kAlpha), 17);
  }
}

// Two views in one dialog, each of its own application: each renders from its own session's values and draws
// through its own provider.
TEST_F(ImageMaskViewTest, EachViewReadsTheApplicationItWasHanded) {
  CApplication other;
  DefineFilterParameterTable(*other.GetSession()->GetParameters());
  auto otherProvider = std::make_unique<maskview_testing::CTileDrawingProvider>();
  maskview_testing::CTileDrawingProvider* otherTargets = otherProvider.get();
  other.SetDataProvider(std::move(otherProvider));
  SetSessionValue("vlSa", 1);
  SetSessionValue("vlSo", 100);
  other.GetSession()->GetParameters()->FindByKey(FourCC("vlSa"))->SetValue(2);
  other.GetSession()->GetParameters()->FindByKey(FourCC("vlSo"))->SetValue(100);

  auto source = MakeTiledImage<RRGGBB8Info>(146, 97, 64, 64);
  Fill<RRGGBB8Info>(*source, [](int32_t, int32_t, int c) { return c == VLAPIEX::kBlue ? 255 : 0; });
  constexpr RECT kOtherRect{kViewRect.right + 10, kViewRect.top, kViewRect.right + 160, kViewRect.bottom};
  controls_testing::PictureDialog dialog;
  CImageMaskView* views[2] = {nullptr, nullptr};
  dialog.build = [&](CGenericDialog& parent) {
    CApplication* applications[2] = {&application_, &other};
    const RECT rects[2] = {kViewRect, kOtherRect};
    for (int i = 0; i < 2; ++i) {
      views[i] = controls_testing::Add<CImageMaskView>(parent, u"", rects[i]);
      views[i]->SetApplication(applications[i]);
      views[i]->SetSourceImage(source.get());
      views[i]->SetMaskShown(true);
    }
  };
  ASSERT_TRUE(dialog.Show(nullptr, u"", false));
  dialog.SetClientSize(kOtherRect.right + 10, 170, false);
  vl::ui::ShowWindow(dialog.GetDialogHwnd(), vl::ui::SW_SHOWNOACTIVATE);
  Pump();
  provider_->targets.clear();
  otherTargets->targets.clear();
  for (CImageMaskView* view : views) view->Invalidate(true, false);
  Pump();
  const vl::gfx::Surface shot = vl::ui::CaptureWindow(dialog.GetDialogHwnd());
  // The fixture's session holds White, the other's Black: background and non-skin picture pixels follow each.
  EXPECT_EQ(shot.ColorAt(kViewRect.left + 1, kViewRect.top + 1), kWhite);
  EXPECT_EQ(shot.ColorAt(kLandscapeOrigin.x + 50, kLandscapeOrigin.y + 50), kWhite);
  EXPECT_EQ(shot.ColorAt(kOtherRect.left + 1, kOtherRect.top + 1), kBlack);
  EXPECT_EQ(shot.ColorAt(kOtherRect.left + 3 + 50, kOtherRect.top + 27 + 50), kBlack);
  const size_t tiles = static_cast<size_t>(source->GetTileCount());
  EXPECT_EQ(provider_->targets.size(), tiles);
  EXPECT_EQ(otherTargets->targets.size(), tiles);
}

// The display copy holds the picture pixel for pixel in the picture's tile layout.
TEST_F(ImageMaskViewTest, SourceImageIsCopiedPixelForPixel) {
  struct Case {
    int32_t width, height, tile;
    bool rgba;
  };
  const Case cases[] = {{146, 97, 146, true}, {146, 146, 64, false}, {97, 146, 40, true}, {30, 20, 8, false}};
  for (const Case& c : cases) {
    CImageMaskView view(nullptr, u"");
    std::unique_ptr<CImage> source;
    if (c.rgba) {
      source = MakeTiledImage<RRGGBBAA8Info>(c.width, c.height, c.tile, c.tile);
      FillRandom<RRGGBBAA8Info>(*source, 3);
    } else {
      source = MakeTiledImage<RRGGBB8Info>(c.width, c.height, c.tile, c.tile);
      FillRandom<RRGGBB8Info>(*source, 3);
    }
    view.SetSourceImage(source.get());
    CImage* copy = view.GetSourceView();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetTileCount(), source->GetTileCount());
    EXPECT_EQ(copy->GetWidth(), c.width);
    EXPECT_EQ(copy->GetHeight(), c.height);
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) {
        for (int channel = 0; channel < (c.rgba ? 4 : 3); ++channel) {
          const int32_t want = c.rgba ? Pixel<RRGGBBAA8Info>(*source, x, y, channel)
                                      : Pixel<RRGGBB8Info>(*source, x, y, channel);
          const int32_t got =
              c.rgba ? Pixel<RRGGBBAA8Info>(*copy, x, y, channel) : Pixel<RRGGBB8Info>(*copy, x, y, channel);
          ASSERT_EQ(got, want) << c.width << "x" << c.height << " at " << x << ", " << y;
        }
      }
    }
  }
}

// Null images and images the view cannot show leave it as it was.
TEST_F(ImageMaskViewTest, UnusableSourceImagesChangeNothing) {
  CImageMaskView view(nullptr, u"");
  view.SetSourceImage(nullptr);
  EXPECT_EQ(view.GetSourceView(), nullptr);
  EXPECT_EQ(view.GetMaskView(), nullptr);
  auto good = MakeTiledImage<RRGGBB8Info>(40, 30, 40, 30);
  view.SetSourceImage(good.get());
  CImage* source = view.GetSourceView();
  CImage* mask = view.GetMaskView();
  ASSERT_NE(source, nullptr);
  auto deep = MakeTiledImage<VLAPIEX::RRGGBB16Info>(40, 30, 40, 30);
  auto empty = std::make_unique<CImage>();
  for (CImage* image : {static_cast<CImage*>(nullptr), static_cast<CImage*>(deep.get()), empty.get()}) {
    view.SetSourceImage(image);
    EXPECT_EQ(view.GetSourceView(), source);
    EXPECT_EQ(view.GetMaskView(), mask);
  }
}

// Without a source image, or without a host provider, the view paints its matte and frame only. At opacity 0 a
// grey picture shows almost unchanged (100 becomes 99), so a drawn picture could not pass for the matte (the
// middle case shows one).
TEST_F(ImageMaskViewTest, NothingToDrawLeavesMatteAndFrame) {
  struct Case {
    bool withSource;
    bool withProvider;
    int32_t matte;
    vl::gfx::Color inside;
  };
  const vl::gfx::Color grey = vl::gfx::MakeRgb(99, 99, 99);
  // Without a picture nothing is rendered, so the view never adopts the session's Black either.
  const Case cases[] = {{false, true, 2, kWhite}, {true, true, 1, grey}, {true, false, 1, kWhite}};
  SetSessionValue("vlSo", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.withSource << c.withProvider);
    auto source = MakeTiledImage<RRGGBB8Info>(146, 97, 146, 97);
    Fill<RRGGBB8Info>(*source, [](int32_t, int32_t, int) { return 100; });
    if (!c.withProvider) {
      application_.SetDataProvider(nullptr);
      provider_ = nullptr;
    }
    CImageMaskView* view = ShowView(c.withSource ? source.get() : nullptr);
    SetSessionValue("vlSa", c.matte);
    const vl::gfx::Surface shot = Repaint();
    const vl::gfx::Color matte = c.withSource && c.matte == 2 ? kBlack : kWhite;
    EXPECT_EQ(shot.ColorAt(kViewRect.left + 1, kViewRect.top + 1), matte);
    EXPECT_EQ(shot.ColorAt(kLandscapeOrigin.x + 60, kLandscapeOrigin.y + 40), c.inside);
    EXPECT_EQ(shot.ColorAt(kViewRect.left, kViewRect.top + 50), kBlack);
    EXPECT_EQ(shot.ColorAt(kViewRect.right - 1, kViewRect.top + 50), kBlack);
    EXPECT_EQ(view->GetSourceView() != nullptr, c.withSource);
    if (!c.withSource) {
      EXPECT_TRUE(provider_->targets.empty());
    }
  }
}

// Every tile goes to its rectangle moved by the image rectangle's corner and by (1, 1), flipped for bottom-up
// pictures; each paint rebuilds the tiles' bitmaps from the fresh render.
TEST_F(ImageMaskViewTest, TilesAreDrawnAtTheirPlacesWithFreshBitmaps) {
  for (const bool bottomUp : {false, true}) {
    SCOPED_TRACE(bottomUp);
    auto source = MakeTiledImage<RRGGBB8Info>(146, 97, 64, 64);
    source->SetBottomUp(bottomUp);
    FillRandom<RRGGBB8Info>(*source, 5);
    CImageMaskView* view = ShowView(source.get());
    SetSessionValue("vlSa", 1);
    provider_->targets.clear();
    provider_->bitmapsBuilt = 0;
    Repaint();
    const CImage* mask = view->GetMaskView();
    ASSERT_EQ(static_cast<int32_t>(provider_->targets.size()), mask->GetTileCount());
    EXPECT_EQ(provider_->bitmapsBuilt, mask->GetTileCount());
    for (int32_t i = 0; i < mask->GetTileCount(); ++i) {
      const VLAPIEX::CImageTile* tile = mask->GetTile(i);
      const float top = static_cast<float>(bottomUp ? 97 - tile->GetY1() : tile->GetY0());
      const float bottom = static_cast<float>(bottomUp ? 97 - tile->GetY0() : tile->GetY1());
      const ImageRectF& target = provider_->targets[static_cast<size_t>(i)];
      EXPECT_EQ(target.left, static_cast<float>(tile->GetX0() + 3));
      EXPECT_EQ(target.right, static_cast<float>(tile->GetX1() + 3));
      EXPECT_EQ(target.top, top + 27);
      EXPECT_EQ(target.bottom, bottom + 27);
    }
    Repaint();
    EXPECT_EQ(provider_->bitmapsBuilt, 2 * mask->GetTileCount());
  }
}

TEST(ImageMaskViewGeometryTest, ImageRectangleKeepsThePicturesProportions) {
  struct Case {
    int32_t width, height;  // 0: no source image
    RECT expected;
  };
  const Case cases[] = {
      {146, 97, RECT{2, 26, 148, 123}},   // landscape: full width, band of 97 centred
      {146, 146, RECT{4, 2, 146, 148}},   // square: full height, band 146 x 142 / 146 = 142
      {97, 146, RECT{27, 2, 121, 148}},   // portrait: band 97 x 142 / 146 = 94.3
      {0, 0, RECT{2, 2, 148, 148}},       // nothing to keep in proportion
  };
  for (const Case& c : cases) {
    CImageMaskView view(nullptr, u"");
    view.SetRect(RECT{0, 0, 150, 150});
    auto source = c.width > 0 ? MakeTiledImage<RRGGBB8Info>(c.width, c.height, c.width, c.height) : nullptr;
    view.SetSourceImage(source.get());
    const RECT rect = view.GetImageRect();
    EXPECT_EQ(rect.left, c.expected.left) << c.width << "x" << c.height;
    EXPECT_EQ(rect.top, c.expected.top) << c.width << "x" << c.height;
    EXPECT_EQ(rect.right, c.expected.right) << c.width << "x" << c.height;
    EXPECT_EQ(rect.bottom, c.expected.bottom) << c.width << "x" << c.height;
  }
}

TEST(ImageMaskViewGeometryTest, ConstructionDefaults) {
  CImageMaskView view(nullptr, u"");
  EXPECT_EQ(view.GetWidth(), 150);
  EXPECT_EQ(view.GetHeight(), 150);
  EXPECT_EQ(view.GetBorder(), 2);
  EXPECT_EQ(view.GetValueIndex(), -1);
  EXPECT_FALSE(view.IsMaskShown());
  EXPECT_TRUE(view.GetValues().empty());
}

// The view's own hue replaces the session's in its mask; clearing the own values brings the session's back.
TEST_F(ImageMaskViewTest, OwnValuesOverrideTheSessionsMaskSettings) {
  auto source = MakeTiledImage<RRGGBB8Info>(146, 97, 146, 97);
  FillRandom<RRGGBB8Info>(*source, 9);
  CImageMaskView* view = ShowView(source.get());
  SetSessionValue("vlSa", 2);
  CSDKValueDataList own;
  own.Append(CSDKValueData(FourCC("vlSh"), 140));
  own.SetId(77);
  view->SetValues(own);
  EXPECT_EQ(view->GetValues().GetId(), 77);
  ExpectShown<RRGGBB8Info>(Repaint(), *ExpectedMask<RRGGBB8Info>(*source, 2, &own), kLandscapeOrigin,
                           kLandscapeVisible);
  // Cleared without force: the values were set, so they go, and the view repaints with the session's hue.
  view->ClearValues(false);
  EXPECT_TRUE(view->GetValues().empty());
  Pump();
  ExpectShown<RRGGBB8Info>(vl::ui::CaptureWindow(dialog_->GetDialogHwnd()), *ExpectedMask<RRGGBB8Info>(*source, 2),
                           kLandscapeOrigin, kLandscapeVisible);
}

TEST_F(ImageMaskViewTest, ClearValuesWithoutForceRightAfterConstructionDoesNothing) {
  auto source = MakeTiledImage<RRGGBB8Info>(146, 97, 146, 97);
  FillRandom<RRGGBB8Info>(*source, 9);
  CImageMaskView* view = ShowView(source.get());
  // Values put in through the reference leave the cleared flag of the fresh view set.
  view->ValuesRef().Append(CSDKValueData(FourCC("vlSh"), 140));
  Repaint();
  provider_->targets.clear();
  view->ClearValues(false);
  Pump();
  EXPECT_EQ(view->GetValues().size(), 1u);
  EXPECT_TRUE(provider_->targets.empty());
  view->ClearValues(true);
  Pump();
  EXPECT_TRUE(view->GetValues().empty());
  EXPECT_FALSE(provider_->targets.empty());  // repainted
}

// A click reports the view's command like any button's and changes no value.
TEST_F(ImageMaskViewTest, AClickReportsTheCommandAndChangesNoValue) {
  auto source = MakeTiledImage<RRGGBB8Info>(146, 97, 146, 97);
  FillRandom<RRGGBB8Info>(*source, 4);
  struct Recorder : CControlActionHandler {
    std::vector<int> kinds;
    bool HandleAction(CGenericControl*, intptr_t, int kind) override {
      kinds.push_back(kind);
      return true;
    }
  } recorder;
  controls_testing::PictureDialog dialog;
  CImageMaskView* view = nullptr;
  dialog.build = [&](CGenericDialog& parent) {
    view = controls_testing::Add<CImageMaskView>(parent, u"", kViewRect);
    view->SetApplication(&application_);
    view->SetSourceImage(source.get());
    view->SetMaskShown(true);
    view->SetCommandId(1290);
    view->SetActionHandler(&recorder);
  };
  SetSessionValue("vlSa", 2);
  CSDKValueDataList before;
  before.AssignFromValues(*Parameters());
  Step(0, [&] { HeadlessBackend::Click(view->GetHwnd()); });
  Step(0, [&] { dialog.Close(2); });
  dialog.DoModal(nullptr, u"Test", false);
  EXPECT_EQ(recorder.kinds, std::vector<int>{1290});
  CSDKValueDataList after;
  after.AssignFromValues(*Parameters());
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_TRUE(after.Items()[i].Equals(before.Items()[i]));
}

}  // namespace
