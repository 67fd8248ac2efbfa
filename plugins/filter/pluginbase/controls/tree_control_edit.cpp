// In-place editing of a tree's rows: the one-line (or, for the second text, taller) edit box laid over the
// selected row, committed by Enter or by losing the focus, cancelled by Escape, and the tree's hook that may
// refuse the new text.
#include "controls/tree_control.h"

#include <algorithm>

#include "controls/generic_dialog.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window.h"

CTreeControlEditBox::CTreeControlEditBox(CGenericContainer* parent, CTreeControl* tree)
    : CTextBox(parent, nullptr), tree_(tree) {}

int CTreeControlEditBox::ReadText(char16_t* buffer, int capacity) { return ReadWindowText(buffer, capacity); }

std::u16string CTreeControlEditBox::ReadText() { return vl::ui::GetWindowText(GetHwnd()); }

bool CTreeControlEditBox::OnKeyDown(uint32_t key) {
  // The box holds one line: Enter commits it, with or without Ctrl; left to the dialog it would be its OK.
  if (key == vl::ui::VK_RETURN) {
    tree_->EndEdit(false);
    return true;
  }
  if (key == vl::ui::VK_ESCAPE) {
    tree_->EndEdit(true);
    return true;
  }
  return CTextBox::OnKeyDown(key);
}

void CTreeControlEditBox::OnFocusChanged(bool gained) {
  CTextBox::OnFocusChanged(gained);
  if (!gained) tree_->EndEdit(false);
}

bool CTreeControl::BeginEdit(int field) {
  if (!selected_ || editField_ != -1) return false;
  BuildVisibleRows();
  const TreeRowPlace place = PlaceOfRow(selected_);
  if (!place.row) return false;
  editField_ = field;
  CGenericDialog* dialog = GetDialog();
  if (dialog && !dialog->GetPopupKeepActive()) dialog->SetPopupOpened(true);
  editBox_->SetText(field == 0 ? selected_->GetText().c_str() : selected_->GetSecondText().c_str());
  const TreeRow& row = *place.row;
  const RECT tree = GetRect();
  const int left = std::max(tree.left, tree.left + row.indent + row.depth * kTreeIndent - place.scrollX + 24);
  int top = tree.top + row.top - place.scrollY + (field == 1 ? kTreeRowHeight : 0);
  top = std::min(std::max(top, tree.top), tree.bottom);
  const int bottom = top + (field == 1 ? kTreeSecondTextEditHeight : kTreeRowHeight);
  editBox_->CGenericControl::SetRect(RECT{left, top, tree.left + place.viewWidth, bottom});
  editBox_->SetVisible(true);
  editBox_->SetFocus();
  return true;
}

void CTreeControl::EndEdit(bool cancel) {
  if (editField_ == -1 || !editBox_->IsVisible()) return;
  if (!cancel && selected_) {
    const std::u16string text = editBox_->HasNativeWindow() ? editBox_->ReadText() : editBox_->GetText();
    const std::u16string old = editField_ == 0 ? selected_->GetText() : selected_->GetSecondText();
    auto store = [&](const std::u16string& value) {
      if (editField_ == 0) {
        selected_->SetText(value);
      } else {
        selected_->SetSecondText(value);
      }
    };
    store(text);
    if (!CanAcceptEdit(editField_)) {
      store(old);
      return;
    }
    InvalidateRows();
    Invalidate(true, false);
  }
  editField_ = -1;
  editBox_->SetVisible(false);
  SetFocus();
  CGenericDialog* dialog = GetDialog();
  if (dialog && !dialog->GetPopupKeepActive()) dialog->SetPopupOpened(false);
}
