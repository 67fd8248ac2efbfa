// CImageVLView: the filter window's preview, the image viewer with skin-colour picking. In pick mode a left click
// on a skin-coloured pixel sets the four skin-colour values from it, in expand mode it widens them to include it;
// dragging with the button down recomputes them from the values as they were right after the press, and a right
// click during the drag puts those back. Hovering shows the colour's readout and previews the resulting mask in
// the window's mask preview box. With the space bar held, or with no picker mode, the view is the plain viewer.
// It is also the preview the filter window forwards its zoom and layout commands to.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "app/values/sdk_value_list.h"
#include "filterui/filter_preview_viewer.h"
#include "filterui/viewer/image_viewer.h"

class CGenericFilterMob;
class CImageVLViewOwner;

class CImageVLView : public CImageViewer, public CFilterPreviewViewer {
 public:
  // Cursor resources of the picker modes.
  static constexpr int kCursorPicker = 139;
  static constexpr int kCursorPickerPlus = 140;
  static constexpr int kCursorPickerNoEntry = 141;

  CImageVLView(CGenericContainer* parent, const char16_t* text);
  ~CImageVLView() override;

  // The product window, once as a filter window (values, notices, colour-mode state) and once as the view's
  // owner; not owned. Without both the view picks nothing. The window's application and its function (null: none)
  // become the previews' own.
  void SetFilterWindow(CGenericFilterMob* window, CImageVLViewOwner* owner, VLAPIEX::CVLFunction* function);

  // 0 none, 1 pick, 2 expand.
  virtual int GetPickerMode() { return pickerMode_; }
  // For controls bound to the picker mode.
  virtual int* GetPickerModeAddress() { return &pickerMode_; }
  virtual void SetPickerMode(int mode) { pickerMode_ = mode; }
  // Whether the colour sampled by the last hover was a skin hue.
  virtual bool IsSampleSkin() { return sampleSkin_; }
  virtual void SetSampleSkin(bool skin) { sampleSkin_ = skin; }

  // For each skin-colour code in order: the window's current value into the list's entry of that code, or a new
  // entry when the list has none.
  void RememberPickedValues(CSDKValueDataList& values);
  // The list's skin-colour values into the session's parameters of the same codes.
  void ApplyRememberedValues(const CSDKValueDataList& values);

  // The picker mode of the press that picked a skin colour while the button stays down; 0 without a pick.
  int GetActivePickMode() const { return activePickMode_; }
  bool IsButtonHeld() const { return buttonHeld_; }
  const CSDKValueDataList& GetRememberedValues() const { return rememberedValues_; }

  // Toolkit overrides: hover, drag, the buttons (the right button's press opens the context menu), leaving and
  // the cursor.
  void OnMouseMove(POINT point) override;
  void OnMouseDrag(POINT point) override;
  void OnLButtonDown(POINT point) override;
  void OnLButtonUp(POINT point) override;
  void ShowContextMenu(POINT point) override;
  void OnMouseLeave() override;

  // CFilterPreviewViewer: the window's zoom and layout commands, a menu's parameter being its point.
  int GetZoomPercent() override { return CImageViewer::GetZoomPercent(); }
  void SetZoomPercent(int percent, intptr_t parameter) override;
  void ZoomStepUp(intptr_t parameter) override;
  void ZoomStepDown(intptr_t parameter) override;
  double GetBestFitZoomPercent() override { return GetBestFitZoom(); }
  void SetSplitMode(int mode) override;
  void Refresh() override { CImageViewer::Refresh(); }
  void TakeFocus() override { SetFocus(); }
  void SetFinishedPaintObserver(std::function<void()> observer) override {
    CImageViewer::SetFinishedPaintObserver(std::move(observer));
  }
  using CImageViewer::SetZoomPercent;

 protected:
  void SetCursorForPoint(const POINT* point) override;

 private:
  bool CanPick() const { return window_ != nullptr && owner_ != nullptr; }
  bool IsInsideSource(POINT client);
  // The sampled colour as the owner takes it, 0x00BBGGRR.
  bool SampleControlColour(POINT client, int32_t& colour);
  void NotifyValuesChanged();

  CGenericFilterMob* window_ = nullptr;
  CImageVLViewOwner* owner_ = nullptr;
  int pickerMode_ = 0;
  bool sampleSkin_ = false;
  CSDKValueDataList rememberedValues_;
  int activePickMode_ = 0;
  bool buttonHeld_ = false;
};
