// The thumbnail strip: button layout and paging over the window of image indexes, thumbnails made from loaded
// previews and drawn through the image's own provider, selection and tooltips.
#include "standalone/strip/img_btn_container.h"

#include <algorithm>
#include <string_view>

#include "app/application.h"
#include "controls/control_draw.h"
#include "controls/generic_dialog.h"
#include "filterui/view/view_image_tile.h"

namespace {

// Marks a button placed off the strip; UpdateLayout compares against it to find visible positions
// not yet laid out.
constexpr RECT kHiddenRect{-1, -1, -1, -1};
constexpr COLORREF kSelectedFill = 0xFFFFFF;
constexpr std::u16string_view kUnopenedText = u"Cannot be opened";
// The small face of the shared fonts, centred.
constexpr int kMarkFont = 7;
constexpr int kCentred = 1;

}  // namespace

CImgButton::CImgButton(CImgBtnContainer* strip, int32_t imageIndex)
    : CPushButton(strip, u""), strip_(strip), imageIndex_(imageIndex) {
  SetCommandId(static_cast<unsigned>(-1));
  SetFrameKind(4);
  SetMargin(0);
  SetPadding(3);
  SetWidth(96);
  SetHeight(96);
  // One blank: an empty tooltip would never be shown, so the first hover could not bring the name.
  SetTooltip(u" ");
}

// Compared by image index, not by button position, so the highlight follows the image across
// paging.
bool CImgButton::IsSelected() { return imageIndex_ == strip_->GetSelectedIndex(); }
bool CImgButton::IsChecked() { return IsSelected(); }

void CImgButton::UpdateState() {
  CImgBtnImageSource* source = strip_->GetImageSource();
  // With no source or an index out of range the tooltip stays as it was.
  if (source == nullptr || imageIndex_ < 0 || imageIndex_ >= strip_->GetImageCount()) return;
  std::u16string text = source->GetImageDisplayName(imageIndex_);
  const std::u16string problem = source->GetImageProblem(imageIndex_);
  // A problem turns the tooltip into, for example, "a.jpg cannot be opened: reason.".
  if (!text.empty() && !problem.empty()) text += u" cannot be opened: " + problem + u".";
  // Set only when the text changed; an empty name keeps the earlier tooltip, at first the single
  // blank.
  if (!text.empty() && text != tooltip_) SetTooltip(text.c_str());
}

void CImgButton::OnMouseEnter() {
  CPushButton::OnMouseEnter();
  // Refreshed on each hover, so the tooltip also picks up a problem found by a load that ended
  // after the button was first drawn.
  UpdateState();
}

void CImgButton::OnClick(POINT point) {
  // Clicks on a button past the image count or outside the visible page only reach the base class.
  if (imageIndex_ < strip_->GetImageCount() && strip_->IsIndexVisible(imageIndex_)) {
    strip_->SetSelectedIndex(imageIndex_);
    strip_->Invalidate(true, false);
    CApplication* application = GetApplication();
    // The application's window is preferred; the dialog holding the button is the fallback.
    auto* window = application ? dynamic_cast<CGenericDialog*>(application->GetWindow()) : nullptr;
    if (window == nullptr) window = GetDialog();
    // Sent even for the image already selected: the application ignores a switch to the current image.
    if (window != nullptr) window->HandleAction(strip_, 0, kSelectImageCommand);
  }
  CPushButton::OnClick(point);
}

void CImgButton::PaintFrame(ControlDraw& draw, const RECT& rect, bool enabled, const float* ticks) {
  // Buttons past the image count paint nothing at all, not even their frame.
  if (imageIndex_ >= strip_->GetImageCount()) return;
  SetTextColor(IsSelected() ? kSelectedFill : kNoTextColor);
  CPushButton::PaintFrame(draw, rect, enabled, ticks);
}

// Fits the image into the box inset by 2 pixels, keeping its proportions. A 96x96 box at (0,0) and
// a 300x200 image: available 92, half int(200*92/300*0.5) = 30, centre 48, giving left 2, top 18,
// right 94, bottom 78.
ImageRectF CImgButton::FitThumbnail(const RECT& box, int32_t width, int32_t height) {
  ImageRectF target{static_cast<float>(box.left + 2), static_cast<float>(box.top + 2),
                    static_cast<float>(box.right - 2), static_cast<float>(box.bottom - 2)};
  // A zero or negative size fills the whole inset box.
  if (width <= 0 || height <= 0) return target;
  // A square image takes the second branch: full height, width scaled to it.
  if (height < width) {
    const float available = static_cast<float>(box.Width() - 4);
    const int half = static_cast<int>(static_cast<float>(height) * available / static_cast<float>(width) * 0.5f);
    const int centre = (box.top + box.bottom) / 2;
    target.top = static_cast<float>(centre - half);
    target.bottom = static_cast<float>(centre + half);
  } else {
    const float available = static_cast<float>(box.Height() - 4);
    const int half = static_cast<int>(static_cast<float>(width) * available / static_cast<float>(height) * 0.5f);
    const int centre = (box.left + box.right) / 2;
    target.left = static_cast<float>(centre - half);
    target.right = static_cast<float>(centre + half);
  }
  return target;
}

void CImgButton::PaintImage(ControlDraw& draw, const RECT& box) {
  CImgBtnImageSource* source = strip_->GetImageSource();
  if (source == nullptr || imageIndex_ < 0 || imageIndex_ >= strip_->GetImageCount()) return;
  // Nothing is drawn until the preview arrives; OnImageLoaded then repaints every button, so this
  // paint comes round again.
  if (!source->IsImageLoaded(imageIndex_)) {
    strip_->RequestLoad(imageIndex_);
    return;
  }
  // A file that could not be read shows the mark instead of any thumbnail.
  if (!source->GetImageProblem(imageIndex_).empty()) {
    PaintUnopenedMark(draw, box);
    return;
  }
  VLAPIEX::CImage* thumbnail = strip_->FindThumbnail(imageIndex_);
  CImageDataProvider* provider = source->GetThumbnailProvider(imageIndex_);
  // MakeThumbnail may have given null, in which case the button stays empty.
  if (thumbnail == nullptr || provider == nullptr || thumbnail->GetTileCount() == 0) return;
  auto* tile = dynamic_cast<VLAPIEX::CViewImageTileBase*>(thumbnail->GetTile(0));
  if (tile == nullptr) return;
  provider->DrawPreview(&draw, tile, nullptr, FitThumbnail(box, thumbnail->GetWidth(), thumbnail->GetHeight()),
                        true);
}

void CImgButton::PaintUnopenedMark(ControlDraw& draw, const RECT& box) {
  // A red circle struck through over the words: unlike a dark photo's thumbnail, it cannot be mistaken for one.
  const int radius = std::min(box.Width(), box.Height()) / 5;
  const POINT centre{(box.left + box.right) / 2, box.top + box.Height() * 2 / 5};
  const RECT circle{centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius};
  const COLORREF red = draw.ColorRed();
  // At 7/10 of the radius the stroke's ends lie 0.7*1.414 ≈ 0.99 radius from the centre, just
  // inside the circle.
  const int reach = radius * 7 / 10;
  // Two pixels thick, to be seen on the dark theme too.
  for (int inset = 0; inset < 2; ++inset) {
    // The second pass shrinks the circle by one pixel and shifts the stroke one pixel right,
    // doubling both lines.
    draw.DrawEllipse(RECT{circle.left + inset, circle.top + inset, circle.right - inset, circle.bottom - inset}, red);
    draw.DrawLineSmooth(POINT{centre.x - reach + inset, centre.y - reach},
                        POINT{centre.x + reach + inset, centre.y + reach}, red);
  }
  // The words go below the circle with a 4-pixel gap, inside the box's 2-pixel inset.
  const RECT words{box.left + 2, circle.bottom + 4, box.right - 2, box.bottom - 2};
  draw.DrawTextInRect(kUnopenedText, kMarkFont, words, red, kCentred, true);
}

CImgBtnContainer::CImgBtnContainer(CGenericContainer* parent, const char16_t* text)
    : CGenericContainer(parent, text) {
  for (int position = 0; position < kButtonCount; ++position) {
    // Each button starts at the image index equal to its position; paging shifts all of them by
    // one step, so their indexes stay consecutive.
    buttons_[static_cast<size_t>(position)] = static_cast<CImgButton*>(AddChild(new CImgButton(this, position)));
  }
}

CImgBtnContainer::~CImgBtnContainer() {
  // The buttons go last first, before the thumbnails they might still draw.
  for (int position = kButtonCount - 1; position >= 0; --position) DeleteChild(position);
  // A load still waiting would report to a strip that no longer exists.
  if (source_ != nullptr) {
    for (int32_t index : requested_) {
      // The loaded check matters: for an index with no queued request, CancelImageLoad frees its
      // preview instead of dropping a request.
      if (!source_->IsImageLoaded(index)) source_->CancelImageLoad(index);
    }
  }
  thumbnails_.clear();
}

int CImgBtnContainer::GetVisibleCount() {
  // n buttons need n*side + (n-1)*gap, so the count is (height + gap) / (side + gap), capped at
  // kButtonCount.
  const int pitch = std::max(buttonWidth_, buttonHeight_) + kButtonGap;
  return std::min(kButtonCount, (rect_.Height() + kButtonGap) / pitch);
}

bool CImgBtnContainer::IsIndexVisible(int32_t index) {
  // An index at or past the image count is never visible.
  if (index >= imageCount_) return false;
  const int32_t first = GetFirstIndex();
  return index >= first && index < first + GetVisibleCount();
}

void CImgBtnContainer::PageForward() {
  const int visible = GetVisibleCount();
  // Moves a whole page only while images lie beyond it: with 10 images and 4 visible, the first
  // index goes 0, 4, 8 and then stops, and the last page shows 2 buttons.
  if (GetFirstIndex() + visible < imageCount_) {
    for (CImgButton* button : buttons_) button->SetImageIndex(button->GetImageIndex() + visible);
  }
  UpdateLayout();
}

void CImgBtnContainer::PageBack() {
  const int32_t first = GetFirstIndex();
  if (first > 0) {
    // The step is capped at the first index so it never goes below 0: first 3 with 4 visible steps
    // back by 3.
    const int32_t step = std::min<int32_t>(GetVisibleCount(), first);
    for (CImgButton* button : buttons_) button->SetImageIndex(button->GetImageIndex() - step);
  }
  UpdateLayout();
}

void CImgBtnContainer::UpdateLayout() {
  const int visible = GetVisibleCount();
  for (int position = 0; position < visible; ++position) {
    // Only a visible position holding a hidden button causes a full re-placement through SetRect;
    // otherwise the positions stay and the strip is just repainted.
    if (buttons_[static_cast<size_t>(position)]->GetRect() == kHiddenRect) {
      SetRect(rect_);
      break;
    }
  }
  Invalidate(true, false);
}

void CImgBtnContainer::SetRect(const RECT& rect) {
  CGenericContainer::SetRect(rect);
  const RECT content = rect_;
  int y = content.top;
  for (CImgButton* button : buttons_) {
    // Buttons whose index is past the count are hidden but still take their place in the loop.
    if (button->GetImageIndex() >= imageCount_) {
      button->SetRect(kHiddenRect);
      continue;
    }
    RECT placed;
    // A strip narrower than a button squeezes it to the strip's width; otherwise the button is
    // centred.
    if (content.Width() < buttonWidth_) {
      placed.left = content.left;
      placed.right = content.right;
    } else {
      placed.left = content.left + (content.Width() - buttonWidth_) / 2;
      placed.right = placed.left + buttonWidth_;
    }
    placed.top = y;
    placed.bottom = y + buttonHeight_;
    // A button that does not fit entirely is hidden; y still advances, so every later button is
    // hidden too.
    button->SetRect(placed.bottom > content.bottom ? kHiddenRect : placed);
    y = placed.bottom + kButtonGap;
  }
}

void CImgBtnContainer::RequestLoad(int32_t index) {
  if (source_ == nullptr) return;
  // Recorded so the destructor can cancel loads still pending.
  requested_.insert(index);
  source_->RequestImageLoad(index, this);
}

void CImgBtnContainer::OnImageLoaded(int index) {
  requested_.erase(index);
  VLAPIEX::CImage* thumbnail =
      source_ != nullptr ? source_->MakeThumbnail(index, std::max(buttonWidth_, buttonHeight_)) : nullptr;
  StoreThumbnail(index, thumbnail);
  // All buttons are repainted, since the strip does not track which button shows which index.
  for (CImgButton* button : buttons_) button->Invalidate(true, false);
}

void CImgBtnContainer::StoreThumbnail(int32_t index, VLAPIEX::CImage* thumbnail) {
  std::unique_ptr<VLAPIEX::CImage>& slot = thumbnails_[index];
  // The slot takes ownership of the new pointer; the same pointer is not reset, since resetting to
  // itself would delete it, and null clears an earlier thumbnail.
  if (slot.get() != thumbnail) slot.reset(thumbnail);
}

VLAPIEX::CImage* CImgBtnContainer::FindThumbnail(int32_t index) const {
  const auto found = thumbnails_.find(index);
  // Gives null when the index has no thumbnail stored.
  return found != thumbnails_.end() ? found->second.get() : nullptr;
}
