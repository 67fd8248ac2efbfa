// The drop-downs whose rows stand for value lists (presets, undo states) and show each list's picture: the data
// provider says what a row stands for, CThumbnailDropDown keeps the rendered pictures of its rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CGenericDropDown;
class CPresetThumbnails;
class CSDKValueDataList;
class CTreeItem;

namespace VLAPIEX {
class CVLFunction;
}  // namespace VLAPIEX

class CThumbnailDropDownDataProvider {
 public:
  virtual ~CThumbnailDropDownDataProvider() = default;
  // The values a row stands for; null when it stands for none.
  virtual const CSDKValueDataList* GetItemValues(CTreeItem* item) = 0;
  // The id its picture is kept under.
  virtual int64_t GetItemId(CTreeItem* item) = 0;
  virtual std::u16string GetItemName(CTreeItem* item) = 0;
  virtual bool ShowsThumbnails() = 0;
};

class CThumbnailDropDown {
 public:
  explicit CThumbnailDropDown(CGenericDropDown* dropDown);
  virtual ~CThumbnailDropDown();
  CThumbnailDropDown(const CThumbnailDropDown&) = delete;
  CThumbnailDropDown& operator=(const CThumbnailDropDown&) = delete;

  CGenericDropDown* GetDropDown() const { return dropDown_; }
  // The filter function whose picture the rows show (null: none), handed over by the window that makes the list.
  void SetPictureSource(VLAPIEX::CVLFunction* function) { function_ = function; }
  // The pictures of the rows, rendered from the picture of the filter function; made on first use, null while the
  // function has no picture yet, and rendered anew when the function's picture is replaced (the standalone program
  // switching images). Each arrival redraws the list.
  CPresetThumbnails* GetThumbnails();

 private:
  CGenericDropDown* dropDown_;
  VLAPIEX::CVLFunction* function_ = nullptr;
  std::unique_ptr<CPresetThumbnails> thumbnails_;
  // The function's picture the thumbnails were made from, only compared, never read.
  const void* sourceImage_ = nullptr;
};
