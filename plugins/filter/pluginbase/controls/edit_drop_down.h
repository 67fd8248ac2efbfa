// CEditDropDown: a drop-down with an editable text field. Typing filters the list to the items that begin with the
// typed text (case-insensitive for A to Z); the arrow keys walk the list, Enter takes the highlighted item's text.
// The full list comes back when the list closes or nothing matches.
#pragma once

#include <string>
#include <vector>

#include "controls/generic_drop_down.h"
#include "controls/text_box.h"

class CEditDropDown;

class CEditDropDownTextBox : public CTextBox {
 public:
  CEditDropDownTextBox(CGenericContainer* parent, CEditDropDown* owner);

  // Only the drop-down places it.
  void SetRect(const RECT& rect) override;
  bool IsTabStop() override { return true; }
  bool OnKeyDown(uint32_t key) override;
  bool OnKeyUp(uint32_t key) override;
  void OnFocusChanged(bool gained) override;
  void OnDialogClick() override;

 private:
  CEditDropDown* owner_;
};

class CEditDropDown : public CGenericDropDown {
 public:
  CEditDropDown(CGenericContainer* parent, const char16_t* text, CGenericDialog* ownerDialog = nullptr);

  void AddItem(const std::u16string& text);
  int GetItemCount();
  // Empty out of range.
  std::u16string GetItemText(int index);
  void ClearItems();
  // Ascending by code units, equal texts in their order.
  void SortItems();
  void SetTextBuffer(char16_t* buffer, int size);
  // At most size - 1 characters of the field and a terminator into the bound buffer; nothing without one.
  void ReadIntoBuffer();
  void FilterItems();
  void RestoreItems();
  // The field's text.
  std::u16string GetFieldText();

  bool IsFiltered() const { return filtered_; }
  bool IsNavigating() const { return navigating_; }
  void SetNavigating(bool navigating) { navigating_ = navigating; }
  CEditDropDownTextBox* GetEditBox() const { return editBox_; }
  // After a key was released in the field: filters the list by the typed text and shows or closes it.
  void OnFieldTyped(uint32_t key);

  void OnListSelection(CTreeItem* item, bool byClick) override;
  // Closing a filtered list brings the full list back. An opened list leaves the activation and the focus with
  // the field, whose keys walk the list.
  void ShowDropDown(bool open) override;
  void SetRect(const RECT& rect) override;
  void SetVisible(bool visible) override;
  void Enable(bool enabled) override;
  void Refresh() override;
  void SetFocus() override;
  void SetText(const char16_t* text) override;
  const std::u16string& GetText() override;

 private:
  void ClearSelection();
  // The field's dialog takes the activation back from the list, which stays open.
  void ReturnFocusToField();

  CEditDropDownTextBox* editBox_ = nullptr;
  bool navigating_ = false;
  char16_t* textBuffer_ = nullptr;
  int32_t textBufferSize_ = 0;
  bool filtered_ = false;
  std::vector<std::u16string> savedItems_;
  std::u16string fieldText_;
};
