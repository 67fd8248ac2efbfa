// The zoom bar: its children, their placement and the zoom buttons' actions.
#include "filterui/viewer/image_viewer_zoom.h"

#include "controls/push_button.h"
#include "filterui/view/image_viewer_zoom_scale.h"
#include "filterui/viewer/image_viewer.h"
#include "filterui/viewer/image_viewer_zoom_combo.h"
#include "filterui/viewer/image_viewer_zoom_slider.h"

using VLAPIEX::CImageViewerZoomScale;

namespace {

constexpr int kBarHeight = 40;
constexpr int kButtonMargin = 2;
// The button face: a flat box filled white, the image drawn without a margin of its own, 3 pixels in.
constexpr int kFrameFlatFilled = 3;
constexpr COLORREF kFillWhite = 0xFFFFFF;
constexpr int kImageMargin = 0;
constexpr int kImageInset = 3;

CPushButton* MakeZoomButton(CGenericContainer* bar, int imageId) {
  auto* button = new CPushButton(bar, u"");
  button->SetCommandId(static_cast<unsigned>(-1));
  button->SetFrameKind(kFrameFlatFilled);
  // The toolkit's fill colour of a flat box is its text colour; its image margin the draw mode; its image inset
  // the padding.
  button->SetTextColor(kFillWhite);
  button->SetImageId(imageId);
  button->SetDrawMode(kImageMargin);
  button->SetPadding(kImageInset);
  button->SetMargin(kButtonMargin);
  button->SetWidth(CImageViewerZoomScale::kButtonSize);
  button->SetHeight(CImageViewerZoomScale::kButtonSize);
  return button;
}

RECT Offset(const vl::gfx::Rect& rect, const RECT& origin) {
  return RECT{rect.left + origin.left, rect.top + origin.top, rect.right + origin.left, rect.bottom + origin.top};
}

}  // namespace

CImageViewerZoom::CImageViewerZoom(CGenericContainer* parent, const char16_t* text) : CGenericContainer(parent, text) {
  SetWidth(CImageViewerZoomScale::kBarWidth);
  SetHeight(kBarHeight);
  slider_ = static_cast<CImageViewerZoomSlider*>(AddChild(new CImageViewerZoomSlider(this, u"")));
  zoomIn_ = static_cast<CPushButton*>(AddChild(MakeZoomButton(this, kZoomInImage)));
  zoomOut_ = static_cast<CPushButton*>(AddChild(MakeZoomButton(this, kZoomOutImage)));
  combo_ = static_cast<CImageViewerZoomCombo*>(AddChild(new CImageViewerZoomCombo(this)));
}

void CImageViewerZoom::AttachViewer(CImageViewer* viewer) {
  if (slider_ != nullptr) {
    slider_->SetViewer(viewer);
    slider_->UpdateFromViewer();
  }
  if (combo_ != nullptr) combo_->SetViewer(viewer);
}

bool CImageViewerZoom::HandleAction(CGenericControl* sender, intptr_t parameter, int kind) {
  if (sender != nullptr && (sender == zoomIn_ || sender == zoomOut_)) {
    CImageViewer* viewer = slider_ != nullptr ? slider_->GetViewer() : nullptr;
    if (viewer == nullptr) return true;
    if (sender == zoomIn_) {
      viewer->ZoomIn(nullptr);
    } else {
      viewer->ZoomOut(nullptr);
    }
    viewer->Refresh();
    return true;
  }
  return CGenericContainer::HandleAction(sender, parameter, kind);
}

void CImageViewerZoom::SetRect(const RECT& rect) {
  const CImageViewerZoomScale::Layout layout =
      CImageViewerZoomScale::LayoutBar(vl::gfx::Rect{rect.left, rect.top, rect.right, rect.bottom});
  const RECT bar{layout.bar.left, layout.bar.top, layout.bar.right, layout.bar.bottom};
  CGenericContainer::SetRect(bar);
  // Children live in the same coordinates as the bar itself.
  if (combo_ != nullptr) combo_->SetRect(Offset(layout.combo, bar));
  if (zoomOut_ != nullptr) zoomOut_->SetRect(Offset(layout.zoomOut, bar));
  if (zoomIn_ != nullptr) zoomIn_->SetRect(Offset(layout.zoomIn, bar));
  if (slider_ != nullptr) slider_->SetRect(Offset(layout.slider, bar));
}
