// The strip of open images beside the preview of the standalone program's filter window: a fixed column of 20
// thumbnail buttons showing a window of consecutive image indexes, paged by the window's "Previous" and "Next"
// buttons. Thumbnails are made when an image's preview has loaded in the background and kept until the strip goes;
// a click on a thumbnail asks the window to edit that image (command 1481).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "app/image_data_provider.h"
#include "controls/generic_container.h"
#include "controls/push_button.h"
#include "image/image.h"
#include "standalone/strip/img_btn_image_source.h"

class CImgBtnContainer;

// The command the strip sends to the window when the user picks an image, and the window's paging commands.
inline constexpr int kSelectImageCommand = 1481;
inline constexpr int kPreviousImagesCommand = 40103;
inline constexpr int kNextImagesCommand = 40104;

class CImgButton : public CPushButton {
 public:
  CImgButton(CImgBtnContainer* strip, int32_t imageIndex);

  // Brings the tooltip to the image's name.
  virtual void UpdateState();
  virtual int32_t GetImageIndex() { return imageIndex_; }
  virtual int32_t* ImageIndexAddress() { return &imageIndex_; }
  virtual void SetImageIndex(int32_t index) { imageIndex_ = index; }

  // The strip's selected image.
  bool IsChecked() override;
  bool IsSelected();
  void OnMouseEnter() override;
  void OnClick(POINT point) override;
  // Nothing for an index past the images; white behind the selected image.
  void PaintFrame(ControlDraw& draw, const RECT& rect, bool enabled, const float* ticks) override;
  // The thumbnail, fitted into the box, or a mark for a photo that cannot be opened; a preview not loaded yet is
  // asked for and nothing is drawn.
  void PaintImage(ControlDraw& draw, const RECT& box) override;

  // Where a thumbnail of that size goes in a button box: the longer side spans the box less 2 pixels each side,
  // the other is centred with half its fitted length rounded down.
  static ImageRectF FitThumbnail(const RECT& box, int32_t width, int32_t height);

 private:
  // In the place of the thumbnail (its placeholder is black): the photo cannot be opened; the tooltip says why.
  void PaintUnopenedMark(ControlDraw& draw, const RECT& box);

  CImgBtnContainer* strip_;
  int32_t imageIndex_;
};

class CImgBtnContainer : public CGenericContainer, public CImageLoadHandler {
 public:
  static constexpr int kButtonCount = 20;
  static constexpr int kButtonGap = 6;

  CImgBtnContainer(CGenericContainer* parent, const char16_t* text);
  ~CImgBtnContainer() override;

  // How many buttons fit the strip's height, at most 20.
  int GetVisibleCount();
  // The index is an image's and lies in the window of images the strip shows.
  bool IsIndexVisible(int32_t index);
  // A page forward or back ("Next", "Previous"), then UpdateLayout.
  void PageForward();
  void PageBack();
  // Lays the strip out again when a button it should show is hidden (more images arrived); redraws.
  void UpdateLayout();
  // Stores the rectangle and places the buttons down from its top, hiding those past the images or the bottom.
  void SetRect(const RECT& rect) override;
  // Asks the source for the image's preview, with the strip as the one to tell.
  void RequestLoad(int32_t index);
  // A preview has loaded: its thumbnail is made and stored, and the buttons are redrawn.
  void OnImageLoaded(int index) override;
  // Keeps the thumbnail for the index (null: none), deleting a different one stored before.
  void StoreThumbnail(int32_t index, VLAPIEX::CImage* thumbnail);
  // The cached thumbnail, or null.
  VLAPIEX::CImage* FindThumbnail(int32_t index) const;

  CImgBtnImageSource* GetImageSource() const { return source_; }
  void SetImageSource(CImgBtnImageSource* source) { source_ = source; }
  int32_t GetImageCount() const { return imageCount_; }
  void SetImageCount(int32_t count) { imageCount_ = count; }
  int32_t GetSelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int32_t index) { selectedIndex_ = index; }
  int GetButtonWidth() const { return buttonWidth_; }
  int GetButtonHeight() const { return buttonHeight_; }
  // The index of the first button's image.
  int32_t GetFirstIndex() { return buttons_[0]->GetImageIndex(); }
  CImgButton* GetButton(int position) const { return buttons_[static_cast<size_t>(position)]; }

 private:
  std::array<CImgButton*, kButtonCount> buttons_{};
  std::map<int32_t, std::unique_ptr<VLAPIEX::CImage>> thumbnails_;
  // Images whose preview the strip asked for and has not heard of yet.
  std::set<int32_t> requested_;
  CImgBtnImageSource* source_ = nullptr;
  int32_t selectedIndex_ = 0;
  int buttonWidth_ = 96;
  int buttonHeight_ = 96;
  int32_t imageCount_ = 1;
};
