/*
 * Tests the thumbnail strip: how it lays out its button column for strips of various sizes and
 * image counts, how it pages by the visible count, how it grows when images are added, the
 * thumbnail fitting arithmetic, how clicks reach the dialog as the select command, and loading on
 * demand with tooltips through a fake image source. A final test paints four images in both
 * themes. The fake source records requests, cancels and drawn targets so the tests can check what
 * the strip asked of it. The picture test then samples the painted surface's pixels.
 */
#include "standalone/strip/img_btn_container.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "controls/component_test_support.h"
#include "controls/control_draw.h"
#include "filterui/view/view_image.h"
#include "platform/gfx/golden_image.h"

namespace {

// Images whose thumbnails are small display images of one colour each; previews load when asked and the test says
// so. Its provider paints the fitted target in the thumbnail's colour and records the targets.
class CFakeImageSource final : public CImgBtnImageSource, public CImageDataProvider {
 public:
  explicit CFakeImageSource(int32_t count) : count_(count) {}

  int32_t GetImageCount() const override { return count_; }
  int32_t GetCurrentImageIndex() const override { return 0; }
  std::u16string GetImageDisplayName(int32_t index) override {
    // Only the last digit of the index goes into the name: index 1 gives "photo1.jpg", index 12
    // gives "photo2.jpg".
    return u"photo" + std::u16string(1, static_cast<char16_t>(u'0' + index % 10)) + u".jpg";
  }
  std::u16string GetImageProblem(int32_t index) override {
    const auto found = problems.find(index);
    return found != problems.end() ? found->second : std::u16string();
  }
  VLAPIEX::CImage* MakeThumbnail(int32_t index, int32_t size) override {
    if (index >= count_) return nullptr;
    // Landscape, portrait and square in turn.
    const int width = index % 3 == 1 ? size / 2 : size;
    const int height = index % 3 == 0 ? size * 2 / 3 : size;
    std::unique_ptr<VLAPIEX::CImage> image = VLAPIEX::CreateViewImage(3);
    image->SetSize(width, height);
    // Only a single-tile image is filled; any other layout gives null, as a missing preview would.
    if (!image->BuildTileLayout(width, height, false) || image->GetTileCount() != 1) return nullptr;
    auto* tile = dynamic_cast<VLAPIEX::CViewImageTileRGB8*>(image->GetTile(0));
    // Red shade 60, 100, 140 and 180 for indexes 0 to 3, with green 255 less that. Blue stays 128,
    // so no thumbnail passes the red-mark test of the picture test (index 3 has red 180 and green
    // 75, but blue is not below 90).
    const uint8_t shade = static_cast<uint8_t>(60 + 40 * index);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        *tile->ChannelAddress(x, y, VLAPIEX::kRed) = shade;
        *tile->ChannelAddress(x, y, VLAPIEX::kGreen) = static_cast<uint8_t>(255 - shade);
        *tile->ChannelAddress(x, y, VLAPIEX::kBlue) = 128;
      }
    }
    return image.release();
  }
  CImageDataProvider* GetThumbnailProvider(int32_t) override { return this; }
  bool IsImageLoaded(int index) override { return loaded.count(index) != 0; }
  // Nothing loads here: a test marks an index in `loaded` and calls OnImageLoaded itself when it
  // wants the preview to arrive.
  void RequestImageLoad(int index, CImageLoadHandler* handler) override {
    requests.push_back(index);
    handlers.push_back(handler);
  }
  void CancelImageLoad(int index) override { cancelled.push_back(index); }

  ControlDraw* DrawPreview(ControlDraw* context, VLAPIEX::CViewImageTileBase* tile, const uint8_t*,
                           const ImageRectF& rect, bool) override {
    // The target is recorded before any check, so `targets` counts every draw request.
    targets.push_back(rect);
    auto* rgb = dynamic_cast<VLAPIEX::CViewImageTileRGB8*>(tile);
    if (context == nullptr || rgb == nullptr) return nullptr;
    // The tile is a single colour, so its first pixel gives the colour for the whole target.
    const COLORREF colour = vl::gfx::MakeRgb(*rgb->ChannelAddress(0, 0, VLAPIEX::kRed),
                                             *rgb->ChannelAddress(0, 0, VLAPIEX::kGreen),
                                             *rgb->ChannelAddress(0, 0, VLAPIEX::kBlue));
    context->FillRectColor(RECT{static_cast<int>(rect.left), static_cast<int>(rect.top),
                                static_cast<int>(rect.right), static_cast<int>(rect.bottom)},
                           colour);
    return context;
  }

  std::set<int> loaded;
  std::map<int, std::u16string> problems;
  std::vector<int> requests;
  std::vector<CImageLoadHandler*> handlers;
  std::vector<int> cancelled;
  std::vector<ImageRectF> targets;

 private:
  int32_t count_;
};

class CStripDialog : public CGenericDialog {
 public:
  void BuildContent() override {}
};

// The rectangle a button has while it is hidden.
constexpr RECT kHidden{-1, -1, -1, -1};

TEST(ImgBtnContainerTest, LayoutPlacesTheButtonsThatFitAndHidesTheRest) {
  struct Case {
    const char* name;
    int32_t images;
    RECT strip;
    int visible;
    int placed;        // buttons with a rectangle
    RECT firstButton;  // the first button's rectangle
  };
  // Buttons 96 wide are centred in wider strips: (110 - 96) / 2 = 7 gives 7..103. A strip narrower
  // than a button gives its full width. Six buttons need 6 * 96 + 5 * 6 = 606 of 620 pixels, while
  // seven would need 708. A strip 360 high fits 3 buttons (300), and a strip 90 high fits none.
  const Case cases[] = {
      {"one image", 1, RECT{0, 0, 110, 620}, 6, 1, RECT{7, 0, 103, 96}},
      {"25 images, 620 high", 25, RECT{0, 0, 110, 620}, 6, 6, RECT{7, 0, 103, 96}},
      {"offset strip", 3, RECT{200, 40, 300, 400}, 3, 3, RECT{202, 40, 298, 136}},
      {"narrower than a button", 4, RECT{10, 0, 80, 300}, 3, 3, RECT{10, 0, 80, 96}},
      {"tall enough for 22, at most 20", 30, RECT{0, 0, 96, 22 * 102}, 20, 20, RECT{0, 0, 96, 96}},
      {"shorter than a button", 5, RECT{0, 0, 96, 90}, 0, 0, kHidden},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CImgBtnContainer strip(nullptr, u"");
    strip.SetImageCount(c.images);
    strip.SetRect(c.strip);
    EXPECT_EQ(strip.GetVisibleCount(), c.visible);
    int placed = 0;
    for (int position = 0; position < CImgBtnContainer::kButtonCount; ++position) {
      const RECT rect = strip.GetButton(position)->GetRect();
      if (rect == kHidden) continue;
      ++placed;
      // Down from the top, 6 pixels apart, inside the strip.
      EXPECT_EQ(rect.top, c.strip.top + position * 102);
      EXPECT_LE(rect.bottom, c.strip.bottom);
    }
    EXPECT_EQ(placed, c.placed);
    // When no button fits, even the first one is hidden.
    EXPECT_EQ(strip.GetButton(0)->GetRect(), c.firstButton);
  }
}

TEST(ImgBtnContainerTest, PagingMovesByTheVisibleCountAndStopsAtTheEnds) {
  CImgBtnContainer strip(nullptr, u"");
  strip.SetImageCount(25);
  strip.SetRect(RECT{0, 0, 110, 620});
  // Next counts as enabled while the last image is out of view, and Previous while the first image
  // is.
  const auto nextEnabled = [&] { return !strip.IsIndexVisible(24); };
  const auto previousEnabled = [&] { return !strip.IsIndexVisible(0); };
  EXPECT_FALSE(previousEnabled());
  EXPECT_TRUE(nextEnabled());

  // Six buttons are visible, so each page moves by 6. Once image 24 is in view (first index 24),
  // another page forward leaves the first index at 24.
  const int32_t forward[] = {6, 12, 18, 24, 24};
  for (const int32_t first : forward) {
    strip.PageForward();
    EXPECT_EQ(strip.GetFirstIndex(), first);
    // Button 5 follows the first index even past the 25 images, holding 29 on the last page.
    EXPECT_EQ(strip.GetButton(5)->GetImageIndex(), first + 5);
  }
  EXPECT_FALSE(nextEnabled());
  EXPECT_TRUE(previousEnabled());
  EXPECT_TRUE(strip.IsIndexVisible(24));
  EXPECT_FALSE(strip.IsIndexVisible(25));  // past the images, though a button holds it

  // Back by 6 each time, stopping at 0.
  const int32_t back[] = {18, 12, 6, 0, 0};
  for (const int32_t first : back) {
    strip.PageBack();
    EXPECT_EQ(strip.GetFirstIndex(), first);
  }
  EXPECT_FALSE(previousEnabled());

  // A strip of 20 visible buttons pages by 20; back from 20 by 20 again.
  CImgBtnContainer tall(nullptr, u"");
  // 30 images with 20 visible: forward shows 20..29, a second forward stays at 20, and back
  // returns to 0.
  tall.SetImageCount(30);
  tall.SetRect(RECT{0, 0, 96, 22 * 102});
  tall.PageForward();
  EXPECT_EQ(tall.GetFirstIndex(), 20);
  tall.PageForward();
  EXPECT_EQ(tall.GetFirstIndex(), 20);
  tall.PageBack();
  EXPECT_EQ(tall.GetFirstIndex(), 0);

  // With one image both paging buttons stay disabled.
  CImgBtnContainer single(nullptr, u"");
  // The image count is left at its initial 1, so image 0 is the only one and it is already
  // visible.
  single.SetRect(RECT{0, 0, 110, 620});
  EXPECT_TRUE(single.IsIndexVisible(0));
  single.PageForward();
  EXPECT_EQ(single.GetFirstIndex(), 0);
}

TEST(ImgBtnContainerTest, MoreImagesShowTheButtonsHiddenForLackOfThem) {
  CImgBtnContainer strip(nullptr, u"");
  strip.SetImageCount(1);
  strip.SetRect(RECT{0, 0, 110, 620});
  EXPECT_EQ(strip.GetButton(1)->GetRect(), kHidden);
  // Setting the count alone moves no button; UpdateLayout places the buttons newly backed by
  // images at 102 and 204.
  strip.SetImageCount(3);
  strip.UpdateLayout();
  EXPECT_EQ(strip.GetButton(1)->GetRect(), (RECT{7, 102, 103, 198}));
  EXPECT_EQ(strip.GetButton(2)->GetRect(), (RECT{7, 204, 103, 300}));
  EXPECT_EQ(strip.GetButton(3)->GetRect(), kHidden);
}

TEST(ImgBtnContainerTest, FitThumbnailKeepsTheAspectInsideTheBox) {
  struct Case {
    int32_t width, height;
    ImageRectF expected;
  };
  const RECT box{10, 20, 100, 110};  // 90 x 90, centre (55, 65)
  const Case cases[] = {
      {96, 64, {12, 37, 98, 93}},   // landscape: half height floor(64 * 86 / 96 / 2) = 28
      {48, 96, {34, 22, 76, 108}},  // portrait: half width floor(48 * 86 / 96 / 2) = 21
      {96, 96, {12, 22, 98, 108}},  // square counts as portrait
      {96, 1, {12, 65, 98, 65}},    // a sliver rounds down to nothing
  };
  // Exact comparison works because the fitted edges come out as whole numbers.
  for (const Case& c : cases) {
    const ImageRectF fit = CImgButton::FitThumbnail(box, c.width, c.height);
    EXPECT_EQ(fit.left, c.expected.left) << c.width << "x" << c.height;
    EXPECT_EQ(fit.top, c.expected.top) << c.width << "x" << c.height;
    EXPECT_EQ(fit.right, c.expected.right) << c.width << "x" << c.height;
    EXPECT_EQ(fit.bottom, c.expected.bottom) << c.width << "x" << c.height;
  }
}

// Records the actions that reach the dialog.
class CRecordingHandler final : public CControlActionHandler {
 public:
  // Every action counts as handled, and its sender and kind are kept in order.
  bool HandleAction(CGenericControl* sender, intptr_t, int kind) override {
    actions.emplace_back(sender, kind);
    return true;
  }
  std::vector<std::pair<CGenericControl*, int>> actions;
};

TEST(ImgBtnContainerTest, ClickSelectsAVisibleImageAndTellsTheWindowEachTime) {
  controls_testing::ScopedApplication application;
  CStripDialog dialog;
  dialog.SetApplication(&application.Get());
  CRecordingHandler recorder;
  dialog.SetActionHandler(&recorder);
  // The strip is the dialog's child, so its actions reach the recorder set on the dialog.
  auto* strip = static_cast<CImgBtnContainer*>(dialog.AddChild(new CImgBtnContainer(&dialog, u"")));
  strip->SetImageCount(8);
  strip->SetRect(RECT{0, 0, 110, 620});

  strip->GetButton(2)->OnClick(POINT{});
  EXPECT_EQ(strip->GetSelectedIndex(), 2);
  // The checked state follows the strip's selected index, not the button that was last clicked.
  EXPECT_TRUE(strip->GetButton(2)->IsChecked());
  EXPECT_FALSE(strip->GetButton(0)->IsChecked());
  strip->GetButton(2)->OnClick(POINT{});  // again: the window hears it again
  int selections = 0;
  for (const auto& [sender, kind] : recorder.actions) {
    if (kind != kSelectImageCommand) continue;
    ++selections;
    EXPECT_EQ(sender, strip);
  }
  // Two clicks on the same image give two select commands, each sent by the strip.
  EXPECT_EQ(selections, 2);

  // A button past the images and one paged out of view select nothing.
  recorder.actions.clear();
  // With 8 images and 6 visible buttons, button 9 holds image 9, which is past the images.
  strip->GetButton(9)->OnClick(POINT{});
  strip->GetButton(6)->OnClick(POINT{});  // image 6 lies below the six visible buttons
  EXPECT_EQ(strip->GetSelectedIndex(), 2);
  for (const auto& action : recorder.actions) EXPECT_NE(action.second, kSelectImageCommand);
}

TEST(ImgBtnContainerTest, ThumbnailsLoadOnDemandAndTooltipsNameTheImage) {
  CFakeImageSource source(3);
  {
    CImgBtnContainer strip(nullptr, u"");
    strip.SetImageSource(&source);
    strip.SetImageCount(3);
    strip.SetRect(RECT{0, 0, 110, 620});
    // Before any hover the tooltip is a single blank.
    EXPECT_EQ(strip.GetButton(1)->GetTooltip(POINT{}), u" ");
    strip.GetButton(1)->OnMouseEnter();
    EXPECT_EQ(strip.GetButton(1)->GetTooltip(POINT{}), u"photo1.jpg");
    strip.GetButton(5)->OnMouseEnter();  // no image: the blank stays
    EXPECT_EQ(strip.GetButton(5)->GetTooltip(POINT{}), u" ");
    // A photo that cannot be opened says why on hover.
    source.problems[2] = u"there is no such file";
    strip.GetButton(2)->OnMouseEnter();
    EXPECT_EQ(strip.GetButton(2)->GetTooltip(POINT{}), u"photo2.jpg cannot be opened: there is no such file.");

    // Requests reach the source in the order they were made, with the strip as the handler to
    // tell.
    strip.RequestLoad(0);
    strip.RequestLoad(2);
    ASSERT_EQ(source.requests, (std::vector<int>{0, 2}));
    EXPECT_EQ(source.handlers[0], &strip);
    // The preview is marked loaded before the strip hears of it, as after a real load.
    source.loaded.insert(0);
    strip.OnImageLoaded(0);
    ASSERT_NE(strip.FindThumbnail(0), nullptr);
    // Image 0 is the landscape shape at size 96, giving 96x64; so the strip asked for a thumbnail
    // of its 96-pixel button size.
    EXPECT_EQ(strip.FindThumbnail(0)->GetWidth(), 96);
    EXPECT_EQ(strip.FindThumbnail(0)->GetHeight(), 64);
    // Image 2 was requested but never reported loaded, so it has no thumbnail.
    EXPECT_EQ(strip.FindThumbnail(2), nullptr);
    // A second load of the same preview replaces its thumbnail.
    VLAPIEX::CImage* replacement = source.MakeThumbnail(0, 48);
    // The strip takes the 48x32 replacement and deletes the thumbnail stored before it.
    strip.StoreThumbnail(0, replacement);
    EXPECT_EQ(strip.FindThumbnail(0), replacement);
    // Cleared so that only the cancels made when the strip goes are checked below.
    source.cancelled.clear();
  }
  // Image 2 was asked for and never arrived: the strip withdraws the request as it goes.
  EXPECT_EQ(source.cancelled, (std::vector<int>{2}));
}

// The first callback builds the strip in the dialog, with image 1 selected. The second places it
// at 10,10, 100 wide and 410 high, where four buttons need 4 * 96 + 3 * 6 = 402, and then delivers
// every preview.
vl::gfx::Surface PaintStrip(int theme, CFakeImageSource& source) {
  CImgBtnContainer* strip = nullptr;
  return controls_testing::PaintDialog(
      theme, 96, 120, 430,
      [&](CGenericDialog& dialog) {
        strip = static_cast<CImgBtnContainer*>(dialog.AddChild(new CImgBtnContainer(&dialog, u"")));
        strip->SetImageSource(&source);
        strip->SetImageCount(source.GetImageCount());
        strip->SetSelectedIndex(1);
      },
      [&](CGenericDialog&) {
        strip->SetRect(RECT{10, 10, 110, 420});
        // The previews have arrived before the strip is shown.
        for (int index = 0; index < source.GetImageCount(); ++index) {
          source.loaded.insert(index);
          strip->OnImageLoaded(index);
        }
      });
}

// The third photo cannot be opened: its button shows the red mark, not a thumbnail.
TEST(ImgBtnContainerPictureTest, AStripOfFourImagesWithTheSecondSelected) {
  const struct {
    int theme;
    const char* name;
  } themes[] = {{0, "strip/strip_dark"}, {1, "strip/strip_light"}};
  constexpr int kUnopened = 2;
  for (const auto& t : themes) {
    CFakeImageSource source(4);
    source.problems[kUnopened] = u"it is not a photo in a format the program reads";
    const vl::gfx::Surface shot = PaintStrip(t.theme, source);
    ASSERT_TRUE(shot.IsValid());
    vl::gfx::testing::WriteTestOutput(shot, t.name);
    // All four previews were delivered before painting.
    EXPECT_EQ(source.loaded.size(), 4u) << t.name;
    // Each visible thumbnail was drawn, and its colour shows at the centre of its button.
    ASSERT_GE(source.targets.size(), 3u) << t.name;
    for (int position = 0; position < 4; ++position) {
      // The button tops are 10, 112, 214 and 316. Each button spans x 12..108, centred in the
      // 100-pixel strip 2 pixels in from its left edge.
      const int top = 10 + position * 102;
      int reds = 0;
      for (int y = top; y < top + 96; ++y) {
        for (int x = 12; x < 108; ++x) {
          const vl::gfx::Color colour = shot.ColorAt(x, y);
          // Counts strongly red pixels. Only the mark can have them, because every thumbnail's
          // blue of 128 fails the blue test.
          reds += vl::gfx::RedOf(colour) > 160 && vl::gfx::GreenOf(colour) < 90 && vl::gfx::BlueOf(colour) < 90;
        }
      }
      if (position == kUnopened) {
        EXPECT_GT(reds, 40) << t.name << ": the mark";
        continue;
      }
      EXPECT_EQ(reds, 0) << t.name << " " << position;
      const uint8_t shade = static_cast<uint8_t>(60 + 40 * position);
      // The pixel at x 60, 48 pixels down, is the centre of the box, and every thumbnail shape
      // covers it. Position 3, for example, must show (180, 75, 128).
      EXPECT_EQ(shot.ColorAt(60, top + 48), vl::gfx::MakeRgb(shade, static_cast<uint8_t>(255 - shade), 128))
          << position;
    }
  }
}

}  // namespace
