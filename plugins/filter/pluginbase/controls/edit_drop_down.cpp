// Edit drop-downs: the text field's keys, prefix filtering, sorting and reading the field.
#include "controls/edit_drop_down.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/virtual_keys.h"
#include "platform/ui/window.h"
#include "platform/ui/window_focus.h"

namespace {

// The default locale's lower-casing: only A to Z change.
std::u16string LowerAscii(std::u16string text) {
  // Other characters, including non-ASCII letters, pass through unchanged.
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
}

// Field text longer than this is cut to 127 characters before prefix matching.
constexpr size_t kMaxFilterLength = 127;

}  // namespace

CEditDropDownTextBox::CEditDropDownTextBox(CGenericContainer* parent, CEditDropDown* owner)
    : CTextBox(parent, nullptr), owner_(owner) {}

// Ignores the rectangle; CEditDropDown::SetRect places the box by calling CGenericControl::SetRect
// directly.
void CEditDropDownTextBox::SetRect(const RECT&) {}

// Returns true when the key is consumed. Return and Escape are handled only while the list is
// open, Up is swallowed even when it is closed, and Down opens a closed list.
bool CEditDropDownTextBox::OnKeyDown(uint32_t key) {
  CTreeControl* tree = owner_->GetTree();
  const bool open = owner_->IsOpen();
  switch (key) {
    case vl::ui::VK_RETURN:
      if (!open) return false;
      owner_->OnListSelection(tree ? tree->GetSelectedItem() : nullptr, true);
      owner_->ShowDropDown(false);
      return true;
    case vl::ui::VK_ESCAPE:
      if (!open) return false;
      owner_->ShowDropDown(false);
      return true;
    case vl::ui::VK_UP:
      if (!open) return true;
      // Navigating is set only around the Up move, and OnListSelection returns early while it is
      // set.
      owner_->SetNavigating(true);
      if (tree) tree->MoveSelection(0, false, false);
      owner_->SetNavigating(false);
      return true;
    case vl::ui::VK_DOWN:
      if (!open) {
        owner_->ShowDropDown(true);
      } else if (tree) {
        tree->MoveSelection(1, false, false);
      }
      return true;
    default:
      return false;
  }
}

// Forwards every key release to the owner and then lets it refilter; the release is never reported
// as consumed.
bool CEditDropDownTextBox::OnKeyUp(uint32_t key) {
  owner_->OnKeyUp(key);
  owner_->OnFieldTyped(key);
  return false;
}

void CEditDropDownTextBox::OnFocusChanged(bool gained) {
  CTextBox::OnFocusChanged(gained);
  if (!gained) owner_->ShowDropDown(false);
}

void CEditDropDownTextBox::OnDialogClick() { owner_->ShowDropDown(false); }

CEditDropDown::CEditDropDown(CGenericContainer* parent, const char16_t* text, CGenericDialog* ownerDialog)
    : CGenericDropDown(parent, text, ownerDialog) {
  editBox_ = AdoptPart(new CEditDropDownTextBox(parent, this));
}

void CEditDropDown::AddItem(const std::u16string& text) {
  if (CTreeControl* tree = GetTree()) tree->Root().AddChild(text, 0);
}

int CEditDropDown::GetItemCount() {
  CTreeControl* tree = GetTree();
  return tree ? tree->Root().GetChildCount() : 0;
}

std::u16string CEditDropDown::GetItemText(int index) {
  CTreeControl* tree = GetTree();
  CTreeItem* item = tree ? tree->Root().GetChild(index) : nullptr;
  return item ? item->GetText() : std::u16string();
}

void CEditDropDown::ClearItems() {
  CTreeControl* tree = GetTree();
  if (!tree) return;
  // The selection is cleared before the children are deleted, so it never names a removed item.
  tree->SelectItem(nullptr, false, false);
  tree->Root().DeleteChildren();
}

void CEditDropDown::ClearSelection() {
  CTreeControl* tree = GetTree();
  if (!tree) return;
  tree->SelectItem(nullptr, true, false);
  tree->SelectItem(nullptr, false, false);
}

// Sorts by text in UTF-16 code unit order, so upper case comes first ("Zeta" before "alpha").
// Items are rebuilt from their text alone.
void CEditDropDown::SortItems() {
  CTreeControl* tree = GetTree();
  if (!tree) return;
  std::vector<std::u16string> texts;
  for (CTreeItem& item : tree->Root().Children()) texts.push_back(item.GetText());
  std::stable_sort(texts.begin(), texts.end());
  tree->SelectItem(nullptr, false, false);
  tree->Root().DeleteChildren();
  for (const std::u16string& text : texts) tree->Root().AddChild(text, 0);
}

// Appends the current children to savedItems_, so it must be paired with RestoreItems;
// OnFieldTyped restores first when already filtered. Example: "Natural" and "Glamour" with field
// "gl" keep only "Glamour".
void CEditDropDown::FilterItems() {
  CTreeControl* tree = GetTree();
  if (!tree) return;
  for (CTreeItem& item : tree->Root().Children()) savedItems_.push_back(item.GetText());
  ClearSelection();
  tree->Root().DeleteChildren();
  std::u16string prefix = GetFieldText();
  if (prefix.size() > kMaxFilterLength) prefix.resize(kMaxFilterLength);
  prefix = LowerAscii(prefix);
  for (const std::u16string& text : savedItems_) {
    if (LowerAscii(text).starts_with(prefix)) tree->Root().AddChild(text, 0);
  }
}

// Puts the saved list back and empties savedItems_, so a later FilterItems starts from the full
// list.
void CEditDropDown::RestoreItems() {
  CTreeControl* tree = GetTree();
  if (!tree) return;
  ClearSelection();
  tree->Root().DeleteChildren();
  for (const std::u16string& text : savedItems_) tree->Root().AddChild(text, 0);
  savedItems_.clear();
}

// Refilters on Backspace, Delete, and key codes up to 0xFF that isalnum accepts. If nothing
// matches, for example field "x" against "Natural", the full list is restored and the drop-down is
// closed; otherwise it is opened filtered.
void CEditDropDown::OnFieldTyped(uint32_t key) {
  const bool typing = key == vl::ui::VK_BACK || key == vl::ui::VK_DELETE || (key <= 0xFF && std::isalnum(static_cast<int>(key)));
  if (!typing) return;
  CGenericDialog* owner = GetOwnerDialog();
  if (owner) owner->SetPopupKeepActive(true);
  if (filtered_) RestoreItems();
  FilterItems();
  if (GetItemCount() == 0) {
    RestoreItems();
    filtered_ = false;
  } else {
    filtered_ = true;
  }
  ShowDropDown(filtered_);
  if (owner) owner->SetPopupKeepActive(false);
}

// Keeps the popup active while the activation moves, then gives the keyboard focus back to the
// text box.
void CEditDropDown::ReturnFocusToField() {
  CGenericDialog* owner = GetOwnerDialog();
  if (!owner) return;
  Popup().SetPopupKeepActive(true);
  // A dialog without an outer window has nothing to activate there (activating no window would take the focus
  // from the field).
  if (!vl::ui::IsNone(owner->GetOuterHwnd())) owner->ActivateOuterWindow();
  // Typing goes on in the field: its own dialog takes the activation back from the list.
  if (vl::ui::GetActiveWindow() != owner->GetDialogHwnd()) vl::ui::SetActiveWindow(owner->GetDialogHwnd());
  if (editBox_) editBox_->SetFocus();
  Popup().SetPopupKeepActive(false);
}

// Copies the item's text into the field. A click also clears the selection with the true argument.
void CEditDropDown::OnListSelection(CTreeItem* item, bool byClick) {
  if (!item || navigating_) return;
  SetText(item->GetText().c_str());
  if (byClick) {
    if (CTreeControl* tree = GetTree()) tree->SelectItem(nullptr, true, false);
  }
}

void CEditDropDown::ShowDropDown(bool open) {
  // Read before the base call changes it, so only a list that really was open and filtered gets
  // restored on closing.
  const bool wasOpen = IsOpen();
  CGenericDropDown::ShowDropDown(open);
  if (open) {
    ReturnFocusToField();
  } else if (wasOpen && filtered_) {
    RestoreItems();
    filtered_ = false;
  }
}

void CEditDropDown::SetRect(const RECT& rect) {
  CGenericDropDown::SetRect(rect);
  if (!editBox_) return;
  RECT area;
  GetTextArea(area);
  // Example: a text area of {10, 5, 100, 25} places the box at {9, 6, 99, 24}.
  editBox_->CGenericControl::SetRect(RECT{area.left - 1, area.top + 1, area.right - 1, area.bottom - 1});
}

void CEditDropDown::SetVisible(bool visible) {
  CGenericDropDown::SetVisible(visible);
  if (editBox_) editBox_->SetVisible(visible);
}

void CEditDropDown::Enable(bool enabled) {
  CGenericDropDown::Enable(enabled);
  if (editBox_) editBox_->Enable(enabled);
}

void CEditDropDown::Refresh() {
  CGenericDropDown::Refresh();
  if (editBox_) editBox_->Refresh();
}

void CEditDropDown::SetFocus() {
  if (editBox_) editBox_->SetFocus();
}

void CEditDropDown::SetText(const char16_t* text) {
  if (editBox_) editBox_->SetText(text);
}

// With a native window the text comes from the window itself; otherwise it is the box's own text.
// It is empty when there is no box.
std::u16string CEditDropDown::GetFieldText() {
  if (!editBox_) return std::u16string();
  if (editBox_->HasNativeWindow()) return vl::ui::GetWindowText(editBox_->GetHwnd());
  return editBox_->GetText();
}

// Kept in fieldText_ so the returned reference stays valid until the next call.
const std::u16string& CEditDropDown::GetText() {
  fieldText_ = GetFieldText();
  return fieldText_;
}

void CEditDropDown::SetTextBuffer(char16_t* buffer, int size) {
  textBuffer_ = buffer;
  textBufferSize_ = size;
}

// Copies at most size - 1 units and always terminates. With size 8, "Portrait soft" becomes
// "Portrai".
void CEditDropDown::ReadIntoBuffer() {
  if (!textBuffer_ || textBufferSize_ <= 0) return;
  const std::u16string text = GetFieldText();
  const size_t count = std::min(text.size(), static_cast<size_t>(textBufferSize_ - 1));
  std::copy_n(text.data(), count, textBuffer_);
  textBuffer_[count] = u'\0';
}
