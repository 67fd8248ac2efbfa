// The viewer's panes, zoom, panning, input and painting. Preview production is in image_viewer_preview.cpp.
#include "filterui/viewer/image_viewer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "app/application.h"
#include "app/image_data_provider.h"
#include "app/preference_codes.h"
#include "app/values/four_char_code.h"
#include "controls/base/text_tables.h"
#include "controls/control_draw.h"
#include "controls/generic_container.h"
#include "controls/native_window.h"
#include "controls/shared_fonts.h"
#include "filterui/view/view_image.h"
#include "filterui/view/view_image_tile.h"
#include "filterui/view/view_zoom.h"
#include "platform/gfx/device_context.h"
#include "platform/gfx/surface.h"
#include "platform/text/utf.h"
#include "retouch/engine/image_vl_filter_mob.h"

using VLAPIEX::CImage;
using VLAPIEX::CViewZoom;

namespace {

constexpr uint32_t kSpaceKey = 0x20;
constexpr int kTextAlignCentre = 1;

// A rectangle filled with a colour at a constant alpha over what is drawn: a one-pixel surface of the colour
// stretched by the drawing layer's alpha blend (a solid fill when there is no device context to blend on).
void FillRectAlpha(ControlDraw& draw, const RECT& rect, COLORREF color, int alpha) {
  vl::gfx::DeviceContext* target = draw.GetHDC();
  if (target == nullptr) {
    draw.FillRectColor(rect, color);
    return;
  }
  vl::gfx::Surface pixel(1, 1, vl::gfx::PixelFormat::kRgb24);
  vl::gfx::DeviceContext source(&pixel);
  source.FillRect(vl::gfx::Rect{0, 0, 1, 1}, color);
  target->AlphaBlend(vl::gfx::Rect{rect.left, rect.top, rect.right, rect.bottom}, source, vl::gfx::Rect{0, 0, 1, 1},
                     static_cast<uint8_t>(std::clamp(alpha, 0, 255)), false);
}

}  // namespace

// The viewer observes its own worker controller, and the destructor stops the controller's work
// before it removes itself as observer.
CImageViewer::CImageViewer(CGenericContainer* parent, const char16_t* text) : CGenericButton(parent, text) {
  controller_.AddObserver(this);
}

// Teardown order matters: work is stopped and released and the scale job ended before the observer
// is removed and the images freed, because the controller's work reads the views and pyramids that
// FreeImages destroys.
CImageViewer::~CImageViewer() {
  controller_.StopAll();
  controller_.ReleaseAll();
  if (scaleJob_ != 0) controller_.EndJob(scaleJob_);
  scaleJob_ = 0;
  controller_.RemoveObserver(this);
  FreeImages();
}

bool CImageViewer::_CModeHandler::HandleAction(CGenericControl* /*sender*/, intptr_t /*parameter*/, int /*kind*/) {
  // A handler not yet attached to a viewer reports the action as not handled.
  if (viewer == nullptr) return false;
  viewer->SetSplitMode(mode_);
  // A new mode changes the first pane's size, so the pan is clamped again before the viewer, its
  // zoom bar and the parent are redrawn.
  viewer->CenterImage();
  viewer->RedrawWithZoomBar();
  if (CGenericContainer* parent = viewer->GetParent()) parent->Invalidate(true, false);
  return true;
}

// Ctrl-click zooms in and Alt-click zooms out (OnLButtonDown, SetCursorForPoint); the pan key is
// polled as kSpaceKey.
bool CImageViewer::IsZoomInKeyDown() { return IsCtrlDown(); }
bool CImageViewer::IsZoomOutKeyDown() { return IsAltDown(); }
bool CImageViewer::IsPanKeyDown() { return IsKeyDown(kSpaceKey); }

// Inclusive takes the right and bottom edges as inside: for a rect 0..100, x = 100 is inside when
// inclusive and outside otherwise.
bool CImageViewer::PointInRect(POINT point, const RECT& rect, bool inclusive) const {
  if (inclusive) return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

RECT CImageViewer::InnerRect() {
  const RECT client = GetPaintRect();
  // One pixel in from the left and top, two from the right and bottom: a client of 0,0,200,100
  // gives 1,1,198,98.
  return RECT{client.left + 1, client.top + 1, client.right - 2, client.bottom - 2};
}

RECT CImageViewer::GetFirstPaneRect() {
  RECT pane = InnerRect();
  // Mode 2 takes the left half less 2 px, mode 1 the top half; with inner 1..198 the first pane
  // spans 1..98 (197 / 2 = 98, less 2). Mode 0 leaves the whole inner rectangle.
  if (splitMode_ == 2) pane.right = pane.right - (pane.right - pane.left) / 2 - 2;
  if (splitMode_ == 1) pane.bottom = pane.bottom - (pane.bottom - pane.top) / 2 - 2;
  return pane;
}

RECT CImageViewer::GetSecondPaneRect() {
  RECT pane = InnerRect();
  const RECT first = GetFirstPaneRect();
  // The second pane starts 4 px past the first (102..198 in the same example), and the 4 px gap
  // holds the separator lines Paint draws. In mode 0 both panes are the whole inner rectangle.
  if (splitMode_ == 2) pane.left = first.right + 4;
  if (splitMode_ == 1) pane.top = first.bottom + 4;
  return pane;
}

int CImageViewer::LevelForZoom() const { return CViewZoom::GetLevelForZoom(zoom_); }

int CImageViewer::GetZoomPercent() const { return CViewZoom::GetZoomPercent(zoom_); }

void CImageViewer::ApplyZoomPercent(int percent) {
  CImage* level0 = beforePyramid_ != nullptr ? beforePyramid_->GetLevel(0) : nullptr;
  zoom_ = CViewZoom::SnapZoom(percent, level0);
}

void CImageViewer::RedrawWithZoomBar() {
  Invalidate(true, false);
  if (zoomBar_ != nullptr) zoomBar_->Invalidate(true, false);
}

void CImageViewer::SetZoomPercent(int percent, const POINT* anchor, bool wait) {
  // The old percent is read before snapping, so the pan can be rescaled by the ratio of new to
  // old.
  const int old = GetZoomPercent();
  ApplyZoomPercent(percent);
  // A zoom that snaps to the current percent changes nothing unless an anchor asks for its point
  // to be brought to the centre.
  if (GetZoomPercent() == old && anchor == nullptr) return;
  const RECT first = GetFirstPaneRect();
  RECT pane = first;
  // The anchor selects the pane it lies in (the first, edges included, else the second); without
  // an anchor the first pane's centre is the fixed point.
  if (anchor != nullptr && !PointInRect(*anchor, first, true)) pane = GetSecondPaneRect();
  float dx = static_cast<float>(first.right - first.left) / 2;
  float dy = static_cast<float>(first.bottom - first.top) / 2;
  if (anchor != nullptr) {
    dx = static_cast<float>(anchor->x - pane.left);
    dy = static_cast<float>(anchor->y - pane.top);
  }
  const float hx = static_cast<float>(pane.right - pane.left) / 2;
  const float hy = static_cast<float>(pane.bottom - pane.top) / 2;
  if (GetZoomPercent() > CViewZoom::kMaximumPercent) ApplyZoomPercent(CViewZoom::kMaximumPercent);
  if (GetZoomPercent() < CViewZoom::kMinimumPercent) ApplyZoomPercent(CViewZoom::kMinimumPercent);
  const float f = static_cast<float>(GetZoomPercent());
  // A zero old percent only arises from a zoom below 0.5 %, which the clamp above never leaves.
  const float from = old > 0 ? static_cast<float>(old) : f;
  // The point d in the pane, scaled by new / old, is moved to the pane centre h. Example: pan 0,
  // anchor 100 px into a 400 px pane, 100 % to 200 %: pan = (0 - 100) x 2 + 200 = 0, so what
  // showed at 100 px now shows at 200, the centre.
  pan_.x = static_cast<int>((static_cast<float>(pan_.x) - dx) * f / from + hx);
  pan_.y = static_cast<int>((static_cast<float>(pan_.y) - dy) * f / from + hy);
  // The preview is restarted for the new zoom before the pan is clamped and the viewer and zoom
  // bar are redrawn.
  RestartPreview(false, false, wait);
  CenterImage();
  RedrawWithZoomBar();
}

// ZoomIn and ZoomOut step from the current percent by CViewZoom's steps, anchored at the click
// point when one is given.
void CImageViewer::ZoomIn(const POINT* point) { SetZoomPercent(CViewZoom::ZoomInPercent(GetZoomPercent()), point, false); }

void CImageViewer::ZoomOut(const POINT* point) {
  SetZoomPercent(CViewZoom::ZoomOutPercent(GetZoomPercent()), point, false);
}

float CImageViewer::GetBestFitZoom() {
  const RECT pane = GetFirstPaneRect();
  // Without a source the image size passed on is 0 x 0.
  const int32_t width = source_ != nullptr ? source_->GetWidth() : 0;
  const int32_t height = source_ != nullptr ? source_->GetHeight() : 0;
  return CViewZoom::GetBestFitZoom(pane.right - pane.left, pane.bottom - pane.top, width, height);
}

void CImageViewer::ZoomToRect(const RECT& imageRect) {
  const RECT pane = GetFirstPaneRect();
  const int32_t width = imageRect.right - imageRect.left;
  const int32_t height = imageRect.bottom - imageRect.top;
  float f = 100.0f;
  // An empty or inverted rectangle keeps 100 %.
  if (width >= 1 && height >= 1) f = CViewZoom::GetBestFitZoom(pane.right - pane.left, pane.bottom - pane.top, width, height);
  const int percent = GetZoomPercent();
  // The rectangle's centre in client coordinates at the current zoom, which SetZoomPercent then
  // moves to the pane centre: image x 200..400 at 50 % gives 300 x 50 / 100 = 150, plus the pan
  // and the pane's left edge.
  const POINT anchor{(imageRect.left + imageRect.right) / 2 * percent / 100 + pan_.x + pane.left,
                     (imageRect.top + imageRect.bottom) / 2 * percent / 100 + pan_.y + pane.top};
  SetZoomPercent(static_cast<int>(f), &anchor, false);
}

bool CImageViewer::IsAtBestFit() {
  CImage* level0 = beforePyramid_ != nullptr ? beforePyramid_->GetLevel(0) : nullptr;
  // Without a source or a level-0 before image the viewer never counts as fitted.
  if (source_ == nullptr || level0 == nullptr) return false;
  // The best fit is snapped the same way ApplyZoomPercent snaps, so a zoom set from it compares
  // equal.
  return zoom_ == CViewZoom::SnapZoom(static_cast<int>(GetBestFitZoom()), level0);
}

void CImageViewer::SetRect(const RECT& rect) {
  const RECT old = GetRect();
  // Asked before the base SetRect, since the best fit depends on the pane size, which the new
  // rectangle changes.
  const bool refit = IsAtBestFit();
  CGenericButton::SetRect(rect);
  const bool sameSize = rect.right - rect.left == old.right - old.left && rect.bottom - rect.top == old.bottom - old.top;
  // A move that keeps the size keeps the zoom.
  if (!refit || sameSize) return;
  SetZoomPercent(static_cast<int>(GetBestFitZoom()), nullptr, false);
}

void CImageViewer::Refresh() {
  CenterImage();
  RedrawWithZoomBar();
}

void CImageViewer::SetSplitMode(int mode) {
  splitMode_ = mode;
  // Entering a split mode restarts the label fade: labels show at full strength and OnLabelTimer
  // first fires after 1000 ms. Mode 0 leaves the countdown as it is, and DrawPaneLabels draws
  // nothing in it.
  if (mode != 0) {
    labelCountdown_ = kLabelCountdown;
    labelTimer_.Stop();
    labelTimer_.Start(1000);
  }
}

void CImageViewer::OnLabelTimer() {
  // Leaving split mode or an exhausted countdown stops the timer.
  if (splitMode_ == 0 || labelCountdown_ <= 0) {
    labelTimer_.Stop();
    return;
  }
  // The first tick, a second after the split, switches to 20 ms ticks; each tick lowers the
  // countdown by 2, so 10 falls to 0 in five ticks, about 80 ms after the first.
  if (labelCountdown_ == kLabelCountdown) {
    labelTimer_.Stop();
    labelTimer_.Start(20);
  }
  labelCountdown_ = std::max(labelCountdown_ - 2, 0);
  if (labelCountdown_ == 0) labelTimer_.Stop();
  Invalidate(true, false);
}

void CImageViewer::CenterImage() {
  // Without a before view there is nothing to place, and the pan stays.
  if (beforeView_ == nullptr) return;
  // The first pane's size bounds the pan, which both panes share.
  const RECT pane = GetFirstPaneRect();
  const int32_t paneWidth = pane.right - pane.left;
  const int32_t paneHeight = pane.bottom - pane.top;
  const int32_t width = beforeView_->GetWidth();
  const int32_t height = beforeView_->GetHeight();
  // Per axis, a picture smaller than the pane is centred in it, and a larger one is kept covering
  // it, with pan between paneSize - size and 0. Example: pane 400 and picture 300 give pan 50;
  // picture 1000 with pan -700 is pulled back to -600, and with pan 100 to 0.
  const auto centre = [](int& pan, int32_t paneSize, int32_t size) {
    if (size < paneSize) {
      pan = (paneSize - size) / 2;
      return;
    }
    if (pan > 0) pan = 0;
    if (paneSize - pan > size) pan = paneSize - size;
  };
  centre(pan_.x, paneWidth, width);
  centre(pan_.y, paneHeight, height);
}

// --- Coordinates ----------------------------------------------------------------------------------------------

POINT CImageViewer::ClientToImage(const POINT* client, bool inSecondPane) {
  // A null point maps to -1, -1, outside every image.
  if (client == nullptr) return POINT{-1, -1};
  POINT point = *client;
  const RECT first = GetFirstPaneRect();
  const RECT second = GetSecondPaneRect();
  RECT pane = inSecondPane ? second : first;
  // A point in the second pane asked for as a first-pane point is shifted by the panes' offset, so
  // both panes give the same image point.
  if (!inSecondPane && PointInRect(point, second, true)) {
    point.x += first.left - second.left;
    point.y += first.top - second.top;
  }
  // zoom_ / 1024 is the display scale, so 512 is 50 %: a point 100 px past the pan and the pane's
  // corner maps to image 200. Adding 0.5 before truncation rounds non-negative results to the
  // nearest pixel.
  const double scale = static_cast<double>(zoom_) / 1024.0;
  return POINT{static_cast<int>((point.x - pan_.x - pane.left) / scale + 0.5),
               static_cast<int>((point.y - pan_.y - pane.top) / scale + 0.5)};
}

POINT CImageViewer::ImageToClient(POINT image, bool inSecondPane) {
  const RECT pane = inSecondPane ? GetSecondPaneRect() : GetFirstPaneRect();
  // The inverse of ClientToImage, without rounding: CViewZoom's display size plus the pan and the
  // pane's corner.
  return POINT{ImageToDisplay(image.x) + pan_.x + pane.left, ImageToDisplay(image.y) + pan_.y + pane.top};
}

int32_t CImageViewer::ImageToDisplay(int32_t size) { return CViewZoom::ImageToDisplay(size, zoom_); }
int32_t CImageViewer::DisplayToImage(int32_t size) { return CViewZoom::DisplayToImage(size, zoom_); }

bool CImageViewer::SampleColour(POINT client, int32_t& colour) {
  // Edges count as inside; where both panes are the same rectangle (mode 0) the first pane is
  // taken.
  const bool inFirst = PointInRect(client, GetFirstPaneRect(), true);
  const bool inSecond = !inFirst && PointInRect(client, GetSecondPaneRect(), true);
  if (!inFirst && !inSecond) return false;
  CImage* level0 = beforePyramid_ != nullptr ? beforePyramid_->GetLevel(0) : nullptr;
  if (level0 == nullptr) return false;
  const POINT image = ClientToImage(&client, inSecond);
  // The image point is checked against level 0, the full-resolution picture.
  if (image.x < 0 || image.y < 0 || image.x >= level0->GetWidth() || image.y >= level0->GetHeight()) return false;
  const int level = LevelForZoom();
  CImage* levelImage = beforePyramid_->GetLevel(level);
  if (levelImage == nullptr) return false;
  // The level image is 2^level times smaller, so the point is divided by that: at level 2, image x
  // 10 becomes 2.
  const int divisor = 1 << level;
  const int32_t cx = image.x / divisor;
  const int32_t cy = image.y / divisor;
  // The averaged square is 7 x 7 at level 0, 3 x 3 at level 3 and 5 x 5 otherwise; pixels outside
  // the level image are skipped.
  const int radius = level == 0 ? 3 : level == 3 ? 1 : 2;
  CImageDataProvider* provider = application_ != nullptr ? application_->GetDataProvider() : nullptr;
  int64_t sums[3] = {0, 0, 0};
  int64_t count = 0;
  for (int32_t y = cy - radius; y <= cy + radius; ++y) {
    for (int32_t x = cx - radius; x <= cx + radius; ++x) {
      if (x < 0 || y < 0 || x >= levelImage->GetWidth() || y >= levelImage->GetHeight()) continue;
      // A pixel no tile holds leaves the sentinel: it must not count as black.
      int32_t pixel = -1;
      if (provider != nullptr) provider->ReadPixel(levelImage, ImagePoint{x, y}, pixel);
      if (pixel < 0) continue;
      // Each of the three low bytes is summed separately, times 256, then divided by the count and
      // by 256: 10 and 11 sum to 5376, and 5376 / 2 / 256 = 10, truncated.
      for (int c = 0; c < 3; ++c) sums[c] += ((pixel >> (8 * c)) & 0xFF) * 256;
      ++count;
    }
  }
  // When no pixel could be read, colour is left untouched.
  if (count == 0) return false;
  colour = 0;
  for (int c = 0; c < 3; ++c) colour |= static_cast<int32_t>(sums[c] / count / 256) << (8 * c);
  return true;
}

// --- Input ----------------------------------------------------------------------------------------------------

void CImageViewer::OnMouseMove(POINT /*point*/) {}

void CImageViewer::OnLButtonDown(POINT point) {
  // Ctrl-click and Alt-click zoom about the click and start no drag.
  if (IsZoomInKeyDown()) {
    ZoomIn(&point);
    return;
  }
  if (IsZoomOutKeyDown()) {
    ZoomOut(&point);
    return;
  }
  // The press starts a drag from this point; a press inside the second pane (edges excluded) shows
  // the before picture there until release, which in mode 0 means anywhere in the inner rectangle.
  lastPoint_ = point;
  CenterImage();
  showBefore_ = PointInRect(point, GetSecondPaneRect(), false);
  Invalidate(true, false);
}

void CImageViewer::OnMouseDrag(POINT point) {
  // The pan follows the pointer's movement since the last point, then CenterImage keeps the
  // picture covering the pane.
  pan_.x += point.x - lastPoint_.x;
  pan_.y += point.y - lastPoint_.y;
  CenterImage();
  lastPoint_ = point;
  Invalidate(true, false);
}

void CImageViewer::OnLButtonUp(POINT point) {
  // The release point is applied as a last drag step before the before comparison ends.
  OnMouseDrag(point);
  showBefore_ = false;
  Invalidate(true, false);
}

void CImageViewer::OnMouseWheel(POINT point, int delta) {
  const int percent = GetZoomPercent();
  const POINT pan = pan_;
  // Alt turns the wheel into a zoom by a factor of 1.2 about the pointer: 100 % goes to 120 % or
  // 83 %, before snapping.
  if (IsAltDown()) {
    if (delta > 0) SetZoomPercent(static_cast<int>(static_cast<float>(percent) * 1.2f), &point, false);
    if (delta < 0) SetZoomPercent(static_cast<int>(static_cast<float>(percent) / 1.2f), &point, false);
  } else {
    // Otherwise the wheel scrolls by percent x delta / 10 pixels, horizontally with Ctrl and
    // vertically without: at 100 % a delta of 1 moves 10 px.
    const float step = static_cast<float>(percent) * static_cast<float>(delta) / 10.0f;
    if (IsCtrlDown()) {
      pan_.x = static_cast<int>(static_cast<float>(pan_.x) + step);
    } else {
      pan_.y = static_cast<int>(static_cast<float>(pan_.y) + step);
    }
    CenterImage();
  }
  // Nothing is redrawn when neither zoom nor pan changed, as with a scroll already at the edge.
  if (GetZoomPercent() == percent && pan_.x == pan.x && pan_.y == pan.y) return;
  CenterImage();
  RedrawWithZoomBar();
}

bool CImageViewer::OnKeyDown(uint32_t /*key*/) {
  // A modifier press or release changes which cursor applies, so the cursor is reset while the
  // pointer is over the viewer; returning false leaves the key to other handlers.
  if (IsHot()) SetCursorForPoint(nullptr);
  return false;
}

bool CImageViewer::OnKeyUp(uint32_t /*key*/) {
  if (IsHot()) SetCursorForPoint(nullptr);
  return false;
}

bool CImageViewer::OnSetCursor(POINT point) {
  SetCursorForPoint(&point);
  return true;
}

void CImageViewer::SetCursorForPoint(const POINT* /*point*/) {
  // Priority: the closed hand while captured, then the zoom-in cursor with Ctrl, the zoom-out
  // cursor with Alt, else the open hand. The point is not used.
  if (IsCaptured()) {
    SetResourceCursor(kCursorClosedHand);
  } else if (IsZoomInKeyDown()) {
    SetResourceCursor(kCursorZoomIn);
  } else if (IsZoomOutKeyDown()) {
    SetResourceCursor(kCursorZoomOut);
  } else {
    SetResourceCursor(kCursorOpenHand);
  }
}

bool CImageViewer::IsMenuItemEnabled(int commandId) {
  // Menu state comes from the owner when one is set, and from the base button otherwise.
  return owner_ != nullptr ? owner_->IsCommandEnabled(commandId) : CGenericButton::IsMenuItemEnabled(commandId);
}

bool CImageViewer::IsMenuItemChecked(int commandId) {
  return owner_ != nullptr ? owner_->IsCommandChecked(commandId) : CGenericButton::IsMenuItemChecked(commandId);
}

void CImageViewer::OnColorProfileChanged() {
  CGenericButton::OnColorProfileChanged();
  OnMonitorChanged();
}

// --- Painting -------------------------------------------------------------------------------------------------

bool CImageViewer::AllTilesValid(CImage* image) const { return image != nullptr && image->AreAllTilesValid(); }

bool CImageViewer::AllTilesHaveBitmaps(CImage* image) const {
  // A null image or one without tiles is not ready; every tile must be a view tile with a bitmap
  // at index 0.
  if (image == nullptr || image->GetTileCount() == 0) return false;
  for (int32_t i = 0; i < image->GetTileCount(); ++i) {
    auto* tile = dynamic_cast<VLAPIEX::CViewImageTileBase*>(image->GetTile(i));
    if (tile == nullptr || tile->GetBitmap(0) == nullptr) return false;
  }
  return true;
}

void CImageViewer::Paint(ControlDraw& draw) {
  // Everything is drawn into a buffer and shown at EndBuffer; the background fill and the black
  // border cover the whole paint rectangle.
  draw.BeginBuffer();
  const RECT client = GetPaintRect();
  draw.FillRectColor(client, draw.PreviewBackgroundColor());
  draw.DrawRect(client, draw.ColorBlack());
  // The preview pass starts at the paint that shows it, not at each change that needs one: new values, a zoom to
  // another level, a frame finished while newer values waited all mark the views stale and ask for a paint, so
  // that a burst of changes starts one pass, for the zoom level this paint shows.
  UpdatePreview();
  if (imagesShown_) {
    CenterImage();
    // A before view without tiles is not drawn.
    const bool beforeShown = beforeView_ != nullptr && beforeView_->GetTileCount() > 0;
    // In mode 0 one picture fills the window: the before picture while a click holds it, the after
    // picture otherwise.
    if (splitMode_ == 0) {
      if (showBefore_) {
        if (beforeShown) PaintFirstPane(draw);
      } else {
        PaintSecondPane(draw);
      }
    } else {
      if (beforeShown) PaintFirstPane(draw);
      PaintSecondPane(draw);
      const RECT first = GetFirstPaneRect();
      const COLORREF background = draw.PreviewBackgroundColor();
      // The separator fills the gap between the panes with a dark and a light line just past the
      // first pane's edge.
      if (splitMode_ == 2) {
        draw.DrawLine(POINT{first.right + 1, first.top}, POINT{first.right + 1, first.bottom - 1}, draw.Darken(background));
        draw.DrawLine(POINT{first.right + 2, first.top}, POINT{first.right + 2, first.bottom - 1}, draw.Lighten(background));
      } else {
        draw.DrawLine(POINT{first.left, first.bottom + 1}, POINT{first.right - 1, first.bottom + 1}, draw.Darken(background));
        draw.DrawLine(POINT{first.left, first.bottom + 2}, POINT{first.right - 1, first.bottom + 2}, draw.Lighten(background));
      }
    }
    DrawProgressBox(draw);
  }
  // Pane labels are drawn even when no images are shown, since they depend on the split mode and
  // the countdown alone.
  DrawPaneLabels(draw);
  draw.EndBuffer();
  // The observer runs after the buffer is shown, and then only when the after picture was drawn
  // finished.
  if (finishedPaintObserver_ && imagesShown_ && !showBefore_ && IsPreviewComplete()) finishedPaintObserver_();
}

void CImageViewer::PaintFirstPane(ControlDraw& draw) {
  const RECT pane = GetFirstPaneRect();
  // Clipping keeps the tiles inside the pane; the clip goes back to the inner rectangle for what
  // is drawn afterwards.
  draw.SetClipRect(pane);
  DrawViewTiles(draw, pane, beforeView_.get(), beforePyramid_.get(), AllTilesValid(beforeView_.get()));
  draw.SetClipRect(InnerRect());
}

void CImageViewer::PaintSecondPane(ControlDraw& draw) {
  const RECT pane = GetSecondPaneRect();
  draw.SetClipRect(pane);
  const int matte = owner_ != nullptr ? owner_->GetMatteState() : 0;
  // A positive matte state fills the pane white (1) or black (other values) when the matching
  // preference is 1; until the preview completes, the mask view is drawn instead of either
  // picture.
  if (matte > 0) {
    CPreferences* preferences = application_ != nullptr ? application_->GetPreferences() : nullptr;
    const CSDKValue* match =
        preferences != nullptr ? preferences->FindByKey(PreferenceCode::kMatchBackgroundWithMaskColour) : nullptr;
    if (match != nullptr && match->GetValue() == 1) {
      draw.FillRectColor(pane, matte == 1 ? draw.ColorFullWhite() : draw.ColorBlack());
    }
    if (!IsPreviewComplete()) {
      PaintMaskView(draw);
      draw.SetClipRect(InnerRect());
      return;
    }
  }
  const bool complete = IsPreviewComplete();
  bool drawBefore = showBefore_;
  // At 100 % and above the level's own tiles are drawn. While a newer render is under way, each tile shows the
  // bitmap it was last shown with (the last finished frame: bitmaps are dropped when a render finishes), and a
  // tile not shown since then shows the unretouched picture, never the half-written pixels of the render.
  const bool keepLastFrame = !drawBefore && !complete && zoom_ >= 1024 && afterPyramid_ != nullptr;
  // Below 100 %, or without an after pyramid, an unfinished preview falls back to the before
  // picture unless the after level or the after view has a bitmap on every tile.
  if (!drawBefore && !complete && !keepLastFrame) {
    CImage* level = afterPyramid_ != nullptr ? afterPyramid_->GetLevel(LevelForZoom()) : nullptr;
    if (level == nullptr || (!AllTilesHaveBitmaps(level) && !AllTilesHaveBitmaps(afterView_.get()))) drawBefore = true;
  }
  if (drawBefore) {
    DrawViewTiles(draw, pane, beforeView_.get(), beforePyramid_.get(), AllTilesValid(beforeView_.get()));
  } else if (keepLastFrame) {
    // Level tiles that still hold a bitmap draw as last shown; the others come from the before
    // pyramid's level.
    DrawViewTiles(draw, pane, afterView_.get(), afterPyramid_.get(), false, beforePyramid_.get());
  } else if (afterView_ != nullptr && afterView_->GetTileCount() > 0) {
    // The after view's own tiles are drawn below 100 % when all are valid or all have bitmaps;
    // otherwise DrawViewTiles takes the level's tiles.
    const bool useView = AllTilesValid(afterView_.get()) || AllTilesHaveBitmaps(afterView_.get());
    DrawViewTiles(draw, pane, afterView_.get(), afterPyramid_.get(), useView);
  }
  draw.SetClipRect(InnerRect());
}

void CImageViewer::DrawViewTiles(ControlDraw& draw, const RECT& pane, CImage* view, VLAPIEX::CImagePyramid* pyramid,
                                 bool useView, VLAPIEX::CImagePyramid* unshownFallback) {
  CImageDataProvider* provider = application_ != nullptr ? application_->GetDataProvider() : nullptr;
  // Nothing is drawn without a data provider or without the before view and pyramid, whichever
  // view is asked for.
  if (provider == nullptr || beforeView_ == nullptr || beforePyramid_ == nullptr || view == nullptr || pyramid == nullptr) {
    return;
  }
  const int level = LevelForZoom();
  CImage* levelImage = pyramid->GetLevel(level);
  CImage* fallbackLevel = unshownFallback != nullptr ? unshownFallback->GetLevel(level) : nullptr;
  const int32_t height = view->GetHeight();
  const bool bottomUp = view->IsBottomUp();
  for (int32_t i = 0; i < view->GetTileCount(); ++i) {
    const VLAPIEX::CImageTile* viewTile = view->GetTile(i);
    // Bottom-up images flip the tile's rows: with height 600, rows 0..100 draw at 500..600.
    const int32_t top = bottomUp ? height - viewTile->GetY1() : viewTile->GetY0();
    const int32_t bottom = bottomUp ? height - viewTile->GetY0() : viewTile->GetY1();
    // Tile rectangles are in display pixels; the pan and the pane's corner place them in the
    // client.
    const RECT target{viewTile->GetX0() + pan_.x + pane.left, top + pan_.y + pane.top,
                      viewTile->GetX1() + pan_.x + pane.left, bottom + pan_.y + pane.top};
    // Tiles outside the pane would be clipped away entirely; skipping them gives the same picture for less work.
    if (target.right <= pane.left || target.left >= pane.right || target.bottom <= pane.top || target.top >= pane.bottom) {
      continue;
    }
    VLAPIEX::CImageTile* drawn = nullptr;
    // Below 100 % (zoom 1024) the scaled view tile is drawn when useView is set; otherwise the
    // level tile with the same index is drawn at the view tile's rectangle.
    if (zoom_ < 1024 && useView) {
      drawn = view->GetTile(i);
    } else if (levelImage != nullptr && i < levelImage->GetTileCount()) {
      drawn = levelImage->GetTile(i);
    }
    auto* displayTile = dynamic_cast<VLAPIEX::CViewImageTileBase*>(drawn);
    // A tile without a bitmap at index 0 is replaced by the fallback level's tile with the same
    // index.
    if (fallbackLevel != nullptr && (displayTile == nullptr || displayTile->GetBitmap(0) == nullptr) &&
        i < fallbackLevel->GetTileCount()) {
      displayTile = dynamic_cast<VLAPIEX::CViewImageTileBase*>(fallbackLevel->GetTile(i));
    }
    if (displayTile == nullptr) continue;
    const ImageRectF rect{static_cast<float>(target.left), static_cast<float>(target.top),
                          static_cast<float>(target.right), static_cast<float>(target.bottom)};
    provider->DrawPreview(&draw, displayTile, displayTile->GetAlphaData(), rect, false);
  }
}

void CImageViewer::DrawProgressBox(ControlDraw& draw) {
  // When no engine is busy the box is hidden and its progress forgotten.
  if (!IsEngineBusy()) {
    progressShown_ = false;
    lastShownProgress_ = -1;
    return;
  }
  const int progress = currentEngine_ != nullptr ? currentEngine_->GetProgress() : -1;
  // A box not yet showing is not opened for a render already at 100 %.
  if (!progressShown_ && progress >= 100) return;
  lastShownProgress_ = progress;
  const RECT inner = InnerRect();
  const int left = (inner.left + inner.right) / 2 - 50;
  // A 100 x 50 box centred horizontally, its bottom 100 px above the inner rectangle's.
  const RECT box{left, inner.bottom - 150, left + 100, inner.bottom - 100};
  FillRectAlpha(draw, box, draw.ColorBlack(), 128);
  if (progress >= 0) {
    // A progress of 99 is shown as 100 %; a progress of -1 (no current engine) shows the box
    // without text.
    const std::u16string text = vl::text::Utf8ToUtf16(std::to_string(progress == 99 ? 100 : progress) + "%");
    draw.DrawTextInRect(text, kFontBold12, box, draw.ForegroundColor(), kTextAlignCentre, false);
  }
  progressShown_ = true;
}

void CImageViewer::DrawPaneLabels(ControlDraw& draw) {
  // No labels are drawn in mode 0 or once the fade has ended.
  if (splitMode_ == 0 || labelCountdown_ <= 0) return;
  const RECT panes[2] = {GetFirstPaneRect(), GetSecondPaneRect()};
  const int texts[2] = {Text7::kBefore, Text7::kAfter};
  for (int i = 0; i < 2; ++i) {
    // Each label is a 70 x 25 box centred on its pane, 10 px below the pane's top.
    const int left = (panes[i].left + panes[i].right) / 2 - 35;
    const RECT box{left, panes[i].top + 10, left + 70, panes[i].top + 35};
    // The backing fades with the countdown: 10 gives alpha 128, 8 gives 102, 2 gives 25.
    FillRectAlpha(draw, box, draw.ColorBlack(), labelCountdown_ * 128 / kLabelCountdown);
    draw.DrawTextInRect(T7[texts[i]], kFontBold11, box, draw.ForegroundColor(), kTextAlignCentre, false);
  }
}
