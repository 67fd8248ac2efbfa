// The bitmap list of display tiles.
#include "filterui/view/view_image_tile.h"

namespace VLAPIEX {

vl::gfx::Surface* CViewBitmapList::Get(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return slots_[static_cast<size_t>(index)].get();
}

void CViewBitmapList::Set(int index, vl::gfx::Surface* bitmap) {
  std::unique_ptr<vl::gfx::Surface> owned(bitmap);
  if (index < 0 || index > kMaxIndex) return;
  if (index < GetCount() && slots_[static_cast<size_t>(index)].get() == bitmap) {
    // The same bitmap again: deleting "the old one" would leave the slot pointing at freed memory.
    (void)owned.release();
    return;
  }
  if (bitmap != nullptr) {
    for (auto& slot : slots_) {
      if (slot.get() == bitmap) (void)slot.release();
    }
  }
  if (index >= GetCount()) slots_.resize(static_cast<size_t>(index) + 1);
  slots_[static_cast<size_t>(index)] = std::move(owned);
}

void CViewBitmapList::Release() { slots_.clear(); }

}  // namespace VLAPIEX
