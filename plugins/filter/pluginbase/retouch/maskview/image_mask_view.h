// CImageMaskView: the small preview of the "Skin Tones Mask" group. It shows the skin-colour mask of the current
// mask settings over a reduced copy of the picture, on a white or black matte. Every repaint renders the mask
// afresh from the session's values into a second display image and draws that through the host's image data
// provider, so the view never caches what it shows. Input is the button's: a click reports the command id; the
// view picks no colour and changes no value.
#pragma once

#include <cstdint>
#include <memory>

#include "app/values/sdk_value_data.h"
#include "app/values/sdk_value_list.h"
#include "controls/generic_button.h"
#include "image/image.h"

class CApplication;

class CImageMaskView : public CGenericButton {
 public:
  // 150 x 150 logical pixels, border 2, values read at the common index, White matte, mask not shown.
  CImageMaskView(CGenericContainer* parent, const char16_t* text);
  ~CImageMaskView() override;

  // The application whose session values the mask is rendered from and whose data provider draws it: the window's,
  // handed over by whoever makes the view. Without one the view paints its matte and frame only.
  void SetApplication(CApplication* application) { application_ = application; }
  CApplication* Application() const { return application_; }

  // The display images belong to the view: setting one deletes the one it replaces.
  virtual VLAPIEX::CImage* GetSourceView() { return sourceView_.get(); }
  virtual std::unique_ptr<VLAPIEX::CImage>& SourceViewRef() { return sourceView_; }
  virtual void SetSourceView(VLAPIEX::CImage* image) { sourceView_.reset(image); }
  virtual VLAPIEX::CImage* GetMaskView() { return maskView_.get(); }
  virtual std::unique_ptr<VLAPIEX::CImage>& MaskViewRef() { return maskView_; }
  virtual void SetMaskView(VLAPIEX::CImage* image) {
    maskView_.reset(image);
    maskRendered_ = false;
  }
  virtual bool IsMaskShown() { return shown_; }
  virtual void SetMaskShown(bool shown) { shown_ = shown; }
  virtual int32_t GetBorder() { return border_; }
  virtual int32_t& BorderRef() { return border_; }
  virtual void SetBorder(int32_t border) { border_ = border; }
  virtual ValueIndex GetValueIndex() { return valueIndex_; }
  virtual ValueIndex& ValueIndexRef() { return valueIndex_; }
  virtual void SetValueIndex(ValueIndex index) { valueIndex_ = index; }
  // The view's own mask values: where they hold hue, saturation, luminance or latitude, the view shows those
  // instead of the session's.
  virtual CSDKValueDataList GetValues() { return values_; }
  virtual CSDKValueDataList& ValuesRef() { return values_; }
  // Replaces the own values and the list id.
  virtual void SetValues(CSDKValueDataList values);
  // Renders the mask of the session's current values (with the own values over them) into the mask display
  // image; nothing without a source display image or an application.
  virtual void RenderMask();
  // Draws the mask display image tile by tile through the image data provider of the application handed over,
  // clipped to the image rectangle; nothing without a provider or before a render has filled the mask display image.
  virtual void DrawMask(ControlDraw& draw);
  // The picture's rectangle inside the control, in logical units.
  virtual RECT GetImageRect();
  // Empties the own values and repaints; without force only when they were not cleared already.
  virtual void ClearValues(bool force);

  // Installs an 8-bit RGB or RGBA image already reduced to fit the view: a display copy of its pixels and a
  // second display image of the same layout for the mask. A null image, or one that is not 8-bit RGB(A) with
  // plain tiles, leaves the view as it was.
  void SetSourceImage(VLAPIEX::CImage* image);

  void Paint(ControlDraw& draw) override;

 private:
  CApplication* application_ = nullptr;
  std::unique_ptr<VLAPIEX::CImage> sourceView_;
  std::unique_ptr<VLAPIEX::CImage> maskView_;
  bool shown_ = false;
  int32_t border_ = 2;
  ValueIndex valueIndex_ = CSDKValueData::kCommonIndex;
  CSDKValueDataList values_;
  bool valuesCleared_ = true;
  // 1 White, 2 Black: the last matte other than None that the session held.
  int32_t matteMode_ = 1;
  // The mask display image holds a finished render: its tile buffers start uninitialised, and a render that
  // could not run (no session values) must not put them on screen.
  bool maskRendered_ = false;
};
