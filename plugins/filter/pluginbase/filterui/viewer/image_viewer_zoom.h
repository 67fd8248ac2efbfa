// CImageViewerZoom: the zoom bar under the filter window's preview. Left to right: a zoom-out button, the zoom
// slider, a zoom-in button and the zoom drop-down, the whole 300 wide and centred in the rectangle it is given.
// It keeps no zoom of its own: its children read the viewer's whenever they paint.
#pragma once

#include "controls/generic_container.h"

class CImageViewer;
class CImageViewerZoomCombo;
class CImageViewerZoomSlider;
class CPushButton;

class CImageViewerZoom : public CGenericContainer {
 public:
  // Image resources of the buttons: a plus and a minus sign.
  static constexpr int kZoomInImage = 2206;
  static constexpr int kZoomOutImage = 2207;

  // Builds and adds the slider, the zoom-in button, the zoom-out button and the drop-down, in that order.
  CImageViewerZoom(CGenericContainer* parent, const char16_t* text);

  // Binds the slider and the drop-down to the viewer (not owned). Called once, before any input.
  void AttachViewer(CImageViewer* viewer);

  // The zoom buttons step the viewer's zoom; other actions take the usual path.
  bool HandleAction(CGenericControl* sender, intptr_t parameter, int kind) override;
  // Centres the bar at its own width and places the children inside it.
  void SetRect(const RECT& rect) override;

  CImageViewerZoomSlider* GetSlider() const { return slider_; }
  CPushButton* GetZoomInButton() const { return zoomIn_; }
  CPushButton* GetZoomOutButton() const { return zoomOut_; }
  CImageViewerZoomCombo* GetCombo() const { return combo_; }

 private:
  CImageViewerZoomSlider* slider_ = nullptr;
  CPushButton* zoomIn_ = nullptr;
  CPushButton* zoomOut_ = nullptr;
  CImageViewerZoomCombo* combo_ = nullptr;
};
